// The pixel rules of drawing: a view's drawing state applied to a B,G,R,A buffer, clipped
// to a region. Rectangles and lines are not antialiased, so edges land on whole pixels;
// text is. Coordinates given are the view's; `offset` turns them into the buffer's.
#ifndef _PAINTER_H
#define _PAINTER_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>

#include "interface/PixelRegion.h"
#include "interface/ViewPrivate.h"

class BBitmap;

namespace BPrivate {

struct DrawState
{
	rgb_color high;
	rgb_color low;
	drawing_mode mode;
	source_alpha sourceAlpha;
	alpha_function alphaFunction;
	BPoint pen;
	float penSize;
	BFont font;
};

class Painter
{
public:
	Painter(const RenderTarget& target, const PixelRegion& clip, BPoint offset,
			const DrawState& state);

	// Everything drawn so far, in buffer pixels.
	PixelRect Touched() const { return fTouched; }

	// Writes the colour as it is, whatever the drawing mode (erasing before Draw).
	void Erase(rgb_color color);

	void FillRect(BRect rect, const pattern& fill);
	void StrokeRect(BRect rect, const pattern& stroke);
	void StrokeLine(BPoint start, BPoint end, const pattern& stroke);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& fill);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& stroke);
	// Draws with the baseline starting at the point; returns the advance.
	float DrawString(const char* string, int32 length, BPoint location);
	void DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect);

private:
	PixelRect _ToPixels(BRect rect) const;
	void _FillPixels(const PixelRect& rect, const pattern& fill);
	void _Spans(const PixelRect& rect, float xRadius, float yRadius, std::vector<int32>& starts,
				std::vector<int32>& ends) const;
	void _Touch(const PixelRect& rect);

	const RenderTarget& fTarget;
	const PixelRegion& fClip;
	BPoint fOffset;
	const DrawState& fState;
	PixelRect fTouched;
};

} // namespace BPrivate

#endif // _PAINTER_H
