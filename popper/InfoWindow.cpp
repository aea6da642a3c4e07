#include "InfoWindow.h"

#include <Application.h>
#include <Deskbar.h>
#include <Message.h>
#include <Messenger.h>

#include <stdio.h>

#include <algorithm>

#include "BorderView.h"
#include "ClientTemplate.h"
#include "IMClient.h"
#include "IMEvents.h"
#include "InfoView.h"
#include "Notification.h"

// The templates used when none is stored, at start-up (and then stored) and at a re-read.
static const char* const kStartUpStatusText = "$nickname$ ($protocol$:$id$) is now $status$";
static const char* const kReloadStatusText = "$nickname$ is now $status$";
static const char* const kDefaultMessageText = "$nickname$ says:\n$shortmsg$";

// Between the window and the Deskbar's frame.
static const float kDeskbarGap = 2;

InfoWindow::InfoWindow()
	: BWindow(BRect(10, 10, 20, 20), "InfoWindow", B_BORDERED_WINDOW,
			  B_AVOID_FRONT | B_AVOID_FOCUS),
	  fManager(NULL), fBorder(NULL)
{
	fManager = new IM::Manager(BMessenger(this));
	fManager->StartListening();

	SetWorkspaces(B_ALL_WORKSPACES);

	fBorder = new BorderView(Bounds(), "IM info");
	AddChild(fBorder);

	// The loop starts with the window still locked here, so no event is handled before
	// the templates are set; hidden first, so it never flashes on the screen.
	Lock();
	Hide();
	Show();
	_LoadStartUpSettings();
	Unlock();
}

InfoWindow::~InfoWindow()
{
	fManager->StopListening();
	BMessenger(fManager).SendMessage(B_QUIT_REQUESTED);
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

	// At once, also when standard output is a pipe or a file.
	printf("Message: %s\nStatus: %s\n", fMessageText.String(), fStatusText.String());
	fflush(stdout);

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
	InfoView* entry = new InfoView(kind, text.String());
	fInfoViews.push_back(entry);
	fBorder->AddChild(entry);
	ResizeAll();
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
		fInfoViews.erase(found);
		fBorder->RemoveChild(entry);
		// Its timer goes with it; a request of its own still queued then finds nothing.
		delete entry;
	}
	ResizeAll();
}

void
InfoWindow::ResizeAll()
{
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
	ResizeTo(widest + borderWidth, (y - 1) + borderWidth / 2);
	PopupAnimation(Bounds().Width(), Bounds().Height());
}

void
InfoWindow::PopupAnimation(float width, float height)
{
	BDeskbar deskbar;
	BRect bar = deskbar.Frame();
	BPoint where;
	switch (deskbar.Location()) {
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
