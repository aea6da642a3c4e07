#include "InfoWindow.h"

#include <Application.h>
#include <Deskbar.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <Screen.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>

#include "BorderView.h"
#include "ClientTemplate.h"
#include "IMClient.h"
#include "IMEvents.h"
#include "InfoView.h"
#include "Notification.h"
#include "support/PrintableText.h"

// The templates used when none is stored, at start-up (and then stored) and at a re-read.
static const char* const kStartUpStatusText = "$nickname$ ($protocol$:$id$) is now $status$";
static const char* const kReloadStatusText = "$nickname$ is now $status$";
static const char* const kDefaultMessageText = "$nickname$ says:\n$shortmsg$";

// Between the window and the Deskbar's frame.
static const float kDeskbarGap = 2;
// The most entries that wait for room; beyond it the oldest waiting are dropped.
static const size_t kMostWaiting = 1000;
// The most bytes of a waiting notification's text kept until its entry is made.
static const int32 kLongestWaitingText = 1024;
// The log viewer, by its signature, as its resources give it.
static const char* const kLogViewerSignature = "application/x-vnd.Quendra.skimbrel";
// The window's request to itself for one layout pass.
static const uint32 kLayoutRequest = 'LaYo';

InfoWindow::InfoWindow()
	: BWindow(BRect(10, 10, 20, 20), "InfoWindow", B_BORDERED_WINDOW,
			  B_AVOID_FRONT | B_AVOID_FOCUS),
	  fManager(NULL), fDropped(0), fLayoutPending(false), fDeskbarLocation(B_DESKBAR_RIGHT_TOP),
	  fBorder(NULL), fPaused(false), fLifetime(kDefaultTimeout * 1000000LL)
{
	fManager = new IM::Manager(BMessenger(this));

	SetWorkspaces(B_ALL_WORKSPACES);

	fBorder = new BorderView(Bounds(), "IM info");
	AddChild(fBorder);
	_ReadDeskbar();

	// Hidden first, so it never flashes on the screen.
	Lock();
	Hide();
	Show();
	_LoadStartUpSettings();
	std::string templates = "Message: " + BPrivate::PrintableLines(fMessageText.String()) +
							"\nStatus: " + BPrivate::PrintableLines(fStatusText.String()) + "\n";
	Unlock();

	// Only once the templates are set, and with the window's loop free to take the events:
	// the server's answer comes on the connection that brings them, so a burst that filled
	// the queue of a window locked here would hold it up.
	fManager->StartListening();
	// At once, also when standard output is a pipe or a file, and only once it listens; a
	// template's line breaks are printed as such, anything else a terminal would act on as
	// an escape.
	fputs(templates.c_str(), stdout);
	fflush(stdout);
}

InfoWindow::~InfoWindow()
{
	fManager->StopListening();
	BMessenger(fManager).SendMessage(B_QUIT_REQUESTED);
	_ReportDropped();
	if (!fWaiting.empty()) {
		fprintf(stderr, "IM_Flarecast: %zu notifications not shown: it quit while they waited\n",
				fWaiting.size());
	}
	for (Waiting& waiting : fWaiting)
		delete waiting.entry;
}

void
InfoWindow::_ReportDropped()
{
	if (fDropped == 0)
		return;
	fprintf(stderr, "IM_Flarecast: %lld notifications not shown: more than %zu were waiting\n",
			(long long)fDropped, kMostWaiting);
	fDropped = 0;
}

void
InfoWindow::_LoadStartUpSettings()
{
	BMessage settings;
	im_load_client_settings(kFlarecastClientName, &settings);

	FillClientDefaults(&settings, kFlarecastSignature);
	const char* value;
	if (settings.FindString(kIMStatusTextSetting, &value) == B_OK)
		fStatusText = value;
	else {
		fStatusText = kStartUpStatusText;
		settings.AddString(kIMStatusTextSetting, fStatusText);
	}
	if (settings.FindString(kIMMessageTextSetting, &value) == B_OK)
		fMessageText = value;
	else {
		fMessageText = kDefaultMessageText;
		settings.AddString(kIMMessageTextSetting, fMessageText);
	}

	_ReadOwnSettings(settings);

	im_save_client_settings(kFlarecastClientName, &settings);
}

void
InfoWindow::_ReloadSettings()
{
	BMessage settings;
	im_load_client_settings(kFlarecastClientName, &settings);
	const char* value;
	fStatusText =
		settings.FindString(kIMStatusTextSetting, &value) == B_OK ? value : kReloadStatusText;
	fMessageText =
		settings.FindString(kIMMessageTextSetting, &value) == B_OK ? value : kDefaultMessageText;
	_ReadOwnSettings(settings);
	// Resumed, the entries that waited come in.
	_LayoutLater();
}

void
InfoWindow::_ReadOwnSettings(const BMessage& settings)
{
	fPaused = settings.GetBool(kIMPausedSetting, false);

	int32 timeout = kDefaultTimeout;
	BString bad;
	if (settings.HasData(kIMTimeoutSetting, B_ANY_TYPE)) {
		if (settings.FindInt32(kIMTimeoutSetting, &timeout) != B_OK)
			bad = "not a whole number of seconds";
		else if (timeout < kMinTimeout || timeout > kMaxTimeout)
			bad << timeout << " seconds is outside " << kMinTimeout << " to " << kMaxTimeout;
	}
	if (!bad.IsEmpty()) {
		if (bad != fBadTimeout)
			fprintf(stderr, "IM_Flarecast: timeout: %s; %d is used\n", bad.String(),
					(int)kDefaultTimeout);
		timeout = kDefaultTimeout;
	}
	fBadTimeout = bad;
	fLifetime = timeout * 1000000LL;
}

bool
InfoWindow::QuitRequested()
{
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void
InfoWindow::WorkspaceActivated(int32 workspace, bool active)
{
	if (active)
		ResizeAll();
}

void
InfoWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kIMEvent:
	case kIMError:
		_Notify(message);
		break;
	case kIMSettingsChanged:
		_ReloadSettings();
		break;
	case kRemoveViewRequest:
		_Remove(message);
		break;
	case kLayoutRequest:
		fLayoutPending = false;
		ResizeAll();
		break;
	default:
		BWindow::MessageReceived(message);
		break;
	}
}

void
InfoWindow::_Notify(BMessage* event)
{
	InfoView::info_type kind;
	BString text = NotificationText(*event, fStatusText, fMessageText, &kind);
	if (text.IsEmpty())
		return;
	Waiting waiting{kind, std::move(text), entry_ref(), NULL};
	event->FindRef(kIMContactField, &waiting.contact);
	// A long text is cut to its entry's room at once, so that what waits never holds more
	// than its entry would.
	if (waiting.text.Length() > kLongestWaitingText)
		_EntryOf(waiting);
	fWaiting.push_back(std::move(waiting));
	// Only what finds no room in the window counts against the bound: a burst that comes
	// before its layout pass fills the window first, by the Deskbar the last pass read.
	if (fWaiting.size() > kMostWaiting)
		_ShowWaiting();
	if (fWaiting.size() > kMostWaiting) {
		delete fWaiting.front().entry;
		fWaiting.pop_front();
		fDropped++;
	}
	_LayoutLater();
}

void
InfoWindow::_LayoutLater()
{
	if (fLayoutPending)
		return;
	fLayoutPending = PostMessage(kLayoutRequest) == B_OK;
}

void
InfoWindow::_Remove(BMessage* request)
{
	void* view;
	if (request->FindPointer(kRemoveViewField, &view) != B_OK)
		return;
	// Only compared, never followed: an entry that is gone may have left its address to a
	// newer one, which the serial tells apart.
	int64 serial = request->GetInt64(kRemoveSerialField, 0);
	auto found = std::find_if(fInfoViews.begin(), fInfoViews.end(), [&](InfoView* entry) {
		return entry == view && entry->Serial() == serial;
	});
	if (found != fInfoViews.end()) {
		InfoView* entry = *found;
		// An error report is about no contact: a click only removes it.
		if (request->GetBool(kRemoveOpenLogField, false) && entry->Kind() != InfoView::INFO_ERROR)
			_OpenLog(entry->Contact());
		fInfoViews.erase(found);
		fBorder->RemoveChild(entry);
		// Its timer goes with it; a request of its own still queued then finds nothing.
		delete entry;
	}
	_LayoutLater();
}

void
InfoWindow::_ReadDeskbar()
{
	BDeskbar deskbar;
	fDeskbarFrame = deskbar.Frame();
	fDeskbarLocation = deskbar.Location();
}

// The log viewer opens the People file as if the user had opened it with it.
void
InfoWindow::_OpenLog(const entry_ref& contact)
{
	if (contact.name == NULL)
		return;
	BMessage open(B_REFS_RECEIVED);
	open.AddRef("refs", &contact);
	status_t status = be_roster->Launch(kLogViewerSignature, &open);
	if (status != B_OK && status != B_ALREADY_RUNNING) {
		fprintf(stderr, "IM_Flarecast: %s: cannot open the log: %s\n", contact.name,
				strerror(status));
	}
}

float
InfoWindow::_Room() const
{
	BRect screen = BScreen().Frame();
	const BRect& bar = fDeskbarFrame;
	switch (fDeskbarLocation) {
	case B_DESKBAR_TOP:
		return screen.bottom - (bar.bottom + kDeskbarGap);
	case B_DESKBAR_BOTTOM:
		return bar.top - kDeskbarGap - screen.top;
	case B_DESKBAR_LEFT_TOP:
	case B_DESKBAR_RIGHT_TOP:
		return screen.bottom - (bar.top + kDeskbarGap);
	case B_DESKBAR_LEFT_BOTTOM:
	case B_DESKBAR_RIGHT_BOTTOM:
	default:
		return bar.bottom - kDeskbarGap - screen.top;
	}
}

// Entries are shown in order while the window with them, and with room for the waiting
// line, stays on the screen; the first one is shown into an empty window whatever its size,
// so the line always moves on. An entry's time starts as it is shown.
void
InfoWindow::_ShowWaiting()
{
	float borderWidth, borderHeight;
	fBorder->GetPreferredSize(&borderWidth, &borderHeight);
	float bottom = borderHeight - borderWidth / 2;
	for (InfoView* entry : fInfoViews)
		bottom += entry->Bounds().Height() + 1;
	float room = _Room() - borderWidth / 2 - fBorder->WaitingLineHeight();
	for (auto next = fWaiting.begin(); next != fWaiting.end();) {
		// An error is no chat: it is shown while paused, ahead of what waits.
		if (fPaused && next->kind != InfoView::INFO_ERROR) {
			next++;
			continue;
		}
		InfoView* entry = _EntryOf(*next);
		float height = entry->Bounds().Height();
		if (!fInfoViews.empty() && bottom + height > room)
			break;
		next = fWaiting.erase(next);
		entry->SetLifetime(fLifetime);
		fInfoViews.push_back(entry);
		fBorder->AddChild(entry);
		bottom += height + 1;
	}
	if (fWaiting.empty())
		_ReportDropped();
	fBorder->SetWaiting(fWaiting.size(), fDropped);
}

InfoView*
InfoWindow::_EntryOf(Waiting& waiting)
{
	if (waiting.entry == NULL) {
		waiting.entry = new InfoView(waiting.kind, waiting.text.String());
		waiting.entry->SetContact(waiting.contact);
		waiting.text = BString();
	}
	return waiting.entry;
}

void
InfoWindow::ResizeAll()
{
	// Once for the whole pass.
	_ReadDeskbar();
	_ShowWaiting();

	if (fInfoViews.empty()) {
		if (!IsHidden())
			Hide();
		return;
	}

	float borderWidth, borderHeight;
	fBorder->GetPreferredSize(&borderWidth, &borderHeight);
	float y = borderHeight - borderWidth / 2;
	float widest = 0;
	for (InfoView* entry : fInfoViews) {
		entry->MoveTo(borderWidth / 2, y);
		float width, height;
		entry->GetPreferredSize(&width, &height);
		y += entry->Bounds().Height() + 1;
		if (width > widest)
			widest = width;
		entry->ResizeTo(Bounds().Width() - borderWidth, entry->Bounds().Height());
	}
	float waitingLine = fWaiting.empty() ? 0 : fBorder->WaitingLineHeight();
	// Never narrower than the frame's own texts, its title first.
	widest = std::max(widest, fBorder->TextWidth());
	BRect before = Bounds();
	ResizeTo(widest + borderWidth, (y - 1) + borderWidth / 2 + waitingLine);
	// The frame is drawn whole with the new size, not a second time once told of it.
	if (Bounds() != before)
		fBorder->SizeChanged();
	PopupAnimation(Bounds().Width(), Bounds().Height());
}

void
InfoWindow::PopupAnimation(float width, float height)
{
	const BRect& bar = fDeskbarFrame;
	BPoint where;
	switch (fDeskbarLocation) {
	case B_DESKBAR_TOP:
		where.Set(bar.right - width - kDeskbarGap, bar.bottom + kDeskbarGap);
		break;
	case B_DESKBAR_BOTTOM:
		where.Set(bar.right - width - kDeskbarGap, bar.top - height - kDeskbarGap);
		break;
	case B_DESKBAR_LEFT_TOP:
		where.Set(bar.right + kDeskbarGap, bar.top + kDeskbarGap);
		break;
	case B_DESKBAR_RIGHT_TOP:
		where.Set(bar.left - width - kDeskbarGap, bar.top + kDeskbarGap);
		break;
	case B_DESKBAR_LEFT_BOTTOM:
		where.Set(bar.right + kDeskbarGap, bar.bottom - height - kDeskbarGap);
		break;
	case B_DESKBAR_RIGHT_BOTTOM:
		where.Set(bar.left - width - kDeskbarGap, bar.bottom - height - kDeskbarGap);
		break;
	}
	MoveTo(where);
	if (IsHidden() && !fInfoViews.empty())
		Show();
}
