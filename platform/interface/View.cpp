// BView: the tree, frame and bounds, resizing modes, hooks and event dispatch.
#include <View.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <algorithm>
#include <math.h>
#include <string.h>

#include "interface/ViewData.h"
#include "interface/ViewPrivate.h"

using BPrivate::PixelRect;
using BPrivate::PixelRegion;
using BPrivate::ViewAccess;

namespace BPrivate {

// Keeps a tree of views, each placed by a frame in its parent's coordinates and a scroll origin of
// its own. Attaching to a host travels down the tree, registers the views with the host's looper
// and runs the hooks; detaching undoes it. Messages reach MessageReceived, which unpacks them for
// the mouse, key and pulse hooks. Frame changes all pass through _SetFrame, which invalidates,
// resizes the children and posts frame events. Coordinate conversion adds up frames and origins
// along the parent chain.
ViewData::ViewData()
	: state{make_color(0, 0, 0),
			make_color(255, 255, 255),
			B_OP_COPY,
			B_PIXEL_ALPHA,
			B_ALPHA_OVERLAY,
			BPoint(0, 0),
			1,
			*be_plain_font},
	  viewColor(make_color(255, 255, 255)), updateTarget(NULL), updateClip(NULL)
{
}

} // namespace BPrivate

namespace {

// The new position of one edge when the parent grows by delta: the edge follows the far
// side, the centre (half, integer division) or stays.
float
FollowEdge(float edge, uint32 rule, uint32 farSide, float delta)
{
	if (rule == farSide)
		return edge + delta;
	// Whole pixels, rounded towards zero: a delta of 5 moves the edge by 2, and -5 by -2.
	if (rule == _VIEW_CENTER_)
		return edge + truncf(delta / 2);
	return edge;
}

} // namespace

// The resizing mode uses the low 16 bits and the flags the high 16, so the masks keep bits of one
// from getting into the other.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fParent(NULL), fFrame(frame), fOrigin(0, 0),
	  fResizingMode(resizingMode & 0xffff), fFlags(flags & 0xffff0000), fHideLevel(0),
	  fWindow(NULL), fHost(NULL), fData(new BPrivate::ViewData)
{
}

BView::~BView()
{
	// Leaves the parent's list first, so that no pointer to the dead view stays there. This view's
	// own hooks now resolve to BView's empty ones, as the derived part is already destroyed.
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fHost != NULL)
		_Detach(false);
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		// A view owns its children. Removing before deleting shortens the list and clears the
		// child's parent, so its destructor does not come back here.
		RemoveChild(child);
		delete child;
	}
}

void
BView::AttachedToWindow()
{
}

void
BView::AllAttached()
{
}

void
BView::DetachedFromWindow()
{
}

void
BView::AllDetached()
{
}

void
BView::Draw(BRect updateRect)
{
}

void
BView::MouseDown(BPoint where)
{
}

void
BView::MouseUp(BPoint where)
{
}

void
BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
}

void
BView::KeyDown(const char* bytes, int32 numBytes)
{
}

void
BView::KeyUp(const char* bytes, int32 numBytes)
{
}

void
BView::Pulse()
{
}

void
BView::WindowActivated(bool active)
{
}

void
BView::FrameMoved(BPoint newPosition)
{
}

void
BView::FrameResized(float newWidth, float newHeight)
{
}

const char*
BView::InspectText() const
{
	return NULL;
}

status_t
BView::InspectLines(const char* topic, const BMessage* request, BMessage* reply) const
{
	return B_BAD_TYPE;
}

void
BView::MessageReceived(BMessage* message)
{
	BPoint where;
	switch (message->what) {
	case B_MOUSE_DOWN:
		message->FindPoint("where", &where);
		MouseDown(where);
		break;
	case B_MOUSE_UP:
		message->FindPoint("where", &where);
		MouseUp(where);
		break;
	case B_MOUSE_MOVED: {
		// A point already in view coordinates is preferred; otherwise the window point is
		// converted.
		if (message->FindPoint("be:view_where", &where) != B_OK &&
			message->FindPoint("where", &where) == B_OK)
			where = ViewAccess::ConvertFromWindow(this, where);
		int32 transit = B_INSIDE_VIEW;
		message->FindInt32("be:transit", &transit);
		BMessage dragMessage;
		bool dragging = message->FindMessage("be:drag_message", &dragMessage) == B_OK;
		// NULL tells the hook that nothing is being dragged.
		MouseMoved(where, transit, dragging ? &dragMessage : NULL);
		break;
	}
	case B_KEY_DOWN:
	case B_KEY_UP: {
		const char* bytes = NULL;
		// The second byte stays zero and ends the string when the message has just the single byte
		// value.
		char byte[2] = {0, 0};
		if (message->FindString("bytes", &bytes) != B_OK) {
			int8 value = 0;
			message->FindInt8("byte", &value);
			byte[0] = (char)value;
			bytes = byte;
		}
		if (message->what == B_KEY_DOWN)
			KeyDown(bytes, (int32)strlen(bytes));
		else
			KeyUp(bytes, (int32)strlen(bytes));
		break;
	}
	case B_PULSE:
		Pulse();
		break;
	default:
		BHandler::MessageReceived(message);
		break;
	}
}

void
BView::MakeFocus(bool focus)
{
	if (fHost == NULL)
		return;
	if (focus)
		fHost->SetFocusView(this);
	else if (IsFocus())
		fHost->SetFocusView(NULL);
}

bool
BView::IsFocus() const
{
	return fHost != NULL && fHost->FocusView() == this;
}

void
BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}

void
BView::ResizeToPreferred()
{
	float width, height;
	// Both variables start unset, so an override has to write both.
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

// #pragma mark - the tree

void
BView::AddChild(BView* child, BView* before)
{
	// A child must leave its old parent before it can be added here; otherwise the call does
	// nothing.
	if (child == NULL || child->fParent != NULL || child == this)
		return;
	// NULL, or a view that is no child of this one, is not found and yields the end, so the child
	// is appended.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	// Set before attaching, as _Attach and the hooks look up the parent.
	child->fParent = this;
	if (fHost != NULL)
		child->_Attach(fHost);
	child->Invalidate();
}

bool
BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	// Marks the child's area while it is still in the tree; a hidden child has nothing to uncover.
	if (!child->IsHidden())
		child->_InvalidateInParent(child->fFrame);
	// Detaches before the parent link is cut, so the hooks can still reach the parent.
	if (child->fHost != NULL)
		child->_Detach(true);
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = NULL;
	// The child is not deleted; from here on it belongs to the caller.
	return true;
}

bool
BView::RemoveSelf()
{
	return fParent != NULL && fParent->RemoveChild(this);
}

BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= (int32)fChildren.size())
		return NULL;
	return fChildren[index];
}

BView*
BView::NextSibling() const
{
	if (fParent == NULL)
		return NULL;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto position = std::find(siblings.begin(), siblings.end(), this);
	return position + 1 < siblings.end() ? *(position + 1) : NULL;
}

BView*
BView::PreviousSibling() const
{
	if (fParent == NULL)
		return NULL;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto position = std::find(siblings.begin(), siblings.end(), this);
	return position > siblings.begin() ? *(position - 1) : NULL;
}

BView*
BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	// Tests the view itself, then its children depth first; the first match wins.
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

BView*
BView::_Root()
{
	BView* view = this;
	while (view->fParent != NULL)
		view = view->fParent;
	return view;
}

void
BView::_Attach(BPrivate::ViewHost* host)
{
	// A child added inside AttachedToWindow is attached at once by AddChild, then met again by the
	// loop below; this stops its hooks from running twice.
	if (fHost == host)
		return;
	fHost = host;
	fWindow = host->HostWindow();
	if (BLooper* looper = host->HostLooper()) {
		looper->AddHandler(this);
		// Messages a view does not handle climb to its parent, and from the root to the looper.
		SetNextHandler(fParent != NULL ? (BHandler*)fParent : (BHandler*)looper);
	}
	AttachedToWindow();
	// By index: AttachedToWindow of a child may add more children, attached as they come.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Attach(host);
	// Runs once the whole subtree is attached, whereas AttachedToWindow runs before the children's
	// turn.
	AllAttached();
}

// Without hooks when the view is being destroyed and its class is already gone.
void
BView::_Detach(bool runHooks)
{
	if (fHost == NULL)
		return;
	// The hooks run while the host, the window and the looper's handler entry still exist.
	if (runHooks)
		DetachedFromWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->_Detach(runHooks);
	if (runHooks)
		AllDetached();
	fHost->ViewDetached(this);
	if (BLooper* looper = fHost->HostLooper())
		looper->RemoveHandler(this);
	fHost = NULL;
	fWindow = NULL;
}

// #pragma mark - flags and visibility

void
BView::SetFlags(uint32 flags)
{
	fFlags = flags & 0xffff0000;
}

void
BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode & 0xffff;
}

void
BView::Show()
{
	// Calls nest: two Hides need two Shows. A surplus Show is ignored, so a later Hide still
	// works.
	if (fHideLevel == 0)
		return;
	fHideLevel--;
	if (fHideLevel == 0)
		Invalidate();
}

void
BView::Hide()
{
	// Tested before the level rises, since afterwards the view would count as hidden. Under a
	// hidden ancestor there is nothing to uncover.
	if (fHideLevel == 0 && !IsHidden())
		_InvalidateInParent(fFrame);
	fHideLevel++;
	if (IsFocus())
		MakeFocus(false);
}

bool
BView::IsHidden() const
{
	// A hidden ancestor hides the view too.
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
	}
	return false;
}

bool
BView::IsHidden(const BView* lookingFrom) const
{
	// Stops short of lookingFrom, whose own hide level and those above it do not count.
	for (const BView* view = this; view != NULL && view != lookingFrom; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
	}
	return false;
}

// #pragma mark - frame, bounds, scrolling

BRect
BView::Bounds() const
{
	// Size comes from the frame, the corner from scrolling: frame (10, 20, 110, 70) scrolled to
	// (0, 30) gives (0, 30, 100, 80).
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

void
BView::MoveBy(float dx, float dy)
{
	_SetFrame(fFrame.OffsetByCopy(dx, dy));
}

void
BView::MoveTo(BPoint where)
{
	_SetFrame(fFrame.OffsetToCopy(where.x, where.y));
}

void
BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void
BView::ResizeBy(float dx, float dy)
{
	_SetFrame(BRect(fFrame.left, fFrame.top, fFrame.right + dx, fFrame.bottom + dy));
}

void
BView::ResizeTo(float width, float height)
{
	_SetFrame(BRect(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height));
}

void
BView::_SetFrame(BRect frame)
{
	BRect old = fFrame;
	if (frame == old)
		return;
	bool moved = frame.LeftTop() != old.LeftTop();
	float dx = frame.Width() - old.Width();
	float dy = frame.Height() - old.Height();
	bool resized = dx != 0 || dy != 0;
	// Stored before the children are resized and the events are posted, so that they find the new
	// frame.
	fFrame = frame;

	if (!IsHidden()) {
		if (moved || (fFlags & B_FULL_UPDATE_ON_RESIZE) != 0) {
			// A move changes what shows in both places, so the old and the new area are redrawn.
			_InvalidateInParent(old);
			_InvalidateInParent(frame);
		} else {
			// Only what the resize uncovered, in the view and in its parent.
			PixelRect oldPixels = PixelRect::From(old);
			PixelRect newPixels = PixelRect::From(frame);
			PixelRegion exposed(newPixels);
			// New without old, joined below by old without new: widening from 100 to 120 redraws a
			// strip at the right, narrowing one that the parent must fill.
			exposed.Exclude(oldPixels);
			PixelRegion uncovered(oldPixels);
			uncovered.Exclude(newPixels);
			exposed.Include(uncovered);
			for (const PixelRect& rect : exposed.Rects())
				_InvalidateInParent(rect.ToRect());
		}
	}
	if (resized) {
		// Outside the visibility test, so children of a hidden view keep their layout as well.
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->_ParentResized(dx, dy);
	}

	if ((fFlags & B_FRAME_EVENTS) == 0 || fHost == NULL || fHost->HostLooper() == NULL)
		return;
	// Frame events are posted to the looper, so they are handled from its queue and not as direct
	// hook calls here.
	if (moved) {
		BMessage message(B_VIEW_MOVED);
		message.AddInt64("when", system_time());
		message.AddPoint("where", frame.LeftTop());
		fHost->HostLooper()->PostMessage(&message, this);
	}
	if (resized) {
		BMessage message(B_VIEW_RESIZED);
		message.AddInt64("when", system_time());
		message.AddFloat("width", frame.Width());
		message.AddFloat("height", frame.Height());
		message.AddPoint("where", frame.LeftTop());
		fHost->HostLooper()->PostMessage(&message, this);
	}
}

void
BView::_ParentResized(float dx, float dy)
{
	uint32 mode = fResizingMode;
	BRect frame = fFrame;
	// The mode holds four bits per edge: top, left, bottom, right from high to low. With left
	// fixed and right following, a parent 20 wider turns 10 to 90 into 10 to 110.
	frame.top = FollowEdge(frame.top, (mode >> 12) & 0xf, _VIEW_BOTTOM_, dy);
	frame.left = FollowEdge(frame.left, (mode >> 8) & 0xf, _VIEW_RIGHT_, dx);
	frame.bottom = FollowEdge(frame.bottom, (mode >> 4) & 0xf, _VIEW_BOTTOM_, dy);
	frame.right = FollowEdge(frame.right, mode & 0xf, _VIEW_RIGHT_, dx);
	// Goes through _SetFrame again, which carries the change on to the grandchildren.
	_SetFrame(frame);
}

void
BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}

void
BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

void
BView::ScrollTo(BPoint where)
{
	if (where == fOrigin)
		return;
	// Frames stay as they are; children shift on screen because _WindowOffset subtracts this
	// origin.
	fOrigin = where;
	Invalidate();
}

// #pragma mark - coordinates

BPoint
BView::_WindowOffset() const
{
	BPoint offset(0, 0);
	// Adds frame corner minus scroll origin up to the root: a view at (10, 10) in a root at (0, 0)
	// scrolled to (0, 30) gives (10, -20).
	for (const BView* view = this; view != NULL; view = view->fParent)
		offset += view->fFrame.LeftTop() - view->fOrigin;
	return offset;
}

void
BView::ConvertToParent(BPoint* point) const
{
	*point = ConvertToParent(*point);
}

BPoint
BView::ConvertToParent(BPoint point) const
{
	// Takes off the scrolling, then adds the frame's corner: with origin (0, 30) and corner (10,
	// 20), (5, 35) becomes (15, 25).
	return point - fOrigin + fFrame.LeftTop();
}

void
BView::ConvertFromParent(BPoint* point) const
{
	*point = ConvertFromParent(*point);
}

BPoint
BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop() + fOrigin;
}

void
BView::ConvertToParent(BRect* rect) const
{
	*rect = ConvertToParent(*rect);
}

BRect
BView::ConvertToParent(BRect rect) const
{
	BPoint delta = fFrame.LeftTop() - fOrigin;
	return rect.OffsetByCopy(delta.x, delta.y);
}

void
BView::ConvertFromParent(BRect* rect) const
{
	*rect = ConvertFromParent(*rect);
}

BRect
BView::ConvertFromParent(BRect rect) const
{
	BPoint delta = fOrigin - fFrame.LeftTop();
	return rect.OffsetByCopy(delta.x, delta.y);
}

void
BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint
BView::ConvertToScreen(BPoint point) const
{
	BPoint screen = point + _WindowOffset();
	// Without a host the result stops at the root view's outer coordinates.
	if (fHost != NULL)
		screen += fHost->ScreenOrigin();
	return screen;
}

void
BView::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BPoint
BView::ConvertFromScreen(BPoint point) const
{
	BPoint local = point - _WindowOffset();
	if (fHost != NULL)
		local -= fHost->ScreenOrigin();
	return local;
}

void
BView::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect
BView::ConvertToScreen(BRect rect) const
{
	// Conversion is a pure shift, so mapping (0, 0) gives the offset for the whole rectangle.
	BPoint delta = ConvertToScreen(BPoint(0, 0));
	return rect.OffsetByCopy(delta.x, delta.y);
}

void
BView::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

BRect
BView::ConvertFromScreen(BRect rect) const
{
	BPoint delta = ConvertFromScreen(BPoint(0, 0));
	return rect.OffsetByCopy(delta.x, delta.y);
}

void
BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	// These defaults, the origin and no buttons, are what a view without a host reports.
	BPoint where(0, 0);
	uint32 held = 0;
	if (fHost != NULL)
		fHost->GetMouse(&where, &held);
	if (location != NULL)
		*location = ViewAccess::ConvertFromWindow(this, where);
	if (buttons != NULL)
		*buttons = held;
}
