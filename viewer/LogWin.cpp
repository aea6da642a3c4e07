#include "LogWin.h"

#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <View.h>

#include <stdio.h>
#include <string.h>

#include "ContactTexts.h"
#include "IMEvents.h"
#include "LogLoading.h"
#include "ParloraUtilities.h"

static const float kPadding = 10.0;
static const float kRowHeight = 16.0;
static const char* const kTitle = "Parlora - Log Viewer";
static const char* const kProtocolsFolder = "parlora/protocols";

// The background view's flags: it draws, and carries a layout flag that means nothing to a
// view without a layout.
static const uint32 kMainViewFlags = B_WILL_DRAW | B_INVALIDATE_AFTER_LAYOUT;

static float
Width(const char* text)
{
	return be_plain_font->StringWidth(text);
}

LogWin::LogWin(entry_ref ref, BRect frame)
	: BWindow(frame, kTitle, B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS, B_CURRENT_WORKSPACE),
	  fEntryRef(ref), fMainView(NULL), fListView(NULL), fDateColumn(NULL), fProtocolColumn(NULL),
	  fSenderColumn(NULL), fContentsColumn(NULL), fTypeColumn(NULL), fContact(BEntry(&ref, false))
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

	_AddColumns();
	fListView->SetSortingEnabled(true);
	fListView->SetSortColumn(fDateColumn, true, true);

	_ReadProtocolIcons();

	fName = ContactName(fContact);
	fNickname = ContactNickname(fContact);
	BString title(kTitle);
	title << ": " << fName << " (" << fNickname << ")";
	SetTitle(title.String());

	LogLoadRequest* request = new LogLoadRequest{fEntryRef, BMessenger(this)};
	thread_id loader =
		spawn_thread(GenerateContents, "LogViewApp: Lister", B_NORMAL_PRIORITY, request);
	if (loader >= 0)
		resume_thread(loader);
	else {
		fprintf(stderr, "skimbrel: cannot load the log of %s: %s\n", fName.String(),
				strerror(loader));
		delete request;
	}

	Show();
}

// Runs in the window's thread, which is the only one that draws the rows, so no row shows
// an icon any more; BWindow's destructor then takes the window off the screen before it
// deletes the list with its rows.
LogWin::~LogWin()
{
	for (auto& icon : fIcons)
		delete icon.second;
}

void
LogWin::_AddColumns()
{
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
	if (message->what != kIMEvent) {
		BWindow::MessageReceived(message);
		return;
	}

	int32 kind = message->GetInt32(kIMWhatField, 0);
	const char* protocol = message->GetString(kIMProtocolField, "");
	auto icon = fIcons.find(BString(protocol));
	time_t when = message->GetInt32(kIMTimeField, 0);

	BRow* row = new BRow(kRowHeight);
	row->SetField(new BDateField(&when), 0);
	row->SetField(new BBitmapField(icon != fIcons.end() ? icon->second : NULL), 1);
	switch (kind) {
	case kIMMessageSent:
		row->SetField(new BStringField("You"), 2);
		row->SetField(new BStringField(message->GetString(kIMMessageField, "Error")), 3);
		row->SetField(new BStringField("MSG"), 4);
		break;
	case kIMMessageReceived:
		row->SetField(new BStringField(fName.String()), 2);
		row->SetField(new BStringField(message->GetString(kIMMessageField, "Error")), 3);
		row->SetField(new BStringField("MSG"), 4);
		break;
	case kIMStatusChanged:
		row->SetField(new BStringField(fName.String()), 2);
		row->SetField(new BStringField(message->GetString(kIMStatusField, "Unknown")), 3);
		row->SetField(new BStringField("STATUS"), 4);
		break;
	}
	fListView->AddRow(row);
}

int32
LogWin::GenerateContents(void* data)
{
	LogLoadRequest* request = (LogLoadRequest*)data;
	int32 result = LoadLog(request->person, request->window);
	delete request;
	return result;
}
