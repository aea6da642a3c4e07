// The inspection service that every application with windows runs, and what be-inspect
// asks it. The service is a looper of its own, so it answers while the application's
// thread is busy (an alert's Go(), for instance); its port is published in the runtime
// folder as "<pid>.inspect", next to the application's socket.
#ifndef _INSPECT_PROTOCOL_H
#define _INSPECT_PROTOCOL_H

#include <SupportDefs.h>

#include <string>

class BMessage;
class BString;
class BView;

namespace BPrivate {

enum {
	// -> "signature", "screen" (rect), "workspace"; per window, in parallel arrays:
	//    "handle", "title", "frame" (rect), "shown", "focused", "workspaces" (uint32),
	//    "raised" and "focused_since" (int64, a clock that every process shares),
	//    "drawn_width", "drawn_height" and "drawn" (int32, int32, int64 on that clock): the
	//    size of the last picture the window drew and when it came
	kInspectWindows = 'bIwl',
	// "handle" -> "line" (one per view, already indented)
	kInspectTree = 'bItr',
	// "handle" -> "width", "height", "pixels" (0xAARRGGBB words)
	kInspectShot = 'bIsh',
	// "handle", "kind" (a display event kind), "x", "y" (window coordinates), "buttons",
	// "modifiers", "clicks", "bytes", "key". With "check" true it is only checked and
	// answered; without, it is delivered and answered only to a sender that waits. The tool
	// checks first and then sends without waiting, because input may end the application
	// before an answer could leave it.
	kInspectInput = 'bIin',
	// "workspace" -> "previous"
	kInspectWorkspace = 'bIws',
	// "handle", "view" (a view's name), "topic", "first", "count" -> "line" (BView::InspectLines)
	kInspectView = 'bIvw',
	// "handle" -> "line": VIEW<TAB>X,Y<TAB>TEXT per string shown, in drawing order
	kInspectTexts = 'bItx',

	// Between the service and a window: the tree, and drawing what is pending.
	kWindowTree = 'bWtr',
	kWindowSync = 'bWsy',
	kWindowView = 'bWvw',
	kWindowTexts = 'bWtx'
};

// Every reply carries "error" (int32, B_OK when the request was met).

// <runtime folder>/<pid>.inspect
std::string InspectorPortFile(team_id team);

// Text in an answer's line, with newlines, tabs and backslashes escaped as \n, \t, \\.
void AppendInspectText(BString& line, const char* text);
// A window's answers (kWindowTree, kWindowView, kWindowTexts, kWindowSync once it drew what
// was pending), from the window's thread.
void AnswerViewTree(BView* top, BMessage* request);
void AnswerViewLines(BView* top, BMessage* request);
void AnswerTexts(BView* top, BMessage* request);
void AnswerSync(BMessage* request);

} // namespace BPrivate

#endif // _INSPECT_PROTOCOL_H
