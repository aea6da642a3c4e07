// be-inspect: looks at and drives the windows of every application of the boot folder.
// Its output is for scripts; see Usage() for the commands and the lines they print.
//
// It finds the applications in the roster and each one's inspection service through the
// runtime folder, so it works the same on the headless and the SDL display. A window's ID is
// PID:N, N the window's number in its application. The screen of `shot --screen` is
// composed here, from every application's shown windows on its current workspace, stacked
// by when each came to the front, over the desktop colour, each with the decorations the
// window system draws round it, and the Deskbar above them (ScreenDecorations.h); under SDL it is
// what the layer drew, not a capture of the X screen (xwd takes that). Input goes to the window
// under the point, or to the window that has the focus, through the same road as the window
// system's input.
#include <AppDefs.h>
#include <Clipboard.h>
#include <Deskbar.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Rect.h>
#include <Roster.h>

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "interface/DeskbarSettings.h"
#include "interface/Display.h"
#include "interface/InputCodes.h"
#include "interface/InspectProtocol.h"
#include "interface/PngFile.h"
#include "interface/ScreenDecorations.h"
#include "tools/CommandLine.h"

using namespace BPrivate;

namespace {

// Reads the command line, asks the running applications about their windows, then prints, draws or
// sends input according to one command. Most commands begin with a fresh sweep: the roster gives
// the applications, a port file gives the address of each one's inspector, and the inspectors'
// answers become a flat list of windows from which one is picked by ID, by point or by focus.
// Window entries point into the application list, so that list has to outlive them and must not be
// resized. Nothing is kept between runs, and a window may close between the sweep and the request
// that follows. The exit status is 0 for success, 1 for a command that failed and 2 for wrong
// usage.
const bigtime_t kSendTimeout = 2000000;
// Both limits are in microseconds: 2 seconds to hand a request over and 8 more for the answer. A
// sweep asks one application after another, so each one that hangs can add about ten seconds.
const bigtime_t kReplyTimeout = 8000000;

// One running application. Apps fills in what the roster knows, and Windows adds the screen,
// workspace and Deskbar fields from the application's own answer; without an answer these keep
// their defaults.
struct App
{
	team_id team;
	std::string signature;
	// Set only when inspectable is true; Ask checks that flag before using it.
	BMessenger inspector;
	bool inspectable = false;
	// A default BRect is invalid, and CommandShot relies on that to pass over applications that
	// gave no screen.
	BRect screen;
	int32 workspace = 0;
	std::string name;		// of its executable
	bool inDeskbar = false; // not a background application
	bool hasDeskbar = false;
	BRect deskbar; // where the window system shows the Deskbar, as the application sees it
	int32 deskbarLocation = B_DESKBAR_RIGHT_TOP;
};

// One window as its application described it during the sweep. The frame is in screen coordinates,
// and handle identifies the window only within its own application.
struct WindowEntry
{
	App* app;
	int32 handle;
	std::string title;
	BRect frame;
	bool shown;
	bool focused;
	uint32 workspaces;
	bool titled = true;
	bool closable = true;
	bool zoomable = true;
	int64 raised;
	int64 focusedSince;

	std::string Id() const { return std::to_string(app->team) + ":" + std::to_string(handle); }
	// The workspaces value is a bit mask with one bit per workspace. On workspace 2 the bit is
	// 0x4, so a window with 0x5 is visible and one with 0x3 is not.
	bool Visible() const { return shown && (workspaces & (1u << app->workspace)) != 0; }
};

int
Fail(const std::string& message)
{
	fprintf(stderr, "be-inspect: %s\n", message.c_str());
	return 1;
}

const char* kUsage =
	"usage: be-inspect COMMAND ...\n"
	"  apps                         PID<TAB>SIGNATURE per running application\n"
	"  windows                      ID<TAB>SIGNATURE<TAB>TITLE<TAB>L,T,R,B<TAB>shown|hidden"
	"<TAB>WORKSPACES\n"
	"  tree ID                      CLASS<TAB>NAME<TAB>L,T,R,B[<TAB>TEXT], two spaces a level\n"
	"  columns ID VIEW              TITLE<TAB>WIDTH<TAB>MIN<TAB>MAX<TAB>SORT per column of a\n"
	"                               column list, SORT - or the key's place and asc|desc\n"
	"  rows ID VIEW [FIRST [COUNT]] the cells' texts as drawn, tab-separated, per row\n"
	"  texts ID                     VIEW<TAB>X,Y<TAB>TEXT per string the window shows\n"
	"  shot ID FILE.png             the window's content\n"
	"  shot --screen FILE.png       the screen as composed from every application's windows\n"
	"  click X Y [MODIFIERS]        (screen coordinates), MODIFIERS as for key\n"
	"  mouse down|up|move X Y [BUTTONS]\n"
	"  wheel X Y DY [DX]            the wheel turned over X Y; positive DY scrolls down\n"
	"  key KEY [MODIFIERS]          KEY: a character or Escape, Return, Tab, Up ...;\n"
	"                               MODIFIERS: shift+control+command+option or a number\n"
	"  type TEXT                    TEXT typed into the focused window, a key per character\n"
	"  clipboard                    the clipboard's text, as it is\n"
	"  close ID                     what the window's close box does\n"
	"  quit SIGNATURE|PID           what the Deskbar's quit item does: asks the application\n"
	"                               to quit\n"
	"  workspace N\n"
	"  deskbar LOCATION [LEFT TOP RIGHT BOTTOM]   LOCATION: top, bottom, left-top,\n"
	"                               right-top, left-bottom, right-bottom or 0..5\n";

void
Usage()
{
	fputs(kUsage, stderr);
}

// False means that no usable answer came: no inspector, a timeout or an unexpected reply. A true
// result only says that the application answered; whether it could do what was asked is in
// ReplyStatus.
bool
Ask(const App& app, BMessage& request, BMessage& reply)
{
	if (!app.inspectable)
		return false;
	if (app.inspector.SendMessage(&request, &reply, kSendTimeout, kReplyTimeout) != B_OK)
		return false;
	return reply.what == B_REPLY;
}

status_t
ReplyStatus(const BMessage& reply)
{
	// An answer without the field counts as a failure.
	return reply.GetInt32("error", B_ERROR);
}

std::vector<App>
Apps()
{
	std::vector<App> apps;
	std::vector<team_id> teams;
	be_roster->GetAppList(&teams);
	for (team_id team : teams) {
		app_info info;
		if (be_roster->GetRunningAppInfo(team, &info) != B_OK)
			continue;
		App app;
		app.team = team;
		app.signature = info.signature;
		app.name = info.ref.name != NULL ? info.ref.name : "";
		app.inDeskbar = (info.flags & B_BACKGROUND_APP) == 0;
		// An application without a readable port file stays in the list with inspectable false. It
		// still belongs in the output of apps and in the Deskbar drawn for a screen shot.
		std::ifstream file(InspectorPortFile(team));
		int32 port;
		if (file >> port) {
			app.inspector.SetTo(team, port, B_PREFERRED_TOKEN);
			app.inspectable = true;
		}
		apps.push_back(app);
	}
	return apps;
}

// Every window of every application that answers, front to back within an application.
std::vector<WindowEntry>
Windows(std::vector<App>& apps, int32* answered = NULL)
{
	// The entries keep pointers to the elements of apps. An application that does not answer is
	// left out silently; answered lets a caller tell "nobody answered" from "there are no
	// windows".
	std::vector<WindowEntry> windows;
	if (answered != NULL)
		*answered = 0;
	for (App& app : apps) {
		BMessage request(kInspectWindows);
		BMessage reply;
		if (!Ask(app, request, reply) || ReplyStatus(reply) != B_OK)
			continue;
		if (answered != NULL)
			(*answered)++;
		reply.FindRect("screen", &app.screen);
		app.workspace = reply.GetInt32("workspace", 0);
		app.hasDeskbar = reply.FindRect("deskbar", &app.deskbar) == B_OK;
		app.deskbarLocation = reply.GetInt32("deskbar_location", B_DESKBAR_RIGHT_TOP);
		int32 handle;
		// The reply holds parallel arrays: item i of each field describes window i, and the first
		// missing handle ends the list.
		for (int32 i = 0; reply.FindInt32("handle", i, &handle) == B_OK; i++) {
			WindowEntry entry;
			entry.app = &app;
			entry.handle = handle;
			entry.title = reply.GetString("title", i, "");
			reply.FindRect("frame", i, &entry.frame);
			reply.FindBool("shown", i, &entry.shown);
			reply.FindBool("focused", i, &entry.focused);
			reply.FindUInt32("workspaces", i, &entry.workspaces);
			reply.FindBool("titled", i, &entry.titled);
			reply.FindBool("closable", i, &entry.closable);
			reply.FindBool("zoomable", i, &entry.zoomable);
			reply.FindInt64("raised", i, &entry.raised);
			reply.FindInt64("focused_since", i, &entry.focusedSince);
			windows.push_back(entry);
		}
	}
	return windows;
}

// Compares the ID as text, so it has to be written as the windows command prints it: "07:1" does
// not find 7:1. The result points into the vector passed in, and NULL means no match.
const WindowEntry*
FindWindow(const std::vector<WindowEntry>& windows, const char* id)
{
	for (const WindowEntry& window : windows) {
		if (window.Id() == id)
			return &window;
	}
	return NULL;
}

// The topmost shown window under a screen point, across applications.
const WindowEntry*
WindowAt(const std::vector<WindowEntry>& windows, float x, float y)
{
	const WindowEntry* found = NULL;
	for (const WindowEntry& window : windows) {
		// A later raise means nearer the front. On a tie the first entry stays, which within one
		// application is the one in front.
		if (window.Visible() && window.frame.Contains(BPoint(x, y)) &&
			(found == NULL || window.raised > found->raised))
			found = &window;
	}
	return found;
}

// More than one application can report a focused window, so the one that got the focus last is
// taken. A window that is hidden or on another workspace does not count.
const WindowEntry*
FocusedWindow(const std::vector<WindowEntry>& windows)
{
	const WindowEntry* found = NULL;
	for (const WindowEntry& window : windows) {
		if (window.focused && window.Visible() &&
			(found == NULL || window.focusedSince > found->focusedSince))
			found = &window;
	}
	return found;
}

// A tab or line break in a title would split the line that a script reads by its tabs.
std::string
Clean(std::string text)
{
	for (char& c : text) {
		if (c == '\t' || c == '\n' || c == '\r')
			c = ' ';
	}
	return text;
}

// The whole text has to be a finite number: "", "12px", "inf" and "nan" are refused. On failure
// value may have been changed already.
bool
ParseNumber(const char* text, float& value)
{
	char* end;
	value = strtof(text, &end);
	return end != text && *end == '\0' && isfinite(value);
}

int
Shot(const WindowEntry& window, DisplayImage& image)
{
	BMessage request(kInspectShot);
	request.AddInt32("handle", window.handle);
	BMessage reply;
	if (!Ask(*window.app, request, reply))
		return Fail("window " + window.Id() + " does not answer");
	if (ReplyStatus(reply) != B_OK)
		return Fail("no window " + window.Id());
	const void* pixels;
	ssize_t size;
	image.width = reply.GetInt32("width", 0);
	image.height = reply.GetInt32("height", 0);
	// The pixel data must be exactly four bytes per pixel: 640 by 480 needs 1228800 bytes and
	// gives 307200 pixels. The product is formed in ssize_t so that a large size does not overflow
	// 32 bits. Missing dimensions read as 0 and end here too.
	if (reply.FindData("pixels", B_RAW_TYPE, &pixels, &size) != B_OK ||
		size != ssize_t(image.width) * image.height * 4 || image.width <= 0)
		return Fail("window " + window.Id() + " has drawn nothing yet");
	// Copies the pixels, since the pointer from FindData leads into the reply, which ends with
	// this function.
	image.pixels.assign((const uint32*)pixels, (const uint32*)pixels + size / 4);
	return 0;
}

// Hands one piece of input to the window's application; `followUp` is the second half of a
// click or key stroke, lost without complaint when the first half closed the window.
int
Deliver(const WindowEntry& window, DisplayEvent::Kind kind, float screenX, float screenY,
		int32 buttons, int32 modifiers, const std::string& bytes = "", int32 key = 0,
		bool followUp = false, float wheelX = 0, float wheelY = 0)
{
	// The message goes out twice. The first has "check" set and waits for an answer, which tells
	// whether the window still exists; the second has it cleared and does not wait. A status of 0
	// therefore means that the input was handed over, not that the application has finished acting
	// on it.
	BMessage request(kInspectInput);
	request.AddInt32("handle", window.handle);
	request.AddInt32("kind", kind);
	// Screen coordinates become the window's own: x 130 in a window whose left edge is at 100 is
	// sent as 30.
	request.AddFloat("x", screenX - window.frame.left);
	request.AddFloat("y", screenY - window.frame.top);
	request.AddInt32("buttons", buttons);
	request.AddInt32("modifiers", modifiers);
	// Fixed at 1, so running click twice sends two single clicks rather than a double click.
	request.AddInt32("clicks", 1);
	request.AddString("bytes", bytes.c_str());
	request.AddInt32("key", key);
	request.AddFloat("wheel_x", wheelX);
	request.AddFloat("wheel_y", wheelY);
	request.AddBool("check", true);
	BMessage reply;
	bool answered = Ask(*window.app, request, reply);
	if (answered && ReplyStatus(reply) == B_OK) {
		request.ReplaceBool("check", false);
		answered =
			window.app->inspector.SendMessage(&request, (BHandler*)NULL, kSendTimeout) == B_OK;
		if (answered || followUp)
			return 0;
	}
	if (followUp)
		return 0;
	// If the check was answered with an error, the application is there but the window is gone. If
	// either message failed to get through, the application is what does not answer.
	if (!answered)
		return Fail("window " + window.Id() + " does not answer");
	return Fail("no window " + window.Id());
}

int
CommandApps()
{
	std::vector<App> apps = Apps();
	if (apps.empty())
		return Fail("no application runs");
	for (const App& app : apps)
		printf("%d\t%s\n", int(app.team), app.signature.c_str());
	return 0;
}

int
CommandWindows()
{
	std::vector<App> apps = Apps();
	int32 answered;
	std::vector<WindowEntry> windows = Windows(apps, &answered);
	// An application that answers but has no windows is a success with no output.
	if (answered == 0)
		return Fail("no application with windows answers");
	for (const WindowEntry& window : windows) {
		printf("%s\t%s\t%s\t%ld,%ld,%ld,%ld\t%s\t0x%x\n", window.Id().c_str(),
			   window.app->signature.c_str(), Clean(window.title).c_str(),
			   lroundf(window.frame.left), lroundf(window.frame.top), lroundf(window.frame.right),
			   lroundf(window.frame.bottom), window.shown ? "shown" : "hidden",
			   unsigned(window.workspaces));
	}
	return 0;
}

int
CommandTree(const char* id)
{
	std::vector<App> apps = Apps();
	std::vector<WindowEntry> windows = Windows(apps);
	const WindowEntry* window = FindWindow(windows, id);
	if (window == NULL)
		return Fail(std::string("no window ") + id);
	BMessage request(kInspectTree);
	request.AddInt32("handle", window->handle);
	BMessage reply;
	if (!Ask(*window->app, request, reply))
		return Fail(std::string("window ") + id + " does not answer");
	if (ReplyStatus(reply) != B_OK)
		return Fail(std::string("window ") + id + " does not answer");
	const char* line;
	for (int32 i = 0; reply.FindString("line", i, &line) == B_OK; i++)
		printf("%s\n", line);
	return 0;
}

// Prints the "line" fields of a window's answer.
int
PrintLines(const char* id, BMessage& request, const char* viewName)
{
	std::vector<App> apps = Apps();
	std::vector<WindowEntry> windows = Windows(apps);
	const WindowEntry* window = FindWindow(windows, id);
	if (window == NULL)
		return Fail(std::string("no window ") + id);
	// Added here because the handle is known only after the ID has been looked up; the callers
	// fill in the rest of the request. viewName serves the error texts alone.
	request.AddInt32("handle", window->handle);
	BMessage reply;
	if (!Ask(*window->app, request, reply))
		return Fail(std::string("window ") + id + " does not answer");
	status_t status = ReplyStatus(reply);
	if (status == B_NAME_NOT_FOUND)
		return Fail(std::string("window ") + id + " has no view " + viewName);
	if (status == B_BAD_TYPE)
		return Fail(std::string("view ") + viewName + " of window " + id + " is not a column list");
	if (status != B_OK)
		return Fail(std::string("window ") + id + " does not answer");
	const char* line;
	for (int32 i = 0; reply.FindString("line", i, &line) == B_OK; i++)
		printf("%s\n", line);
	return 0;
}

// Accepts a whole decimal number from 0 to INT32_MAX and leaves value alone otherwise, so the
// caller's default survives a refusal.
bool
ParseCount(const char* text, int32& value)
{
	char* end;
	long number = strtol(text, &end, 10);
	if (end == text || *end != '\0' || number < 0 || number > INT32_MAX)
		return false;
	value = int32(number);
	return true;
}

int
CommandColumnList(const char* topic, int count, const char* const* args)
{
	BMessage request(kInspectView);
	request.AddString("view", args[1]);
	request.AddString("topic", topic);
	// A count of -1 stands for "COUNT not given"; ParseCount refuses negative numbers, so it
	// cannot come from the command line. The arguments include ID and VIEW: "rows 7:2 list 10 5"
	// has count 4 here and asks for first 10, count 5.
	int32 first = 0, rows = -1;
	if ((count > 2 && !ParseCount(args[2], first)) || (count > 3 && !ParseCount(args[3], rows))) {
		Usage();
		return 2;
	}
	request.AddInt32("first", first);
	request.AddInt32("count", rows);
	return PrintLines(args[0], request, args[1]);
}

int
CommandTexts(const char* id)
{
	BMessage request(kInspectTexts);
	return PrintLines(id, request, "");
}

int
CommandShot(const char* id, const char* path)
{
	std::vector<App> apps = Apps();
	int32 answered;
	std::vector<WindowEntry> windows = Windows(apps, &answered);
	DisplayImage image;
	if (strcmp(id, "--screen") == 0) {
		if (answered == 0)
			return Fail("no application with windows answers");
		// The first application that reported a valid screen supplies the size of the picture and
		// later the Deskbar's place as well.
		const App* first = NULL;
		for (const App& app : apps) {
			if (app.screen.IsValid()) {
				first = &app;
				break;
			}
		}
		if (first == NULL)
			return Fail("no application with windows answers");
		BRect frame = first->screen;
		DisplayRect screen{int32(frame.left), int32(frame.top), int32(frame.right),
						   int32(frame.bottom)};
		image.width = screen.Width();
		image.height = screen.Height();
		image.pixels.assign(size_t(image.width) * image.height, Display::kDesktopColor);
		std::vector<const WindowEntry*> shown;
		for (const WindowEntry& window : windows) {
			if (window.Visible())
				shown.push_back(&window);
		}
		// Oldest raise first, so that windows drawn later cover those behind them.
		std::sort(shown.begin(), shown.end(),
				  [](const WindowEntry* a, const WindowEntry* b) { return a->raised < b->raised; });
		// Each window with what the window system draws round it, then the Deskbar above all.
		const WindowEntry* focused = FocusedWindow(windows);
		for (const WindowEntry* window : shown) {
			DisplayImage content;
			// Shot has already printed why it failed. The window is left out, and the picture is
			// still written with status 0.
			if (Shot(*window, content) != 0)
				continue;
			DecoratedWindow decorated;
			decorated.frame = DisplayRect{int32(window->frame.left), int32(window->frame.top),
										  int32(window->frame.right), int32(window->frame.bottom)};
			decorated.title = window->title;
			decorated.titled = window->titled;
			decorated.closable = window->closable;
			decorated.zoomable = window->zoomable;
			decorated.focused = window == focused;
			// The decoration goes in before the content, so the content ends up on top where the
			// two overlap.
			DrawWindowDecoration(image, screen, decorated);
			ComposeInto(image, screen, decorated.frame, content);
		}
		std::vector<std::string> deskbarApps;
		// Uses the full list of applications, including those that answered nothing; only
		// background applications are left out.
		for (const App& app : apps) {
			if (app.inDeskbar)
				deskbarApps.push_back(app.name);
		}
		if (first->hasDeskbar) {
			BRect bar = first->deskbar;
			DrawDeskbarPanel(
				image, screen,
				DisplayRect{int32(bar.left), int32(bar.top), int32(bar.right), int32(bar.bottom)},
				first->deskbarLocation == B_DESKBAR_TOP ||
					first->deskbarLocation == B_DESKBAR_BOTTOM,
				deskbarApps);
		}
	} else {
		const WindowEntry* window = FindWindow(windows, id);
		if (window == NULL)
			return Fail(std::string("no window ") + id);
		if (int status = Shot(*window, image))
			return status;
	}
	status_t status = WritePng(path, image);
	if (status != B_OK)
		return Fail(std::string("cannot write ") + path + ": " + be_strerror(status));
	return 0;
}

// Hands the window under the screen point (X, Y) to deliver, which gives the status.
template <typename Delivery>
int
DeliverAt(float x, float y, const char* xText, const char* yText, Delivery deliver)
{
	// The window handed to deliver points into these two vectors, so deliver has to finish with it
	// before returning. The texts of the coordinates are there for the message, which repeats them
	// as typed.
	std::vector<App> apps = Apps();
	int32 answered;
	std::vector<WindowEntry> windows = Windows(apps, &answered);
	if (answered == 0)
		return Fail("no application with windows answers");
	const WindowEntry* window = WindowAt(windows, x, y);
	if (window == NULL)
		return Fail(std::string("no window at ") + xText + "," + yText);
	return deliver(*window);
}

int
CommandMouse(const char* action, const char* xText, const char* yText, const char* buttonsText,
			 const char* modifiersText = NULL)
{
	float x, y;
	if (!ParseNumber(xText, x) || !ParseNumber(yText, y)) {
		Usage();
		return 2;
	}
	int32 modifiers;
	if (!ModifiersByName(modifiersText, modifiers))
		return Fail(std::string("unknown modifiers ") + modifiersText);
	// A click arrives without BUTTONS and so uses button 1. Down defaults to 1 as well, up and
	// move to 0; a drag has to name the held button itself, as in "mouse move 200 90 1".
	bool click = strcmp(action, "click") == 0;
	DisplayEvent::Kind kind;
	int32 buttons;
	if (click || strcmp(action, "down") == 0) {
		kind = DisplayEvent::kMouseDown;
		buttons = 1;
	} else if (strcmp(action, "up") == 0) {
		kind = DisplayEvent::kMouseUp;
		buttons = 0;
	} else if (strcmp(action, "move") == 0) {
		kind = DisplayEvent::kMouseMoved;
		buttons = 0;
	} else {
		Usage();
		return 2;
	}
	if (buttonsText != NULL) {
		char* end;
		// Base 0 also accepts hexadecimal, so 0x2 and 2 are the same.
		buttons = int32(strtol(buttonsText, &end, 0));
		if (end == buttonsText || *end != '\0') {
			Usage();
			return 2;
		}
	}
	return DeliverAt(x, y, xText, yText, [&](const WindowEntry& window) {
		if (!click)
			return Deliver(window, kind, x, y, buttons, 0);
		// A hand on a mouse moves the pointer there before it presses.
		int status = Deliver(window, DisplayEvent::kMouseMoved, x, y, 0, modifiers);
		if (status == 0)
			status = Deliver(window, DisplayEvent::kMouseDown, x, y, buttons, modifiers);
		// The press may have closed the window, so the release is a follow-up whose failure does
		// not change the status. All three steps go to the window found at the start, even if
		// another one has come to the front since.
		if (status == 0)
			Deliver(window, DisplayEvent::kMouseUp, x, y, 0, modifiers, "", 0, true);
		return status;
	});
}

int
CommandWheel(const char* xText, const char* yText, const char* dyText, const char* dxText)
{
	float x, y, dy, dx = 0;
	if (!ParseNumber(xText, x) || !ParseNumber(yText, y) || !ParseNumber(dyText, dy) ||
		(dxText != NULL && !ParseNumber(dxText, dx))) {
		Usage();
		return 2;
	}
	return DeliverAt(x, y, xText, yText, [&](const WindowEntry& window) {
		// The wheel turns what is under the pointer.
		int status = Deliver(window, DisplayEvent::kMouseMoved, x, y, 0, 0);
		// The command line gives DY before DX, while Deliver takes the horizontal amount first.
		if (status == 0)
			status = Deliver(window, DisplayEvent::kMouseWheel, x, y, 0, 0, "", 0, false, dx, dy);
		return status;
	});
}

struct Keystroke
{
	std::string bytes;
	int32 key;
	int32 modifiers;
};

// Presses and releases each key in turn in the window that has the focus.
int
TypeIntoFocus(const std::vector<Keystroke>& strokes)
{
	std::vector<App> apps = Apps();
	int32 answered;
	std::vector<WindowEntry> windows = Windows(apps, &answered);
	if (answered == 0)
		return Fail("no application with windows answers");
	// The focus is looked up once. If a key moves it to another window, the remaining keys still
	// go to this one.
	const WindowEntry* window = FocusedWindow(windows);
	if (window == NULL)
		return Fail("no window has the keyboard focus");
	for (const Keystroke& stroke : strokes) {
		int status = Deliver(*window, DisplayEvent::kKeyDown, 0, 0, 0, stroke.modifiers,
							 stroke.bytes, stroke.key);
		if (status != 0)
			return status;
		// A key such as Escape can close the window on the press, so the release may fail without
		// ending the command.
		Deliver(*window, DisplayEvent::kKeyUp, 0, 0, 0, stroke.modifiers, stroke.bytes, stroke.key,
				true);
	}
	return 0;
}

int
CommandKey(const char* name, const char* modifiersText)
{
	Keystroke stroke;
	if (!KeyByName(name, stroke.bytes, stroke.key))
		return Fail(std::string("unknown key ") + name);
	if (!ModifiersByName(modifiersText, stroke.modifiers))
		return Fail(std::string("unknown modifiers ") + modifiersText);
	return TypeIntoFocus({stroke});
}

// One key per UTF-8 character, Shift held for a capital letter.
int
CommandType(const char* text)
{
	std::vector<Keystroke> strokes;
	for (const char* at = text; *at != '\0';) {
		size_t length = 1;
		// Bytes of the form 10xxxxxx continue a UTF-8 character. "é" is C3 A9: A9 masked with C0
		// gives 80, so the length becomes 2. The terminating zero does not match and stops the
		// loop.
		while ((at[length] & 0xc0) == 0x80)
			length++;
		std::string character(at, length);
		at += length;
		Keystroke stroke;
		// The whole text is translated before a key is sent, so one character that cannot be typed
		// means that nothing is typed.
		if (!KeyByName(character.c_str(), stroke.bytes, stroke.key))
			return Fail("cannot type " + character);
		// Only a capital of a single byte gets Shift; "É" takes two bytes and is sent without it.
		// The cast matters because isupper is undefined for a negative char.
		stroke.modifiers =
			stroke.bytes.size() == 1 && isupper((unsigned char)stroke.bytes[0]) ? B_SHIFT_KEY : 0;
		strokes.push_back(stroke);
	}
	return TypeIntoFocus(strokes);
}

// Under a window system the host's clipboard, which the display brings.
int
CommandClipboard()
{
	Display::Default();
	if (!be_clipboard->Lock())
		return Fail("cannot reach the clipboard");
	const void* text = NULL;
	ssize_t size = 0;
	// A clipboard without text prints nothing and still succeeds. The data belongs to the
	// clipboard, so it is written out before the unlock, by its size and with no line break added.
	if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &text, &size) == B_OK)
		fwrite(text, 1, size, stdout);
	be_clipboard->Unlock();
	return 0;
}

// What the window's close box sends.
int
CommandClose(const char* id)
{
	std::vector<App> apps = Apps();
	std::vector<WindowEntry> windows = Windows(apps);
	const WindowEntry* window = FindWindow(windows, id);
	if (window == NULL)
		return Fail(std::string("no window ") + id);
	return Deliver(*window, DisplayEvent::kCloseRequested, window->frame.left, window->frame.top, 0,
				   0);
}

// The platform's quit request, to an application named by its signature or its process.
int
CommandQuit(const char* name)
{
	char* end;
	long team = strtol(name, &end, 10);
	// A text that is a number throughout is taken as a process ID, anything else as a signature.
	// "0" and "-5" are numbers and end at the range check.
	bool byTeam = end != name && *end == '\0';
	if (byTeam && (team <= 0 || team > INT32_MAX))
		return Fail(std::string("no application runs as ") + name);
	status_t status;
	BMessenger app(byTeam ? NULL : name, byTeam ? team_id(team) : -1, &status);
	if (status != B_OK)
		return Fail(std::string("no application runs as ") + name);
	BMessage quit(B_QUIT_REQUESTED);
	// Goes straight to the application and not through its inspector, so it also reaches one that
	// cannot be inspected. It does not wait for a reply: status 0 means that the request arrived,
	// and the application may still refuse to quit.
	status = app.SendMessage(&quit, (BHandler*)NULL, kSendTimeout);
	if (status != B_OK)
		return Fail(std::string("application ") + name +
					" does not answer: " + be_strerror(status));
	return 0;
}

int
CommandWorkspace(const char* text)
{
	char* end;
	long workspace = strtol(text, &end, 10);
	// The limit of 31 comes from the 32-bit workspace masks of the windows.
	if (end == text || *end != '\0' || workspace < 0 || workspace > 31)
		return Fail(std::string("no workspace ") + text + " (0 to 31)");
	std::vector<App> apps = Apps();
	int32 answered = 0;
	// Each application keeps its own current workspace, so all of them are told. One that accepts
	// is enough for success.
	for (App& app : apps) {
		BMessage request(kInspectWorkspace);
		request.AddInt32("workspace", int32(workspace));
		BMessage reply;
		if (Ask(app, request, reply) && ReplyStatus(reply) == B_OK)
			answered++;
	}
	if (answered == 0)
		return Fail("no application with windows answers");
	return 0;
}

int
CommandDeskbar(int argc, const char* const* argv)
{
	// Starts from the stored settings so that whatever this command does not set is written back
	// unchanged.
	DeskbarSettings settings = ReadDeskbarSettings();
	if (!ParseDeskbarLocation(argv[0], settings.location))
		return Fail(std::string("unknown Deskbar location ") + argv[0]);
	// Without four edges a frame stored earlier is dropped. argc counts LOCATION too, so it is 1
	// or 5, as in "deskbar top 0 0 799 25". Nothing is written until all of it has been accepted.
	settings.hasFrame = false;
	if (argc == 5) {
		float edges[4];
		for (int32 i = 0; i < 4; i++) {
			if (!ParseNumber(argv[i + 1], edges[i]))
				return Fail(std::string("not a number: ") + argv[i + 1]);
		}
		settings.frame = BRect(edges[0], edges[1], edges[2], edges[3]);
		if (!settings.frame.IsValid())
			return Fail("the frame's right and bottom must not lie before its left and top");
		settings.hasFrame = true;
	} else if (argc != 1) {
		Usage();
		return 2;
	}
	status_t status = WriteDeskbarSettings(settings);
	if (status != B_OK)
		return Fail(std::string("cannot write the Deskbar settings: ") + be_strerror(status));
	return 0;
}

} // namespace

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("be-inspect", kUsage);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	if (line.Operands().empty()) {
		Usage();
		return 2;
	}
	const char* command = line.Operands()[0];
	// Counts what follows the command: "rows 7:2 list 10" gives count 3 with args[0] "7:2". With
	// count 0, args points past the end, so each branch below tests the count before it reads an
	// argument.
	int count = int(line.Operands().size()) - 1;
	const char* const* args = line.Operands().data() + 1;
	if (strcmp(command, "apps") == 0 && count == 0)
		return CommandApps();
	if (strcmp(command, "windows") == 0 && count == 0)
		return CommandWindows();
	if (strcmp(command, "tree") == 0 && count == 1)
		return CommandTree(args[0]);
	if (strcmp(command, "columns") == 0 && count == 2)
		return CommandColumnList("columns", count, args);
	if (strcmp(command, "rows") == 0 && count >= 2 && count <= 4)
		return CommandColumnList("rows", count, args);
	if (strcmp(command, "texts") == 0 && count == 1)
		return CommandTexts(args[0]);
	if (strcmp(command, "shot") == 0 && count == 2)
		return CommandShot(args[0], args[1]);
	// The third operand means modifiers for click but, one place later, buttons for mouse, which
	// takes no modifiers.
	if (strcmp(command, "click") == 0 && (count == 2 || count == 3))
		return CommandMouse("click", args[0], args[1], NULL, count == 3 ? args[2] : NULL);
	if (strcmp(command, "mouse") == 0 && (count == 3 || count == 4))
		return CommandMouse(args[0], args[1], args[2], count == 4 ? args[3] : NULL);
	if (strcmp(command, "wheel") == 0 && (count == 3 || count == 4))
		return CommandWheel(args[0], args[1], args[2], count == 4 ? args[3] : NULL);
	if (strcmp(command, "key") == 0 && (count == 1 || count == 2))
		return CommandKey(args[0], count == 2 ? args[1] : NULL);
	if (strcmp(command, "type") == 0 && count == 1)
		return CommandType(args[0]);
	if (strcmp(command, "clipboard") == 0 && count == 0)
		return CommandClipboard();
	if (strcmp(command, "close") == 0 && count == 1)
		return CommandClose(args[0]);
	if (strcmp(command, "quit") == 0 && count == 1)
		return CommandQuit(args[0]);
	if (strcmp(command, "workspace") == 0 && count == 1)
		return CommandWorkspace(args[0]);
	if (strcmp(command, "deskbar") == 0 && count >= 1)
		return CommandDeskbar(count, args);
	// Reached by an unknown command and by a known one with the wrong number of arguments.
	Usage();
	return 2;
}
