// BView: the drawing state, invalidation and the drawing calls.
#include <View.h>

#include <Bitmap.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include "interface/Painter.h"
#include "interface/ViewData.h"
#include "interface/ViewPrivate.h"

using BPrivate::Painter;
using BPrivate::PixelRect;
using BPrivate::PixelRegion;

// The drawing calls of a view all end here: `paint` runs on a Painter set up with the view's
// state, its offset in the window and a clip, and the window pixels it touched are returned. The
// caller gets an empty rect when there is nowhere to draw, so it can tell drawn from not drawn.
template <typename Paint>
PixelRect
BView::_Paint(const Paint& paint)
{
	BPrivate::ViewData& data = *fData;
	// DrawOwn sets the target and the clip on this one view for the length of its Draw. Nothing is
	// reported to the host on this path, because the window passes on the bounds of the whole
	// dirty region once the update is done.
	if (data.updateTarget != NULL) {
		Painter painter(*data.updateTarget, *data.updateClip, _WindowOffset(), data.state);
		paint(painter);
		return painter.Touched();
	}
	// Sides are inclusive, so a right edge of -1 beside a left edge of 0 makes the rect empty.
	PixelRect nothing{0, 0, -1, -1};
	// Outside Draw the platform draws on screen at once: here into the window's buffer.
	if (fHost == NULL || IsHidden())
		return nothing;
	BPrivate::RenderTarget* target = fHost->DirectTarget();
	if (target == NULL)
		return nothing;
	// Outside an update no clip is handed down, so it is worked out here: what the ancestors leave
	// visible, less the frames of children that are not hidden.
	PixelRegion clip = BPrivate::OwnRegion(this);
	Painter painter(*target, clip, _WindowOffset(), data.state);
	paint(painter);
	if (!painter.Touched().IsEmpty())
		fHost->DirectDrawn(painter.Touched().ToRect());
	return painter.Touched();
}

// #pragma mark - invalidation

void
BView::Invalidate(BRect invalRect)
{
	if (IsHidden() || !invalRect.IsValid())
		return;
	BPoint offset = _WindowOffset();
	// Clipping to the visible part keeps hidden pixels out of the update. With the view's origin
	// at (10, 20) in the window, (0, 0, 5, 5) becomes (10, 20, 15, 25), and a parent ending at x =
	// 12 cuts that to (10, 20, 12, 25).
	PixelRect pixels =
		PixelRect::From(invalRect.OffsetByCopy(offset.x, offset.y)) & BPrivate::VisibleRect(this);
	if (!pixels.IsEmpty())
		_InvalidateInWindow(pixels.ToRect());
}

void
BView::Invalidate()
{
	Invalidate(Bounds());
}

// Takes a rect in the parent's coordinates, so the area may lie outside this view's own frame; the
// parent's Invalidate does the clipping. A view without a parent treats the rect as window
// coordinates.
void
BView::_InvalidateInParent(BRect parentRect)
{
	if (fParent != NULL)
		fParent->Invalidate(parentRect);
	else
		_InvalidateInWindow(parentRect);
}

// Marks window pixels dirty in the tree's root and tells the window.
void
BView::_InvalidateInWindow(BRect windowRect)
{
	PixelRect pixels = PixelRect::From(windowRect);
	if (pixels.IsEmpty())
		return;
	BView* root = _Root();
	// Included before the host is told, since the window's update pass looks only at the root's
	// region. A tree without a host still gathers its dirty pixels.
	root->fData->dirty.Include(pixels);
	if (root->fHost != NULL)
		root->fHost->UpdateNeeded();
}

// #pragma mark - the drawing state

void
BView::SetHighColor(rgb_color color)
{
	fData->state.high = color;
}

void
BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color
BView::HighColor() const
{
	return fData->state.high;
}

void
BView::SetLowColor(rgb_color color)
{
	fData->state.low = color;
}

void
BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color
BView::LowColor() const
{
	return fData->state.low;
}

void
BView::SetViewColor(rgb_color color)
{
	// Kept outside the drawing state, so PopState and the restore after Draw leave it alone.
	// Nothing is invalidated here: the colour shows when DrawOwn next erases the view.
	fData->viewColor = color;
}

void
BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color
BView::ViewColor() const
{
	return fData->viewColor;
}

void
BView::SetDrawingMode(drawing_mode mode)
{
	fData->state.mode = mode;
}

drawing_mode
BView::DrawingMode() const
{
	return fData->state.mode;
}

void
BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fData->state.sourceAlpha = srcAlpha;
	fData->state.alphaFunction = alphaFunc;
}

void
BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != NULL)
		*srcAlpha = fData->state.sourceAlpha;
	if (alphaFunc != NULL)
		*alphaFunc = fData->state.alphaFunction;
}

void
BView::SetPenSize(float size)
{
	fData->state.penSize = size;
}

float
BView::PenSize() const
{
	return fData->state.penSize;
}

void
BView::MovePenTo(BPoint point)
{
	fData->state.pen = point;
}

void
BView::MovePenTo(float x, float y)
{
	MovePenTo(BPoint(x, y));
}

void
BView::MovePenBy(float x, float y)
{
	fData->state.pen += BPoint(x, y);
}

BPoint
BView::PenLocation() const
{
	return fData->state.pen;
}

void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	BFont& current = fData->state.font;
	// The full mask copies the whole font; a partial one changes just the attributes it names and
	// keeps the rest of the current font.
	if (mask == B_FONT_ALL) {
		current = *font;
		return;
	}
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		current.SetFamilyAndStyle(family, style);
	}
	if ((mask & B_FONT_SIZE) != 0)
		current.SetSize(font->Size());
	if ((mask & B_FONT_SHEAR) != 0)
		current.SetShear(font->Shear());
	if ((mask & B_FONT_ROTATION) != 0)
		current.SetRotation(font->Rotation());
	if ((mask & B_FONT_SPACING) != 0)
		current.SetSpacing(font->Spacing());
	if ((mask & B_FONT_ENCODING) != 0)
		current.SetEncoding(font->Encoding());
	if ((mask & B_FONT_FACE) != 0)
		current.SetFace(font->Face());
	if ((mask & B_FONT_FLAGS) != 0)
		current.SetFlags(font->Flags());
	if ((mask & B_FONT_FALSE_BOLD_WIDTH) != 0)
		current.SetFalseBoldWidth(font->FalseBoldWidth());
}

void
BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fData->state.font;
}

void
BView::SetFontSize(float size)
{
	fData->state.font.SetSize(size);
}

void
BView::GetFontHeight(font_height* height) const
{
	fData->state.font.GetHeight(height);
}

void
BView::PushState()
{
	fData->stateStack.push_back(fData->state);
}

void
BView::PopState()
{
	// A pop without a matching push leaves the state as it is.
	if (fData->stateStack.empty())
		return;
	fData->state = fData->stateStack.back();
	fData->stateStack.pop_back();
}

float
BView::StringWidth(const char* string) const
{
	return fData->state.font.StringWidth(string);
}

float
BView::StringWidth(const char* string, int32 length) const
{
	return fData->state.font.StringWidth(string, length);
}

// #pragma mark - drawing

void
BView::FillRect(BRect rect, pattern fill)
{
	_Paint([&](Painter& painter) { painter.FillRect(rect, fill); });
}

void
BView::StrokeRect(BRect rect, pattern stroke)
{
	_Paint([&](Painter& painter) { painter.StrokeRect(rect, stroke); });
}

void
BView::StrokeLine(BPoint toPoint, pattern stroke)
{
	StrokeLine(PenLocation(), toPoint, stroke);
}

void
BView::StrokeLine(BPoint start, BPoint end, pattern stroke)
{
	_Paint([&](Painter& painter) { painter.StrokeLine(start, end, stroke); });
	// The pen moves even when nothing could be drawn, so a chain of lines that start at the pen
	// keeps its shape.
	fData->state.pen = end;
}

void
BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern fill)
{
	_Paint([&](Painter& painter) { painter.FillRoundRect(rect, xRadius, yRadius, fill); });
}

void
BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern stroke)
{
	_Paint([&](Painter& painter) { painter.StrokeRoundRect(rect, xRadius, yRadius, stroke); });
}

void
BView::FillEllipse(BRect rect, pattern fill)
{
	// Radii of half the sides leave no straight edge: a rect of width 20 and height 10 gets radii
	// 10 and 5.
	FillRoundRect(rect, rect.Width() / 2, rect.Height() / 2, fill);
}

void
BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern fill)
{
	FillEllipse(
		BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
		fill);
}

void
BView::StrokeEllipse(BRect rect, pattern stroke)
{
	StrokeRoundRect(rect, rect.Width() / 2, rect.Height() / 2, stroke);
}

void
BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern stroke)
{
	StrokeEllipse(
		BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius),
		stroke);
}

void
BView::DrawString(const char* string)
{
	if (string != NULL)
		DrawString(string, (int32)strlen(string), PenLocation());
}

void
BView::DrawString(const char* string, BPoint location)
{
	if (string != NULL)
		DrawString(string, (int32)strlen(string), location);
}

void
BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, PenLocation());
}

void
BView::DrawString(const char* string, int32 length, BPoint location)
{
	if (string == NULL || length <= 0)
		return;
	// The length is an upper limit: "abc" with length 10 is measured and drawn as 3 bytes, and no
	// byte past the terminator is read.
	length = (int32)strnlen(string, length);
	// The pen moves past the text even where nothing is drawn.
	float advance = StringWidth(string, length);
	PixelRect touched =
		_Paint([&](Painter& painter) { painter.DrawString(string, length, location); });
	if (!touched.IsEmpty())
		_RecordText(string, length, location, advance);
	// The baseline stays and the exact advance is added: from (10, 30) with an advance of 24.5 the
	// pen goes to (34.5, 30), where a following string without a location starts.
	fData->state.pen = BPoint(location.x + advance, location.y);
}

// Every string that reaches the pixels is kept with the window's content, for the
// inspection tool; the update that draws over it again forgets it.
void
BView::_RecordText(const char* string, int32 length, BPoint location, float advance)
{
	font_height height;
	GetFontHeight(&height);
	// Where the drawing lands: fractions are cut toward zero, as for the pixels.
	BPoint where = location + _WindowOffset();
	where = BPoint(truncf(where.x), truncf(where.y));
	// Extents round outward so the box covers the glyphs' full height and advance. With `where` at
	// (10, 30), ascent 9.3, descent 2.5 and advance 24.5, the box is (10, 20, 35, 33).
	BRect box(where.x, where.y - ceilf(height.ascent), where.x + ceilf(advance),
			  where.y + ceilf(height.descent));
	PixelRect pixels = PixelRect::From(box);
	std::vector<BPrivate::TextRecord>& texts = _Root()->fData->texts;
	// Drawn straight onto the window, outside an update, it covers what stood there.
	if (fData->updateTarget == NULL) {
		// During an update this is skipped: Update has already dropped the records that meet the
		// dirty region, and erasing here would also lose strings recorded earlier in the same
		// pass.
		texts.erase(std::remove_if(texts.begin(), texts.end(),
								   [&](const BPrivate::TextRecord& record) {
									   return !(record.box & pixels).IsEmpty();
								   }),
					texts.end());
	}
	// The string is copied by length, as the caller's text may run on past it; an unnamed view is
	// recorded with an empty name.
	texts.push_back(BPrivate::TextRecord{Name() != NULL ? Name() : "", where,
										 std::string(string, length), pixels});
}

void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, PenLocation());
}

void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == NULL)
		return;
	BRect bounds = bitmap->Bounds();
	// Moving the bitmap's own bounds to `where` keeps source and destination the same size, so
	// nothing is scaled.
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where.x, where.y));
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect viewRect)
{
	if (bitmap != NULL)
		DrawBitmap(bitmap, bitmap->Bounds(), viewRect);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	_Paint([&](Painter& painter) { painter.DrawBitmap(bitmap, bitmapRect, viewRect); });
}

void
BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	// No queue is kept here: the asynchronous forms take the same path as DrawBitmap.
	DrawBitmap(bitmap, where);
}

void
BView::DrawBitmapAsync(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	DrawBitmap(bitmap, bitmapRect, viewRect);
}
