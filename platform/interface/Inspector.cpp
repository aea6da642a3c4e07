// The inspection service: a looper of its own in every application with windows, which
// answers be-inspect from the display's records (no window lock needed) and asks a window
// itself only for its view tree and to finish drawing before a screenshot.
#include "Inspector.h"

#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Rect.h>
#include <TypeConstants.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>

#include "app/Transport.h"
#include "interface/DeskbarSettings.h"
#include "interface/Display.h"
#include "interface/InspectProtocol.h"
#include "storage/BootVolume.h"

namespace BPrivate {

namespace {

// Answers inspection requests inside the application, on a looper thread of its own. Windows
// register a messenger under their display handle, and the first registration starts the looper;
// from then on MessageReceived turns each known request into one reply carrying an "error" status.
// Lists and input go through Display, while trees, views and texts are asked of the window in a
// message that waits for its answer. The map of windows is shared between threads, so sLock guards
// it, but it is never held during such a wait. The timeout is in microseconds, so two seconds.
const bigtime_t kWindowTimeout = 2000000;

class InspectorLooper : public BLooper
{
public:
	InspectorLooper() : BLooper("be:inspector") {}

	void MessageReceived(BMessage* request) override;

private:
	void _Windows(BMessage* reply);
	// Asks the window itself, for what only its thread may read.
	status_t _AskWindow(BMessage* request, uint32 what, BMessage* reply);
	status_t _Shot(BMessage* request, BMessage* reply);
	status_t _Input(BMessage* request);
};

// Guards sWindows and the start of the service; windows register from their own threads while the
// inspector looks handles up from its own.
std::mutex sLock;
std::map<int32, BMessenger> sWindows;
InspectorLooper* sInspector = NULL;
std::string sPortFile;

// Runs at exit; the name is empty until a port file has been chosen.
void
RemovePortFile()
{
	if (!sPortFile.empty())
		unlink(sPortFile.c_str());
}

bool
WindowMessenger(int32 handle, BMessenger& messenger)
{
	std::lock_guard<std::mutex> lock(sLock);
	auto found = sWindows.find(handle);
	if (found == sWindows.end())
		return false;
	// The messenger is copied out, so the caller can wait on the window after the lock is released
	// and a window may unregister meanwhile.
	messenger = found->second;
	return true;
}

// Starts the service and tells be-inspect where it listens; with sLock held.
void
StartService()
{
	if (sInspector != NULL)
		return;
	// On failure sInspector stays NULL, so the next window that registers tries again.
	status_t listening = StartListening();
	if (listening != B_OK) {
		fprintf(stderr, "be: no inspection service: %s\n", strerror(listening));
		return;
	}
	sInspector = new InspectorLooper;
	sInspector->Run();
	std::string runtime = RuntimeFolder();
	// Without a runtime folder the service still runs, but its port is not published, and later
	// windows do not try again because sInspector is set.
	if (runtime.empty())
		return;
	sPortFile = InspectorPortFile(getpid());
	std::string temporary = sPortFile + ".new";
	{
		// The inner block closes the stream, and so flushes the port number, before the rename
		// below.
		std::ofstream file(temporary, std::ios::trunc);
		file << BMessenger(sInspector).Port() << "\n";
	}
	// Renaming puts the finished file in place in one step, so a reader never meets a half-written
	// port number.
	rename(temporary.c_str(), sPortFile.c_str());
	atexit(RemovePortFile);
}

} // namespace

std::string
InspectorPortFile(team_id team)
{
	return RuntimeFolder() + "/" + std::to_string(team) + ".inspect";
}

void
InspectorAddWindow(int32 handle, const BMessenger& window)
{
	std::lock_guard<std::mutex> lock(sLock);
	// A handle registered twice keeps the later messenger.
	sWindows[handle] = window;
	StartService();
}

void
InspectorRemoveWindow(int32 handle)
{
	std::lock_guard<std::mutex> lock(sLock);
	// An unknown handle is ignored. The service goes on running after the last window has left.
	sWindows.erase(handle);
}

void
InspectorLooper::MessageReceived(BMessage* request)
{
	BMessage reply(B_REPLY);
	status_t status = B_OK;
	switch (request->what) {
	case kInspectWindows:
		_Windows(&reply);
		break;
	case kInspectTree:
		status = _AskWindow(request, kWindowTree, &reply);
		break;
	case kInspectView:
		status = _AskWindow(request, kWindowView, &reply);
		break;
	case kInspectTexts:
		status = _AskWindow(request, kWindowTexts, &reply);
		break;
	case kInspectShot:
		status = _Shot(request, &reply);
		break;
	case kInspectInput:
		status = _Input(request);
		break;
	case kInspectWorkspace: {
		// A missing field reads as -1 and is refused like any other number outside 0 to 31.
		int32 workspace = request->GetInt32("workspace", -1);
		if (workspace < 0 || workspace > 31) {
			status = B_BAD_VALUE;
			break;
		}
		reply.AddInt32("previous", Display::Default().SetCurrentWorkspace(workspace));
		break;
	}
	default:
		// Other messages take the looper's usual path and get no reply from here.
		BLooper::MessageReceived(request);
		return;
	}
	reply.AddInt32("error", status);
	request->SendReply(&reply);
}

void
InspectorLooper::_Windows(BMessage* reply)
{
	Display& display = Display::Default();
	reply->AddString("signature", be_app != NULL ? be_app->Signature() : "");
	DisplayRect screen = display.ScreenFrame();
	reply->AddRect("screen", BRect(screen.left, screen.top, screen.right, screen.bottom));
	reply->AddInt32("workspace", display.CurrentWorkspace());
	// Where the window system shows the Deskbar, for the composed screen.
	DeskbarPlace deskbar = CurrentDeskbarPlace();
	if (deskbar.panel) {
		reply->AddRect("deskbar", deskbar.frame);
		reply->AddInt32("deskbar_location", deskbar.location);
	}
	for (const DisplayWindowInfo& info : display.Windows()) {
		// Only the lookup's result matters: a window the display knows but which has not
		// registered here is left out.
		BMessenger unused;
		if (!WindowMessenger(info.handle, unused))
			continue;
		// The fields are parallel arrays: index i of every name belongs to the same window. A
		// field added for some windows only would shift the values of those after them.
		reply->AddInt32("handle", info.handle);
		reply->AddString("title", info.title.c_str());
		reply->AddRect("frame",
					   BRect(info.frame.left, info.frame.top, info.frame.right, info.frame.bottom));
		reply->AddBool("shown", info.shown);
		reply->AddBool("focused", info.focused);
		reply->AddUInt32("workspaces", info.workspaces);
		reply->AddBool("titled", info.traits.titled);
		reply->AddBool("closable", info.traits.closable);
		reply->AddBool("zoomable", info.traits.zoomable);
		reply->AddInt64("raised", info.raised);
		reply->AddInt64("focused_since", info.focusedSince);
		reply->AddInt32("drawn_width", info.drawnWidth);
		reply->AddInt32("drawn_height", info.drawnHeight);
		reply->AddInt64("drawn", info.drawn);
	}
}

status_t
InspectorLooper::_AskWindow(BMessage* request, uint32 what, BMessage* reply)
{
	BMessenger window;
	if (!WindowMessenger(request->GetInt32("handle", -1), window))
		return B_BAD_VALUE;
	// The copy keeps all the request's fields, so the window can read its arguments under the
	// names the requester used; only the command changes.
	BMessage question(*request);
	question.what = what;
	BMessage answer;
	// The two limits are for delivery and for the answer, so a stuck window can hold up this
	// looper, and every request queued behind, for about four seconds.
	status_t status = window.SendMessage(&question, &answer, kWindowTimeout, kWindowTimeout);
	if (status != B_OK)
		return status;
	// An answer without an "error" field counts as success.
	status = answer.GetInt32("error", B_OK);
	if (status != B_OK)
		return status;
	const char* line;
	for (int32 i = 0; answer.FindString("line", i, &line) == B_OK; i++)
		reply->AddString("line", line);
	return B_OK;
}

status_t
InspectorLooper::_Shot(BMessage* request, BMessage* reply)
{
	int32 handle = request->GetInt32("handle", -1);
	BMessenger window;
	if (!WindowMessenger(handle, window))
		return B_BAD_VALUE;
	// What is invalid is drawn first; a window too busy to answer is shot as it is.
	BMessage sync(kWindowSync);
	BMessage answer;
	window.SendMessage(&sync, &answer, kWindowTimeout, kWindowTimeout);
	DisplayImage image;
	if (!Display::Default().Content(handle, image))
		return B_BAD_VALUE;
	reply->AddInt32("width", image.width);
	reply->AddInt32("height", image.height);
	// Each pixel is one 32-bit word, so an image of 100 by 50 sends 20000 bytes, row after row
	// without padding.
	reply->AddData("pixels", B_RAW_TYPE, image.pixels.data(), image.pixels.size() * 4);
	return B_OK;
}

status_t
InspectorLooper::_Input(BMessage* request)
{
	int32 handle = request->GetInt32("handle", -1);
	BMessenger window;
	if (!WindowMessenger(handle, window))
		return B_BAD_VALUE;
	DisplayEvent event;
	// Missing fields fall back to defaults, so a request with just a handle is a mouse move to 0,
	// 0.
	event.kind = DisplayEvent::Kind(request->GetInt32("kind", DisplayEvent::kMouseMoved));
	event.x = request->GetFloat("x", 0);
	event.y = request->GetFloat("y", 0);
	event.buttons = request->GetInt32("buttons", 0);
	event.modifiers = request->GetInt32("modifiers", 0);
	event.clicks = request->GetInt32("clicks", 1);
	event.bytes = request->GetString("bytes", "");
	event.key = request->GetInt32("key", 0);
	event.wheelX = request->GetFloat("wheel_x", 0);
	event.wheelY = request->GetFloat("wheel_y", 0);
	// A check stops here: it tells whether the handle is registered and delivers nothing.
	if (request->GetBool("check", false))
		return B_OK;
	// The same road as the window system's input.
	Display::Default().Deliver(handle, event);
	return B_OK;
}

} // namespace BPrivate
