// BWindow: a looper that owns a view tree, a pixel buffer and its place on the display.
#include <Window.h>

#include <Application.h>
#include <Button.h>
#include <Message.h>
#include <Roster.h>
#include <View.h>

#include <math.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "app/WindowList.h"
#include "Inspector.h"
#include "interface/Display.h"
#include "interface/InspectProtocol.h"
#include "interface/ViewPrivate.h"
#include "interface/WindowShortcut.h"
#include "interface/WindowTraits.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;
using BPrivate::DisplayRect;
using BPrivate::ViewAccess;

namespace {

// One display event waits in the host's queue; see WindowHost::PostDisplayEvent.
const uint32 kDisplayEventMessage = 'bWde';
// The coalesced request to draw what is invalid.
const uint32 kUpdateMessage = '_UPD';
// The largest side of a window (in Width() terms), as the window systems under the layer
// take it; a window asked to be larger is made this large.
const float kMaxWindowSide = 16383;

DisplayRect
ToDisplay(BRect rect)
{
	return DisplayRect{int32(floorf(rect.left)), int32(floorf(rect.top)), int32(floorf(rect.right)),
					   int32(floorf(rect.bottom))};
}

// A window's side, rounded, within what the layer draws; NaN is no side at all.
float
WindowSide(float side)
{
	return side > 0 ? std::min(roundf(side), kMaxWindowSide) : 0;
}

BRect
Rounded(BRect rect)
{
	return BRect(roundf(rect.left), roundf(rect.top), roundf(rect.right), roundf(rect.bottom));
}

bool
BackgroundApp()
{
	if (be_app == NULL)
		return false;
	app_info info;
	return be_app->GetAppInfo(&info) == B_OK && (info.flags & B_BACKGROUND_APP) != 0;
}

} // namespace

namespace BPrivate {

// What the view tree asks of its window, and the buffer it draws into.
class WindowHost : public ViewHost
{
public:
	WindowHost(BWindow* window) : fWindow(window) {}

	BWindow* HostWindow() override { return fWindow; }
	BLooper* HostLooper() override { return fWindow; }
	void UpdateNeeded() override { fWindow->_UpdateNeeded(); }
	RenderTarget* DirectTarget() override { return &fTarget; }
	void DirectDrawn(BRect windowRect) override { fWindow->_ContentChanged(windowRect); }
	BPoint ScreenOrigin() override { return fWindow->fFrame.LeftTop(); }
	BView* FocusView() override { return fWindow->fFocus; }
	void SetFocusView(BView* view) override { fWindow->fFocus = view; }
	void ViewDetached(BView* view) override { fWindow->_ViewDetached(view); }
	void GetMouse(BPoint* where, uint32* buttons) override
	{
		if (where != NULL)
			*where = fWindow->fMouseWhere;
		if (buttons != NULL)
			*buttons = fWindow->fMouseButtons;
	}

	// Keeps what was drawn where it still fits; the rest shows `background` until it is
	// drawn. False, with the buffer as it was, when there is no memory for the new one.
	bool Resize(int32 width, int32 height, uint32 background)
	{
		try {
			_Resize(width, height, background);
			return true;
		} catch (const std::bad_alloc&) {
			return false;
		}
	}

	const RenderTarget& Target() const { return fTarget; }

	// Called by the display's thread, one call at a time (under the display's lock): the event
	// waits here and a message tells the window's thread to take it, so events keep their
	// order and travel as they are. The lock is not held while posting, which may wait for
	// room in the window's queue.
	void PostDisplayEvent(const DisplayEvent& event)
	{
		{
			std::lock_guard<std::mutex> lock(fEventLock);
			fEvents.push_back(event);
		}
		BMessage message(kDisplayEventMessage);
		if (fWindow->PostMessage(&message, fWindow) != B_OK) {
			// No message will come for it; callers are one at a time, so it is the last.
			std::lock_guard<std::mutex> lock(fEventLock);
			fEvents.pop_back();
		}
	}

	bool TakeDisplayEvent(DisplayEvent& event)
	{
		std::lock_guard<std::mutex> lock(fEventLock);
		if (fEvents.empty())
			return false;
		event = std::move(fEvents.front());
		fEvents.pop_front();
		return true;
	}

private:
	void _Resize(int32 width, int32 height, uint32 background)
	{
		if (width == fTarget.width && height == fTarget.height)
			return;
		if (width == fTarget.width) {
			// Rows stay where they are: the buffer only grows or shrinks at its end, and
			// keeps its room, so a window that grows a row at a time copies nothing.
			fPixels.resize(size_t(width) * height, background);
		} else {
			std::vector<uint32> pixels(size_t(width) * height, background);
			for (int32 y = 0; y < std::min(height, fTarget.height); y++) {
				std::copy(fPixels.begin() + size_t(y) * fTarget.width,
						  fPixels.begin() + size_t(y) * fTarget.width +
							  std::min(width, fTarget.width),
						  pixels.begin() + size_t(y) * width);
			}
			fPixels.swap(pixels);
		}
		fTarget.bits = (uint8*)fPixels.data();
		fTarget.width = width;
		fTarget.height = height;
		fTarget.bytesPerRow = width * 4;
	}

	BWindow* fWindow;
	std::mutex fEventLock;
	std::deque<DisplayEvent> fEvents;
	std::vector<uint32> fPixels;
	RenderTarget fTarget = {NULL, 0, 0, 0};
};

} // namespace BPrivate

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
	: BLooper(title), fTopView(NULL), fTitle(title), fType(type), fFlags(flags),
	  fWorkspaces(workspace), fFrame(Rounded(frame)), fShowLevel(1), fThreadStarted(false),
	  fActive(false), fUpdatePending(false), fUpdatesDisabled(0), fFocus(NULL), fMouseView(NULL),
	  fMouseGrab(NULL), fMouseButtons(0), fDefaultButton(NULL), fDisplayHandle(-1),
	  fHost(new BPrivate::WindowHost(this))
{
	Display& display = Display::Default();
	if (fWorkspaces == B_CURRENT_WORKSPACE)
		fWorkspaces = 1u << display.CurrentWorkspace();

	fFrame.right = fFrame.left + WindowSide(fFrame.Width());
	fFrame.bottom = fFrame.top + WindowSide(fFrame.Height());
	if (!fHost->Resize(Bounds().IntegerWidth() + 1, Bounds().IntegerHeight() + 1, 0xffffffff)) {
		fFrame.right = fFrame.left;
		fFrame.bottom = fFrame.top;
		fHost->Resize(1, 1, 0xffffffff);
	}
	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	ViewAccess::Attach(fTopView, fHost);

	// Called by the display's thread: only posts, so it never waits on this window.
	fDisplayHandle = display.AddWindow(
		fTitle.String(), ToDisplay(fFrame), _Traits(),
		[host = fHost](const DisplayEvent& event) { host->PostDisplayEvent(event); });
	BPrivate::RegisterWindow(this, this);
	BPrivate::InspectorAddWindow(fDisplayHandle, BMessenger(this));
}

BWindow::~BWindow()
{
	// First, so that no input is posted to a window on its way out.
	Display::Default().RemoveWindow(fDisplayHandle);
	BPrivate::InspectorRemoveWindow(fDisplayHandle);
	BPrivate::UnregisterWindow(this);
	ViewAccess::Detach(fTopView);
	delete fTopView;
	delete fHost;
}

void
BWindow::Quit()
{
	BLooper::Quit();
}

void
BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool
BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32
BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView*
BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView*
BWindow::FindView(const char* name) const
{
	return fTopView->FindView(name);
}

BView*
BWindow::FindView(BPoint point) const
{
	return ViewAccess::ViewAt(fTopView, point);
}

BView*
BWindow::CurrentFocus() const
{
	return fFocus;
}

void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
	case kDisplayEventMessage: {
		DisplayEvent event;
		if (fHost->TakeDisplayEvent(event))
			_HandleDisplayEvent(event);
		return;
	}
	case kUpdateMessage:
		fUpdatePending = false;
		_Update();
		return;
	case B_WINDOW_MOVED:
		if (handler == this) {
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK)
				FrameMoved(where);
			return;
		}
		break;
	case B_WINDOW_RESIZED:
		if (handler == this) {
			float width, height;
			if (message->FindFloat("width", &width) == B_OK &&
				message->FindFloat("height", &height) == B_OK)
				FrameResized(width, height);
			return;
		}
		break;
	case B_WORKSPACE_ACTIVATED:
		if (handler == this) {
			int32 workspace;
			bool active;
			if (message->FindInt32("workspace", &workspace) == B_OK &&
				message->FindBool("active", &active) == B_OK)
				WorkspaceActivated(workspace, active);
			return;
		}
		break;
	case B_WORKSPACES_CHANGED:
		if (handler == this) {
			uint32 oldWorkspaces, newWorkspaces;
			if (message->FindUInt32("old", &oldWorkspaces) == B_OK &&
				message->FindUInt32("new", &newWorkspaces) == B_OK)
				WorkspacesChanged(oldWorkspaces, newWorkspaces);
			return;
		}
		break;
	case B_VIEW_MOVED:
	case B_VIEW_RESIZED:
		if (BView* view = dynamic_cast<BView*>(handler)) {
			ViewAccess::FrameEvent(view, message);
			return;
		}
		break;
	case B_KEY_DOWN:
	case B_KEY_UP: {
		if (message->what == B_KEY_DOWN && _HandleShortcut(message))
			return;
		// Enter clicks the default button, whoever has the focus.
		const char* bytes;
		if (fDefaultButton != NULL && handler != fDefaultButton &&
			message->FindString("bytes", &bytes) == B_OK && bytes[0] == B_ENTER &&
			bytes[1] == '\0' && fDefaultButton->IsEnabled() && !fDefaultButton->IsHidden()) {
			BLooper::DispatchMessage(message, fDefaultButton);
			return;
		}
		break;
	}
	case BPrivate::kWindowTree:
		BPrivate::AnswerViewTree(fTopView, message);
		return;
	case BPrivate::kWindowView:
		BPrivate::AnswerViewLines(fTopView, message);
		return;
	case BPrivate::kWindowTexts:
		BPrivate::AnswerTexts(fTopView, message);
		return;
	case BPrivate::kWindowSync:
		_Update();
		BPrivate::AnswerSync(message);
		return;
	}
	BLooper::DispatchMessage(message, handler);
}

void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

bool
BWindow::QuitRequested()
{
	return true;
}

void
BWindow::FrameMoved(BPoint newPosition)
{
}

void
BWindow::FrameResized(float newWidth, float newHeight)
{
}

void
BWindow::WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces)
{
}

void
BWindow::WorkspaceActivated(int32 workspace, bool active)
{
}

void
BWindow::WindowActivated(bool active)
{
}

void
BWindow::Show()
{
	bool wasHidden = IsHidden();
	fShowLevel--;
	if (wasHidden && !IsHidden()) {
		// The first picture is ready before the window appears.
		_Update();
		Display::Default().SetBackground(fDisplayHandle, ViewAccess::BackgroundColor(fTopView));
		Display::Default().SetShown(fDisplayHandle, true);
	}
	if (!fThreadStarted) {
		fThreadStarted = true;
		Run();
	}
}

void
BWindow::Hide()
{
	fShowLevel++;
	if (fShowLevel == 1)
		Display::Default().SetShown(fDisplayHandle, false);
}

bool
BWindow::IsHidden() const
{
	return fShowLevel > 0;
}

void
BWindow::Activate(bool active)
{
	if (active && !IsHidden())
		Display::Default().Activate(fDisplayHandle);
}

bool
BWindow::IsActive() const
{
	return fActive;
}

void
BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void
BWindow::MoveTo(BPoint point)
{
	MoveTo(point.x, point.y);
}

void
BWindow::MoveTo(float x, float y)
{
	BRect frame = fFrame;
	frame.OffsetTo(roundf(x), roundf(y));
	_SetFrame(frame, false);
}

void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void
BWindow::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	frame.right = frame.left + WindowSide(width);
	frame.bottom = frame.top + WindowSide(height);
	_SetFrame(frame, false);
}

BRect
BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

BRect
BWindow::Frame() const
{
	return fFrame;
}

void
BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fFrame.LeftTop();
}

BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	return point + fFrame.LeftTop();
}

void
BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fFrame.LeftTop();
}

BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fFrame.LeftTop();
}

void
BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop());
}

BRect
BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

void
BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fFrame.LeftTop());
}

BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

const char*
BWindow::Title() const
{
	return fTitle.String();
}

void
BWindow::SetTitle(const char* title)
{
	fTitle = title;
	Display::Default().SetTitle(fDisplayHandle, fTitle.String());
}

status_t
BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	Display::Default().SetTraits(fDisplayHandle, _Traits());
	return B_OK;
}

uint32
BWindow::Workspaces() const
{
	return fWorkspaces;
}

void
BWindow::SetWorkspaces(uint32 workspaces)
{
	Display& display = Display::Default();
	if (workspaces == B_CURRENT_WORKSPACE)
		workspaces = 1u << display.CurrentWorkspace();
	if (workspaces == fWorkspaces)
		return;
	BMessage changed(B_WORKSPACES_CHANGED);
	changed.AddInt64("when", system_time());
	changed.AddUInt32("old", fWorkspaces);
	changed.AddUInt32("new", workspaces);
	fWorkspaces = workspaces;
	display.SetTraits(fDisplayHandle, _Traits());
	PostMessage(&changed, this);
}

void
BWindow::UpdateIfNeeded()
{
	if (IsLocked())
		_Update();
}

bool
BWindow::NeedsUpdate() const
{
	return ViewAccess::NeedsUpdate(fTopView);
}

void
BWindow::DisableUpdates()
{
	fUpdatesDisabled++;
}

void
BWindow::EnableUpdates()
{
	if (fUpdatesDisabled > 0 && --fUpdatesDisabled == 0 && NeedsUpdate())
		_UpdateNeeded();
}

void
BWindow::Flush() const
{
}

void
BWindow::Sync() const
{
}

void
BWindow::SetDefaultButton(BButton* button)
{
	if (button == fDefaultButton)
		return;
	BButton* old = fDefaultButton;
	fDefaultButton = button;
	if (old != NULL)
		old->MakeDefault(false);
	if (button != NULL)
		button->MakeDefault(true);
}

BButton*
BWindow::DefaultButton() const
{
	return fDefaultButton;
}

BPrivate::DisplayTraits
BWindow::_Traits() const
{
	return BPrivate::WindowTraits(fType, fFlags, fWorkspaces, BackgroundApp());
}

void
BWindow::_UpdateNeeded()
{
	if (fUpdatePending || fUpdatesDisabled > 0)
		return;
	fUpdatePending = true;
	BMessage update(kUpdateMessage);
	PostMessage(&update, this);
}

void
BWindow::_Update()
{
	if (fUpdatesDisabled > 0 || !ViewAccess::NeedsUpdate(fTopView))
		return;
	BRect dirty = ViewAccess::DirtyBounds(fTopView);
	ViewAccess::Update(fTopView, fHost->Target());
	_ContentChanged(dirty);
}

void
BWindow::_ContentChanged(BRect windowRect)
{
	const BPrivate::RenderTarget& target = fHost->Target();
	Display::Default().ContentChanged(fDisplayHandle, (const uint32*)target.bits, target.width,
									  target.height, target.bytesPerRow, ToDisplay(windowRect));
}

void
BWindow::_ViewDetached(BView* view)
{
	if (fFocus == view)
		fFocus = NULL;
	if (fMouseView == view)
		fMouseView = NULL;
	if (fMouseGrab == view)
		fMouseGrab = NULL;
	if ((BView*)fDefaultButton == view)
		fDefaultButton = NULL;
}

void
BWindow::_SetFrame(BRect frame, bool fromDisplay)
{
	BRect old = fFrame;
	bool sizeChanged = frame.Width() != old.Width() || frame.Height() != old.Height();
	uint32 background = sizeChanged ? ViewAccess::BackgroundColor(fTopView) : 0;
	bool refused = sizeChanged &&
				   !fHost->Resize(frame.IntegerWidth() + 1, frame.IntegerHeight() + 1, background);
	if (refused) {
		// No memory for a buffer of that size: the window keeps the size it has.
		frame.right = frame.left + old.Width();
		frame.bottom = frame.top + old.Height();
		sizeChanged = false;
	}
	if (frame == old)
		return;
	fFrame = frame;
	if (!fromDisplay || refused)
		Display::Default().SetFrame(fDisplayHandle, ToDisplay(frame));
	if (frame.LeftTop() != old.LeftTop()) {
		BMessage moved(B_WINDOW_MOVED);
		moved.AddInt64("when", system_time());
		moved.AddPoint("where", frame.LeftTop());
		PostMessage(&moved, this);
	}
	if (sizeChanged) {
		Display::Default().SetBackground(fDisplayHandle, background);
		_ResizeTopView();
		BMessage resized(B_WINDOW_RESIZED);
		resized.AddInt64("when", system_time());
		resized.AddFloat("width", frame.Width());
		resized.AddFloat("height", frame.Height());
		PostMessage(&resized, this);
	}
}

void
BWindow::_ResizeTopView()
{
	BRect bounds = Bounds();
	fTopView->ResizeTo(bounds.Width(), bounds.Height());
	// The display learns the new size now, with what the buffer kept and the background
	// where it grew; the exposed part follows with the update.
	_ContentChanged(BRect());
}

void
BWindow::_Activated(bool active)
{
	if (active == fActive)
		return;
	fActive = active;
	WindowActivated(active);
	std::vector<BView*> views(1, fTopView);
	while (!views.empty()) {
		BView* view = views.back();
		views.pop_back();
		if (view != fTopView)
			view->WindowActivated(active);
		for (int32 i = view->CountChildren() - 1; i >= 0; i--)
			views.push_back(view->ChildAt(i));
	}
}
