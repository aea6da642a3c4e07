// What a window needs of its view tree: BWindow owns the top view, the pixel buffer and the
// update cycle; the tree draws into the buffer and asks the window for the rest through
// ViewHost. A tree without a host draws only when rendered explicitly (tests, screenshots).
#ifndef _VIEW_PRIVATE_H
#define _VIEW_PRIVATE_H

#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

class BLooper;
class BMessage;
class BView;
class BWindow;

namespace BPrivate {

class PixelRegion;
struct TextRecord;

// A 32-bit buffer, bytes B, G, R, A per pixel; (0, 0) is the window's top-left pixel.
struct RenderTarget
{
	uint8* bits;
	int32 width;
	int32 height;
	int32 bytesPerRow;
};

// Implemented by the window a tree is attached to. Called with the window locked, from
// whichever thread holds the lock.
class ViewHost
{
public:
	virtual ~ViewHost() {}

	virtual BWindow* HostWindow() = 0;
	// The looper the views are added to as handlers; frame events are posted to it.
	virtual BLooper* HostLooper() = 0;
	// Something became dirty; the window should run an update soon.
	virtual void UpdateNeeded() = 0;
	// Where drawing outside Draw goes at once (NULL: nowhere), and the area it touched.
	virtual RenderTarget* DirectTarget() = 0;
	virtual void DirectDrawn(BRect windowRect) = 0;
	// The window's content origin on screen.
	virtual BPoint ScreenOrigin() = 0;
	virtual BView* FocusView() = 0;
	// NULL takes the focus away.
	virtual void SetFocusView(BView* view) = 0;
	// A view is leaving the window: forget it (focus, mouse target).
	virtual void ViewDetached(BView* view) = 0;
	// The pointer in window coordinates and the buttons held.
	virtual void GetMouse(BPoint* windowWhere, uint32* buttons) = 0;
};

// BWindow's (and the inspector's) access to a tree. `top` is a view without a parent.
class ViewAccess
{
public:
	// Adds the views to the host's looper and runs AttachedToWindow (parent first) and
	// AllAttached (after the view's children); Detach runs DetachedFromWindow/AllDetached.
	static void Attach(BView* top, ViewHost* host);
	static void Detach(BView* top);

	// The dirty area in window coordinates; invalid when nothing needs drawing.
	static bool NeedsUpdate(const BView* top);
	static BRect DirtyBounds(const BView* top);
	// Draws the dirty area (erase, Draw, parent before children, clipped) and clears it.
	static void Update(BView* top, const RenderTarget& target);
	// Marks the whole tree dirty and updates it.
	static void RenderAll(BView* top, const RenderTarget& target);

	// What a window shows where it was not drawn yet (a part it just grew by), as 0xAARRGGBB:
	// the view colour of the deepest view that covers the whole window and has one.
	static uint32 BackgroundColor(const BView* top);

	// The deepest shown view under a window point, the first-added sibling winning; NULL
	// when the point is outside the top view.
	static BView* ViewAt(BView* top, BPoint windowPoint);
	static BPoint ConvertFromWindow(const BView* view, BPoint point);
	static BRect FrameInWindow(const BView* view);

	// B_VIEW_RESIZED and B_VIEW_MOVED, posted to the host's looper for a view with
	// B_FRAME_EVENTS: the window's DispatchMessage hands them here, which calls
	// FrameResized / FrameMoved.
	static void FrameEvent(BView* view, BMessage* message);

	// For the tree dump: the class name (the most derived C++ class) and the text shown.
	static std::string ClassName(const BView* view);
	static const char* Text(const BView* view);

	// The strings the tree's pixels show (see TextRecord).
	static const std::vector<TextRecord>& Texts(const BView* top);

	// The layer's own: erase and Draw one view within window pixels.
	static void DrawOwn(BView* view, const PixelRegion& region, const RenderTarget& target);
};

} // namespace BPrivate

#endif // _VIEW_PRIVATE_H
