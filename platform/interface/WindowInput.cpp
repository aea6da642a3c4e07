// BWindow's input: what the display reports becomes the platform's messages, routed to the
// view under the pointer or to the focus.
#include <Window.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>

#include "interface/Display.h"
#include "interface/ViewPrivate.h"

using BPrivate::DisplayEvent;
using BPrivate::ViewAccess;

void
BWindow::_HandleDisplayEvent(const DisplayEvent& event)
{
	switch (event.kind) {
	case DisplayEvent::kMouseDown:
		_MouseEvent(event, B_MOUSE_DOWN);
		break;
	case DisplayEvent::kMouseUp:
		_MouseEvent(event, B_MOUSE_UP);
		break;
	case DisplayEvent::kMouseMoved:
		_MouseEvent(event, B_MOUSE_MOVED);
		break;
	case DisplayEvent::kMouseWheel:
		_MouseEvent(event, B_MOUSE_WHEEL_CHANGED);
		break;
	case DisplayEvent::kKeyDown:
		_KeyEvent(event, B_KEY_DOWN);
		break;
	case DisplayEvent::kKeyUp:
		_KeyEvent(event, B_KEY_UP);
		break;
	case DisplayEvent::kCloseRequested:
		if (!(fFlags & B_NOT_CLOSABLE))
			PostMessage(B_QUIT_REQUESTED);
		break;
	case DisplayEvent::kMoved:
	case DisplayEvent::kResized: {
		// The frame as the display has it now: the window may have changed it itself since
		// the event was posted, and the display knows which of the two came last.
		BPrivate::DisplayRect frame;
		if (BPrivate::Display::Default().Frame(fDisplayHandle, frame))
			_SetFrame(BRect(frame.left, frame.top, frame.right, frame.bottom), true);
		break;
	}
	case DisplayEvent::kActivated:
	case DisplayEvent::kDeactivated:
		_Activated(event.kind == DisplayEvent::kActivated);
		break;
	case DisplayEvent::kWorkspaceActivated: {
		BMessage activated(B_WORKSPACE_ACTIVATED);
		activated.AddInt64("when", system_time());
		activated.AddInt32("workspace", event.workspace);
		activated.AddBool("active", event.active);
		PostMessage(&activated, this);
		break;
	}
	}
}

// The second half of input's road: the message that the target view receives, posted so
// that the window's common filters and the view's own filters see it first.
void
BWindow::_MouseEvent(const DisplayEvent& event, uint32 what)
{
	BPoint where(event.x, event.y);
	int32 buttons = event.buttons;
	int32 modifiers = event.modifiers;
	bigtime_t when = system_time();
	if (what != B_MOUSE_WHEEL_CHANGED) {
		fMouseWhere = where;
		fMouseButtons = buttons;
	}
	BView* view = ViewAccess::ViewAt(fTopView, fMouseWhere);
	if (view == NULL)
		view = fTopView;
	// While a button is held, the view that was pressed keeps the mouse, as under X.
	if (what == B_MOUSE_DOWN && fMouseGrab == NULL)
		fMouseGrab = view;
	BView* grab = what == B_MOUSE_MOVED || what == B_MOUSE_UP ? fMouseGrab : NULL;
	if (what == B_MOUSE_UP && buttons == 0)
		fMouseGrab = NULL;

	if (what == B_MOUSE_DOWN && !fActive && !(fFlags & B_AVOID_FOCUS))
		Activate();

	BMessage message(what);
	message.AddInt64("when", when);
	if (what == B_MOUSE_MOVED && grab != NULL) {
		BPoint viewWhere = ViewAccess::ConvertFromWindow(grab, where);
		message.AddPoint("where", where);
		message.AddPoint("be:view_where", viewWhere);
		message.AddInt32("be:transit",
						 grab->Bounds().Contains(viewWhere) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW);
		fMouseView = view;
		view = grab;
	} else if (what == B_MOUSE_MOVED) {
		// Leaving one view for another tells both.
		if (fMouseView != NULL && fMouseView != view) {
			BMessage exited(B_MOUSE_MOVED);
			exited.AddInt64("when", when);
			exited.AddPoint("where", where);
			exited.AddPoint("be:view_where", ViewAccess::ConvertFromWindow(fMouseView, where));
			exited.AddInt32("be:transit", B_EXITED_VIEW);
			exited.AddInt32("buttons", buttons);
			exited.AddInt32("modifiers", modifiers);
			PostMessage(&exited, fMouseView);
		}
		message.AddPoint("where", where);
		message.AddPoint("be:view_where", ViewAccess::ConvertFromWindow(view, where));
		message.AddInt32("be:transit", fMouseView == view ? B_INSIDE_VIEW : B_ENTERED_VIEW);
		fMouseView = view;
	} else if (what == B_MOUSE_WHEEL_CHANGED) {
		message.AddFloat("be:wheel_delta_x", event.wheelX);
		message.AddFloat("be:wheel_delta_y", event.wheelY);
	} else {
		if (grab != NULL)
			view = grab;
		message.AddPoint("where", ViewAccess::ConvertFromWindow(view, where));
	}
	message.AddInt32("modifiers", modifiers);
	if (what != B_MOUSE_WHEEL_CHANGED)
		message.AddInt32("buttons", buttons);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", event.clicks);
	PostMessage(&message, view);
}

void
BWindow::_KeyEvent(const DisplayEvent& event, uint32 what)
{
	const char* bytes = event.bytes.c_str();
	if (bytes[0] == '\0')
		return;
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddInt32("key", event.key);
	message.AddInt32("modifiers", event.modifiers);
	for (const char* byte = bytes; *byte != '\0'; byte++)
		message.AddInt8("byte", int8(*byte));
	message.AddString("bytes", bytes);
	int32 rawChar = uint8(bytes[0]);
	if (rawChar >= 'A' && rawChar <= 'Z')
		rawChar += 'a' - 'A';
	message.AddInt32("raw_char", rawChar);
	if (fFocus != NULL)
		PostMessage(&message, fFocus);
	else
		PostMessage(&message, this);
}
