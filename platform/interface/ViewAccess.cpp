// The window's side of a view tree: attachment, the update pass, hit tests, inspection.
#include "interface/ViewPrivate.h"

#include <AppDefs.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cxxabi.h>
#include <stdlib.h>
#include <typeinfo>

#include "interface/ViewData.h"

namespace BPrivate {

namespace {

PixelRect
FramePixels(const BView* view)
{
	return PixelRect::From(ViewAccess::FrameInWindow(view));
}

} // namespace

PixelRect
VisibleRect(const BView* view)
{
	PixelRect rect = FramePixels(view);
	for (const BView* parent = view->Parent(); parent != NULL; parent = parent->Parent())
		rect = rect & FramePixels(parent);
	return rect;
}

PixelRegion
OwnRegion(const BView* view)
{
	PixelRegion region(VisibleRect(view));
	for (int32 i = 0; i < view->CountChildren(); i++) {
		const BView* child = view->ChildAt(i);
		if (!child->IsHidden(view))
			region.Exclude(FramePixels(child));
	}
	return region;
}

void
ViewAccess::Attach(BView* top, ViewHost* host)
{
	top->_Attach(host);
	top->Invalidate();
}

void
ViewAccess::Detach(BView* top)
{
	top->_Detach(true);
}

bool
ViewAccess::NeedsUpdate(const BView* top)
{
	return !top->fData->dirty.IsEmpty();
}

BRect
ViewAccess::DirtyBounds(const BView* top)
{
	if (top->fData->dirty.IsEmpty())
		return BRect();
	return top->fData->dirty.Bounds().ToRect();
}

namespace {

// Draws a view and its children within `region` (window pixels not yet claimed by a
// sibling added earlier): parent first, each clipped to what it shows.
void
DrawTree(BView* view, const PixelRegion& region, const RenderTarget& target)
{
	if (view->IsHidden(view->Parent()))
		return;
	// Only the parts within the frame are copied: a parent with many children hands each
	// of them a region of many pieces.
	PixelRegion viewRegion = region.Intersection(FramePixels(view));
	if (viewRegion.IsEmpty())
		return;

	PixelRegion own = viewRegion;
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		if (!child->IsHidden(view))
			own.Exclude(FramePixels(child));
	}
	if (!own.IsEmpty())
		ViewAccess::DrawOwn(view, own, target);

	PixelRegion remaining = viewRegion;
	// By index: a Draw may change the tree.
	for (int32 i = 0; i < view->CountChildren() && !remaining.IsEmpty(); i++) {
		BView* child = view->ChildAt(i);
		if (child->IsHidden(view))
			continue;
		DrawTree(child, remaining, target);
		remaining.Exclude(FramePixels(child));
	}
}

} // namespace

void
ViewAccess::DrawOwn(BView* view, const PixelRegion& region, const RenderTarget& target)
{
	ViewData& data = *view->fData;
	BPoint offset = view->_WindowOffset();
	if (data.viewColor != B_TRANSPARENT_COLOR) {
		Painter painter(target, region, offset, data.state);
		painter.Erase(data.viewColor);
	}
	if ((view->Flags() & B_WILL_DRAW) == 0)
		return;

	// Whatever Draw does to the state is undone after it.
	DrawState saved = data.state;
	std::vector<DrawState> savedStack = data.stateStack;
	data.updateTarget = &target;
	data.updateClip = &region;
	view->Draw(region.Bounds().ToRect().OffsetByCopy(-offset.x, -offset.y));
	data.updateTarget = NULL;
	data.updateClip = NULL;
	data.state = saved;
	data.stateStack = savedStack;
}

void
ViewAccess::Update(BView* top, const RenderTarget& target)
{
	PixelRegion dirty;
	std::swap(dirty, top->fData->dirty);
	PixelRect window{0, 0, target.width - 1, target.height - 1};
	dirty.IntersectWith(window);
	// What is drawn again records its strings again; a string that a smaller window no
	// longer shows is gone, also when nothing inside it is drawn again (a view removed
	// where the window has shrunk away).
	std::vector<TextRecord>& texts = top->fData->texts;
	texts.erase(std::remove_if(texts.begin(), texts.end(),
							   [&](const TextRecord& record) {
								   if ((record.box & window).IsEmpty())
									   return true;
								   for (const PixelRect& rect : dirty.Rects()) {
									   if (!(record.box & rect).IsEmpty())
										   return true;
								   }
								   return false;
							   }),
				texts.end());
	if (!dirty.IsEmpty())
		DrawTree(top, dirty, target);
}

void
ViewAccess::RenderAll(BView* top, const RenderTarget& target)
{
	top->fData->dirty.Include(PixelRect{0, 0, target.width - 1, target.height - 1});
	Update(top, target);
}

BView*
ViewAccess::ViewAt(BView* top, BPoint windowPoint)
{
	if (top->IsHidden() || !FrameInWindow(top).Contains(windowPoint))
		return NULL;
	BView* view = top;
	bool descended = true;
	while (descended) {
		descended = false;
		for (BView* child : view->fChildren) {
			if (child->fHideLevel == 0 && FrameInWindow(child).Contains(windowPoint)) {
				view = child;
				descended = true;
				break;
			}
		}
	}
	return view;
}

uint32
ViewAccess::BackgroundColor(const BView* top)
{
	rgb_color color = {255, 255, 255, 255};
	BRect window = FrameInWindow(top);
	for (const BView* view = top; view != NULL;) {
		if (view->fData->viewColor != B_TRANSPARENT_COLOR)
			color = view->fData->viewColor;
		const BView* covering = NULL;
		for (int32 i = 0; i < view->CountChildren() && covering == NULL; i++) {
			const BView* child = view->ChildAt(i);
			if (!child->IsHidden(view) && FrameInWindow(child).Contains(window))
				covering = child;
		}
		view = covering;
	}
	return 0xff000000 | (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

BPoint
ViewAccess::ConvertFromWindow(const BView* view, BPoint point)
{
	return point - view->_WindowOffset();
}

BRect
ViewAccess::FrameInWindow(const BView* view)
{
	BPoint offset = view->_WindowOffset();
	return view->Bounds().OffsetByCopy(offset.x, offset.y);
}

void
ViewAccess::FrameEvent(BView* view, BMessage* message)
{
	if (message->what == B_VIEW_RESIZED) {
		float width = view->Frame().Width(), height = view->Frame().Height();
		message->FindFloat("width", &width);
		message->FindFloat("height", &height);
		view->FrameResized(width, height);
	} else if (message->what == B_VIEW_MOVED) {
		BPoint where = view->Frame().LeftTop();
		message->FindPoint("where", &where);
		view->FrameMoved(where);
	}
}

std::string
ViewAccess::ClassName(const BView* view)
{
	const char* mangled = typeid(*view).name();
	int status = 0;
	char* demangled = abi::__cxa_demangle(mangled, NULL, NULL, &status);
	std::string name = status == 0 && demangled != NULL ? demangled : mangled;
	free(demangled);
	return name;
}

const char*
ViewAccess::Text(const BView* view)
{
	return view->InspectText();
}

const std::vector<TextRecord>&
ViewAccess::Texts(const BView* top)
{
	return top->fData->texts;
}

} // namespace BPrivate
