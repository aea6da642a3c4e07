// A window: a looper with a tree of views, shown on the screen by the display back end.
#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>
#include <String.h>

#include <memory>
#include <vector>

class BButton;
class BMessage;
class BView;

namespace BPrivate {
class WindowHost;
struct DisplayEvent;
struct DisplayTraits;
} // namespace BPrivate

enum window_type {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
};

enum {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_AVOID_FRONT = 0x00000080,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_AVOID_FOCUS = 0x00002000,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

class BWindow : public BLooper
{
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
			uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	// Deletes the window and its views; from another thread it waits until the window is gone.
	virtual void Quit();
	void Close() { Quit(); }

	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	virtual void WorkspaceActivated(int32 workspace, bool active);
	virtual void WindowActivated(bool active);

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;

	void Activate(bool active = true);
	bool IsActive() const;

	void MoveBy(float dx, float dy);
	void MoveTo(BPoint point);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);

	BRect Bounds() const;
	BRect Frame() const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	const char* Title() const;
	void SetTitle(const char* title);
	window_type Type() const { return fType; }
	uint32 Flags() const { return fFlags; }
	status_t SetFlags(uint32 flags);

	uint32 Workspaces() const;
	void SetWorkspaces(uint32 workspaces);

	// Draws every pending invalid area now, in the calling thread (the window must be locked).
	void UpdateIfNeeded();
	bool NeedsUpdate() const;
	void DisableUpdates();
	void EnableUpdates();
	void Flush() const;
	void Sync() const;

	// Command+key (or, as Linux users expect, Control+key) sends the message to the target,
	// the window when none is given; modifiers may add B_SHIFT_KEY. The window takes the
	// message. Command+X, C, V and A send B_CUT, B_COPY, B_PASTE and B_SELECT_ALL to the
	// focus view unless a shortcut of the window takes them.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target = NULL);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers);

	// The button that Enter clicks.
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;

private:
	friend class BPrivate::WindowHost;

	void _UpdateNeeded();
	void _Update();
	void _ContentChanged(BRect windowRect);
	void _ViewDetached(BView* view);
	// WindowInput.cpp: a display event turned into the platform's messages.
	void _HandleDisplayEvent(const BPrivate::DisplayEvent& event);
	void _MouseEvent(const BPrivate::DisplayEvent& event, uint32 what);
	void _KeyEvent(const BPrivate::DisplayEvent& event, uint32 what);
	// WindowShortcuts.cpp: a key-down that a shortcut takes, sent on; false for others.
	bool _HandleShortcut(BMessage* keyDown);
	void _SetFrame(BRect frame, bool fromDisplay);
	void _ResizeTopView();
	void _Activated(bool active);
	BPrivate::DisplayTraits _Traits() const;

	BView* fTopView;
	BString fTitle;
	window_type fType;
	uint32 fFlags;
	uint32 fWorkspaces;
	BRect fFrame;
	int32 fShowLevel;
	bool fThreadStarted;
	bool fActive;
	bool fUpdatePending;
	int32 fUpdatesDisabled;
	BView* fFocus;
	BView* fMouseView;
	BView* fMouseGrab;
	BPoint fMouseWhere;
	uint32 fMouseButtons;
	BButton* fDefaultButton;
	struct Shortcut;
	std::vector<std::unique_ptr<Shortcut>> fShortcuts;
	int32 fDisplayHandle;
	BPrivate::WindowHost* fHost;
};

#endif // _WINDOW_H
