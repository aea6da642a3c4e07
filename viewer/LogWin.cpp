/*
 * Shows a contact's log in a sortable list and keeps it current while the window is open. The
 * constructor builds the views, starts the follower and then spawns a thread that sends the stored
 * records; both sources end in _AddRecord, which builds a row and hands it to the filter. Rows
 * share cells and details that the window owns, so these must stay for as long as rows can be
 * drawn. Opening a record, finding and filtering run as messages handled in the window's own
 * thread, so long work is split or put off by posting.
 */
#include "LogWin.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <OS.h>
#include <Path.h>
#include <View.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "ClipboardText.h"
#include "ContactTexts.h"
#include "EscapeFilter.h"
#include "FindBar.h"
#include "IMEvents.h"
#include "LogFolderWalk.h"
#include "LogLoading.h"
#include "LogRow.h"
#include "ParloraUtilities.h"
#include "RecordWindow.h"

static const float kPadding = 10.0;
static const float kRowHeight = 16.0;
static const char* const kTitle = "Parlora - Log Viewer";
static const char* const kProtocolsFolder = "parlora/protocols";

// The background view's flags: it draws, and carries a layout flag that means nothing to a
// view without a layout.
static const uint32 kMainViewFlags = B_WILL_DRAW | B_INVALIDATE_AFTER_LAYOUT;

// The longest of the Date column's formats: a date in full.
static const char* const kFullDateFormat = "%A, %B %d %Y, %I:%M:%S %p";

// The window's own messages.
static const uint32 kOpenRecord = 'LOpn';
static const uint32 kOpenFind = 'LFnd';
static const uint32 kFindNext = 'LFnx';
static const uint32 kFindPrevious = 'LFpv';
static const uint32 kCloseFind = 'LFcl';
static const uint32 kFilter = 'LFlt';
static const uint32 kPrepareIndex = 'LFix';

// Gives an empty string when the time cannot be converted or the text does not fit.
static BString
FullDate(time_t when)
{
	struct tm local;
	char text[128];
	if (localtime_r(&when, &local) == NULL ||
		strftime(text, sizeof(text), kFullDateFormat, &local) == 0)
		return BString();
	return BString(text);
}

static float
Width(const char* text)
{
	return be_plain_font->StringWidth(text);
}

LogWin::LogWin(entry_ref ref, BRect frame)
	: BWindow(frame, kTitle, B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS, B_CURRENT_WORKSPACE),
	  fEntryRef(ref), fMainView(NULL), fListView(NULL), fDateColumn(NULL), fProtocolColumn(NULL),
	  fSenderColumn(NULL), fContentsColumn(NULL), fTypeColumn(NULL), fContact(BEntry(&ref, false)),
	  fFindBar(NULL), fFilterPending(false)
{
	fMainView = new BView(Bounds(), "MainView", B_FOLLOW_ALL_SIDES, kMainViewFlags);
	fMainView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fMainView->SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fMainView->SetHighColor(0, 0, 0);
	AddChild(fMainView);

	BRect listFrame = Bounds();
	listFrame.InsetBy(kPadding, kPadding);
	fListView = new BColumnListView(listFrame, "Listing", B_FOLLOW_ALL_SIDES, B_WILL_DRAW,
									B_PLAIN_BORDER, true);
	fMainView->AddChild(fListView);
	fFilter.reset(new RowFilter(fListView));

	_AddColumns();
	fListView->SetSortingEnabled(true);
	fListView->SetSortColumn(fDateColumn, true, true);

	// Must come before any record is added, because _ProtocolField looks icons up once per
	// protocol and keeps the result.
	_ReadProtocolIcons();

	fName = ContactName(fContact);
	fNickname = ContactNickname(fContact);
	// These four cells are the same in every row that uses them, so rows share them instead of
	// making their own. The name's cell needs fName, read just above.
	fYouCell.reset(new BStringField("You"));
	fNameCell.reset(new BStringField(fName.String()));
	fMessageCell.reset(new BStringField("MSG"));
	fStatusCell.reset(new BStringField("STATUS"));
	BString title(kTitle);
	title << ": " << fName << " (" << fNickname << ")";
	SetTitle(title.String());

	// Keys move the selection at once, and Return opens the record.
	fListView->MakeFocus(true);
	fListView->SetInvocationMessage(new BMessage(kOpenRecord));
	// Command is implied in each shortcut; the modifier given is added to it.
	AddShortcut('f', 0, new BMessage(kOpenFind));
	AddShortcut('g', 0, new BMessage(kFindNext));
	AddShortcut('g', B_SHIFT_KEY, new BMessage(kFindPrevious));
	AddCommonFilter(new EscapeFilter(kCloseFind, [](BLooper* looper) {
		return static_cast<LogWin*>(looper)->fFindBar != NULL;
	}));

	// Watching starts before the walk, so that no file that comes meanwhile is missed.
	BString folder = ContactLogFolder(fEntryRef);
	if (!folder.IsEmpty())
		fFollower.Start(folder, BMessenger(this), [this](BMessage* record) { _AddRecord(record); });

	// The thread owns the request once it runs, and GenerateContents deletes it. It holds copies,
	// so the thread never has to touch the window object.
	LogLoadRequest* request = new LogLoadRequest{fEntryRef, BMessenger(this)};
	thread_id loader =
		spawn_thread(GenerateContents, "LogViewApp: Lister", B_NORMAL_PRIORITY, request);
	// A negative id is the error code itself, which is why strerror takes it below.
	if (loader >= 0)
		resume_thread(loader);
	else {
		fprintf(stderr, "skimbrel: cannot load the log of %s: %s\n", fName.String(),
				strerror(loader));
		delete request;
	}

	// Starts the window's message loop, so it comes last: whatever the loader or the node monitor
	// sends earlier waits in the queue until the members are all set up.
	Show();
}

// Runs in the window's thread, which is the only one that draws the rows, so no row shows
// an icon any more; BWindow's destructor then takes the window off the screen before it
// deletes the list with its rows.
LogWin::~LogWin()
{
	// The follower goes first because its callback leads to _AddRecord, which uses the filter; the
	// filter goes next, while the list it points to still exists.
	fFollower.Stop();
	fFilter.reset();
	for (auto& icon : fIcons)
		delete icon.second;
}

void
LogWin::_AddColumns()
{
	// Widths are measured from sample texts in the plain font, so they follow the user's font
	// size. The three widths are the initial, the least and the greatest; the greatest here is
	// meant for the full date format.
	fDateColumn = new BDateColumn(
		"Date", Width("Xxx, Xxx 00 0000, 00:00 AM") + kPadding, Width("00/00/00") + kPadding,
		Width("Xxxxxxx, Xxxxxxxx XX XXXX, XX:XX:XX XX") + kPadding, B_ALIGN_RIGHT);
	fProtocolColumn = new BBitmapColumn("Protocol", Width("Protocol") + 2 * kPadding, kSmallIcon,
										Width("Protocol") + 3 * kPadding, B_ALIGN_CENTER);
	fSenderColumn =
		new BStringColumn("Sender", Width("Sender") + 2 * kPadding, Width("Sender") + 2 * kPadding,
						  150, B_TRUNCATE_END, B_ALIGN_LEFT);
	fContentsColumn =
		new BStringColumn("Contents", Width("Contents") + 2 * kPadding + 100,
						  Width("Contents") + 2 * kPadding, 300, B_TRUNCATE_END, B_ALIGN_LEFT);
	fTypeColumn =
		new BStringColumn("Type", Width("STATUS") + 2 * kPadding, Width("STATUS") + 2 * kPadding,
						  100, B_TRUNCATE_END, B_ALIGN_LEFT);
	// The numbers are the field indexes of LogRowField, under which _AddRecord stores the cells; a
	// mismatch would show a cell in the wrong column or cast it to the wrong type.
	fListView->AddColumn(fDateColumn, 0);
	fListView->AddColumn(fProtocolColumn, 1);
	fListView->AddColumn(fSenderColumn, 2);
	fListView->AddColumn(fContentsColumn, 3);
	fListView->AddColumn(fTypeColumn, 4);
}

// One icon per protocol add-on, keyed by the add-on's file name in the folder; an add-on
// without a small icon is kept with none. The name is the entry's own, not that of the file
// a link leads to: the icon's read follows the link.
void
LogWin::_ReadProtocolIcons()
{
	BPath path;
	// With true the add-ons folder is created if missing. When no path is found the map stays
	// empty, and protocol cells simply have no icon.
	if (find_directory(B_USER_ADDONS_DIRECTORY, &path, true) != B_OK ||
		path.Append(kProtocolsFolder) != B_OK) {
		return;
	}
	BDirectory folder(path.Path());
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK) {
		BString file(path.Path());
		file << "/" << ref.name;
		fIcons[BString(ref.name)] = ReadNodeIcon(file.String(), kSmallIcon, true);
	}
}

void
LogWin::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kIMEvent:
		_AddRecord(message);
		return;
	case kLogFileLoaded:
		fFollower.FileLoaded(message);
		return;
	case kLogLoadEnded:
		fFollower.LoadEnded();
		return;
	case B_NODE_MONITOR:
		fFollower.NodeChanged(message);
		return;
	case kOpenRecord:
		_OpenRecord();
		return;
	case B_COPY:
		_CopyRows();
		return;
	case kOpenFind:
		_OpenFindBar();
		return;
	case kPrepareIndex:
		// False means that part of the index is still to be made. Posting again, instead of
		// looping, lets messages already queued be handled in between.
		if (!fFilter->PrepareIndex(RowFilter::kIndexPart))
			PostMessage(kPrepareIndex);
		return;
	case kCloseFind:
		_CloseFindBar();
		return;
	case kFindChanged:
		// Keys typed meanwhile are taken first; one filter then serves them all.
		if (!fFilterPending) {
			// Three changes handled before the posted kFilter arrives thus cause one filtering,
			// with the text as it is by then.
			fFilterPending = true;
			PostMessage(kFilter);
		}
		return;
	case kFilter:
		fFilterPending = false;
		// The bar may have been closed between the post and this message.
		if (fFindBar != NULL) {
			fFilter->Apply(fFindBar->Text());
			_UpdateCount();
			// Filtering moves rows, so the selected one is brought back into view.
			if (BRow* selected = fListView->CurrentSelection())
				fListView->ScrollTo(selected);
		}
		return;
	case kFindNext:
	case kFindPrevious:
		if (fFindBar != NULL)
			_SelectMatch(message->what == kFindNext ? 1 : -1);
		return;
	}
	BWindow::MessageReceived(message);
}

void
LogWin::_AddRecord(BMessage* message)
{
	// Needed although MessageReceived has checked the code: the follower's callback comes here
	// directly.
	if (message->what != kIMEvent)
		return;
	int32 kind = message->GetInt32(kIMWhatField, 0);
	const char* protocol = message->GetString(kIMProtocolField, "");
	time_t when = message->GetInt32(kIMTimeField, 0);

	BStringField* sender = NULL;
	const char* contents = "";
	BStringField* type = NULL;
	switch (kind) {
	case kIMMessageSent:
		sender = fYouCell.get();
		// The fallback is shown when the record lacks the field; an empty message stays empty.
		contents = message->GetString(kIMMessageField, "Error");
		type = fMessageCell.get();
		break;
	case kIMMessageReceived:
		sender = fNameCell.get();
		contents = message->GetString(kIMMessageField, "Error");
		type = fMessageCell.get();
		break;
	case kIMStatusChanged:
		sender = fNameCell.get();
		contents = message->GetString(kIMStatusField, "Unknown");
		type = fStatusCell.get();
		break;
	}

	const char* oldStatus =
		kind == kIMStatusChanged ? message->GetString(kIMOldStatusField, "") : "";
	// Also supplies the protocol's cell, which the row borrows below.
	const LogRowDetails* details = _RowDetails(kind, protocol, oldStatus);
	LogRow* row = new LogRow(kRowHeight, details);
	// The last field first, so that the row makes its array of fields once.
	if (type != NULL) {
		row->SetSharedField(type, kLogTypeField);
		row->SetField(new BStringField(contents), kLogContentsField);
		row->SetSharedField(sender, kLogSenderField);
	}
	row->SetSharedField(details->protocolCell, kLogProtocolField);
	row->SetField(new BDateField(&when), kLogDateField);

	// The row must have its cells by now, since the filter may read them or put the row in the
	// sorted list.
	fFilter->AddRow(row);
	if (fFindBar != NULL)
		_UpdateCount();
}

// Makes one cell per protocol name and reuses it. A protocol without an add-on of that name gets a
// cell with no bitmap; the bitmap itself stays owned by fIcons.
BBitmapField*
LogWin::_ProtocolField(const char* protocol)
{
	auto known = fProtocolFields.find(protocol);
	if (known == fProtocolFields.end()) {
		auto icon = fIcons.find(BString(protocol));
		known =
			fProtocolFields
				.emplace(protocol,
						 std::make_unique<BBitmapField>(icon != fIcons.end() ? icon->second : NULL))
				.first;
	}
	return known->second.get();
}

const LogRowDetails*
LogWin::_RowDetails(int32 kind, const char* protocol, const char* oldStatus)
{
	// Looked up by kind, protocol and old status together, so a new entry is made only for a
	// combination not met before. Rows keep the pointer returned, so an entry must not move or go
	// while they are in use.
	if (const LogRowDetails* known = fRowDetails.Find(kind, protocol, oldStatus))
		return known;
	return fRowDetails.Add(LogRowDetails{kind, protocol, oldStatus, _ProtocolField(protocol)});
}

void
LogWin::_OpenFindBar()
{
	if (fFindBar == NULL) {
		// The bar takes the bottom strip of the list. With a list bottom of 350 and a bar height
		// of 24 it spans 327 to 350, both included, and the list then ends at 326.
		BRect frame = fListView->Frame();
		fFindBar = new FindBar(
			BRect(frame.left, frame.bottom - FindBar::Height() + 1, frame.right, frame.bottom));
		fListView->ResizeBy(0, -FindBar::Height());
		fMainView->AddChild(fFindBar);
		// Made a part at a time, so that the window answers meanwhile; a search that comes
		// first makes the rest.
		PostMessage(kPrepareIndex);
		_UpdateCount();
	}
	// Reached with the bar already open too, so the shortcut then just returns the focus to it.
	fFindBar->MakeFocus(true);
}

void
LogWin::_CloseFindBar()
{
	if (fFindBar == NULL)
		return;
	// Brings back the rows that the search had hidden, before the bar and its text go.
	fFilter->ShowAll();
	// Removing the view hands it back to the window, which must then delete it. The NULL is what
	// the other methods test to learn that no bar is open.
	fMainView->RemoveChild(fFindBar);
	delete fFindBar;
	fFindBar = NULL;
	fListView->ResizeBy(0, FindBar::Height());
	fListView->MakeFocus(true);
	if (BRow* selected = fListView->CurrentSelection())
		fListView->ScrollTo(selected);
}

void
LogWin::_UpdateCount()
{
	if (fFindBar != NULL)
		fFindBar->SetCount(fListView->CountRows(), int32(fFilter->Total()));
}

void
LogWin::_SelectMatch(int32 step)
{
	// Counts the rows now listed, so while a filter is on the steps go through matches alone.
	int32 count = fListView->CountRows();
	if (count == 0)
		return;
	BRow* current = fListView->CurrentSelection();
	if (current == NULL)
		current = fListView->FocusRow();
	int32 index = current != NULL ? fListView->IndexOf(current) : -1;
	// With no current row in the list, the start is chosen so that the step lands on an end: of 5
	// rows, forward goes from 4 to 0 and backward from 0 to 4.
	if (index < 0)
		index = step > 0 ? count - 1 : 0;
	// Adding count keeps the sum from going negative at row 0 when stepping back.
	index = (index + step + count) % count;
	fListView->SetFocusRow(index, true);
	fListView->ScrollTo(fListView->RowAt(index));
}

void
LogWin::_OpenRecord()
{
	BRow* row = fListView->CurrentSelection();
	if (row == NULL)
		row = fListView->FocusRow();
	// Gives NULL for a NULL row as well, so an empty list ends here.
	LogRow* logRow = dynamic_cast<LogRow*>(row);
	if (logRow == NULL)
		return;
	RecordDetails details;
	details.sender = logRow->Sender();
	details.date = FullDate(logRow->When());
	details.protocol = logRow->Protocol();
	details.kind = logRow->Type();
	// A kind the window does not know has no type cell, so its number is shown instead.
	if (details.kind.IsEmpty())
		details.kind << logRow->Kind();
	details.contents = logRow->Contents();
	details.statusChange = logRow->Kind() == kIMStatusChanged;
	if (details.statusChange) {
		details.oldStatus = logRow->OldStatus();
		details.newStatus = details.contents;
	}
	// Each record window a little below and right of the last.
	static int32 sOpened = 0;
	BRect frame = Frame();
	// The offset grows from 30 to 170 in steps of 20, then the ninth window starts at 30 again.
	// The count is shared by all log windows.
	frame.OffsetBy(30 + 20 * (sOpened % 8), 30 + 20 * (sOpened % 8));
	sOpened++;
	frame.right = frame.left + 459;
	frame.bottom = frame.top + 299;
	new RecordWindow(frame, details);
}

// One line per selected row: the date in full, sender, contents and kind, tab-separated.
void
LogWin::_CopyRows()
{
	BString text;
	// Passing a row asks for the next selected one after it, until NULL.
	for (BRow* row = fListView->CurrentSelection(); row != NULL;
		 row = fListView->CurrentSelection(row)) {
		// Relies on _AddRecord, which puts nothing but LogRow objects in the list.
		LogRow* logRow = static_cast<LogRow*>(row);
		text << FullDate(logRow->When()) << "\t" << logRow->Sender() << "\t" << logRow->Contents()
			 << "\t" << logRow->Type() << "\n";
	}
	// With nothing selected the clipboard keeps what it had.
	if (!text.IsEmpty())
		PutOnClipboard(text);
}

// Runs in the loader thread, with the request as its only data.
int32
LogWin::GenerateContents(void* data)
{
	LogLoadRequest* request = (LogLoadRequest*)data;
	int32 result = LoadLog(request->person, request->window);
	delete request;
	return result;
}
