// Pixels by the platform's rules; see Painter.h.
#include "interface/Painter.h"

#include <Bitmap.h>

#include <algorithm>
#include <math.h>
#include <string.h>

#include "interface/FontFace.h"
#include "interface/PixelFormat.h"

namespace BPrivate {

namespace {

// Draws shapes, text and bitmaps into a buffer of four-byte pixels. Fills and strokes are broken
// into whole-pixel rectangles for _FillPixels, which cuts them to the clip and the buffer and
// paints by the drawing mode; text and bitmaps clip and choose the mode in their own loops. View
// coordinates gain fOffset before they become pixels. What is drawn also widens fTouched, the
// bounding box of the changed area. The clip's rectangles must not overlap, or modes that read the
// destination would act twice on a pixel.
inline bool
IsSolidHigh(const pattern& fill)
{
	static const uint8 kAll[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
	return memcmp(fill.data, kAll, 8) == 0;
}

// The pattern repeats every eight pixels from the buffer's corner, since x and y are buffer
// coordinates, and adjoining fills therefore line up. The highest bit is the leftmost pixel: x 10,
// y 3 tests bit 0x20 of row 3.
inline bool
PatternBit(const pattern& fill, int32 x, int32 y)
{
	return (fill.data[y & 7] & (0x80 >> (x & 7))) != 0;
}

// Alpha 0 keeps the destination and 255 gives the source exactly. The difference may be negative
// and the division cuts toward zero: 200 toward 100 at 128 is 200 - 50 = 150.
inline uint8
Mix(uint8 destination, uint8 source, int32 alpha)
{
	return (uint8)(destination + ((source - destination) * alpha) / 255);
}

// Bytes lie blue, green, red, then a fourth that is set to 255 whatever the colour's own alpha.
inline void
Write(uint8* pixel, rgb_color color)
{
	pixel[0] = color.blue;
	pixel[1] = color.green;
	pixel[2] = color.red;
	pixel[3] = 255;
}

// The fourth byte is left as it was.
inline void
Blend(uint8* pixel, rgb_color color, int32 alpha)
{
	pixel[0] = Mix(pixel[0], color.blue, alpha);
	pixel[1] = Mix(pixel[1], color.green, alpha);
	pixel[2] = Mix(pixel[2], color.red, alpha);
}

// The high colour blended at every strength into one destination colour. Most pixels a
// glyph covers are still the background when it lands on them, so a text blends through
// a table made for the first destination colour it meets, kept for the next text of the
// thread while that colour and the high colour stay; other pixels blend as ever, and the
// values are the same either way.
class BlendTable
{
public:
	// One table per thread, so painters on different threads need no lock for it.
	static BlendTable& OfThread()
	{
		static thread_local BlendTable sTable;
		return sTable;
	}

	// Before each text: its first pixel chooses the destination colour.
	void Begin() { fChecked = false; }

	// Alpha indexes the table and must lie in 0 to 255.
	void Blend(uint8* pixel, rgb_color color, int32 alpha)
	{
		uint32 destination = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
		// Only the first covered pixel of a text may rebuild the table, so a text over a varied
		// background costs at most one rebuild.
		if (!fChecked) {
			fChecked = true;
			uint32 source = color.blue | (color.green << 8) | (color.red << 16);
			if (!fMade || destination != fDestination || source != fSource)
				_Make(destination, source);
		}
		if (destination != fDestination) {
			BPrivate::Blend(pixel, color, alpha);
			return;
		}
		const uint8* blended = fBlended[alpha];
		pixel[0] = blended[0];
		pixel[1] = blended[1];
		pixel[2] = blended[2];
	}

private:
	void _Make(uint32 destination, uint32 source)
	{
		fMade = true;
		fDestination = destination;
		fSource = source;
		for (int32 alpha = 0; alpha < 256; alpha++) {
			for (int32 channel = 0; channel < 3; channel++) {
				fBlended[alpha][channel] = Mix((destination >> (8 * channel)) & 0xff,
											   (source >> (8 * channel)) & 0xff, alpha);
			}
		}
	}

	// Until the first table is made the two colours below are zero without meaning; this flag
	// keeps them from passing for a finished black-on-black table.
	bool fMade = false;
	bool fChecked = false;
	uint32 fDestination = 0;
	uint32 fSource = 0;
	uint8 fBlended[256][3];
};

// The weights add up to 1000 and the sum is not divided, so results run from 0 to 255000 and serve
// for comparison only.
inline int32
Brightness(uint8 blue, uint8 green, uint8 red)
{
	return red * 299 + green * 587 + blue * 114;
}

// One pixel of a fill or stroke in the view's drawing mode; `high` tells the pattern's bit.
void
PaintPixel(uint8* pixel, const DrawState& state, bool high)
{
	rgb_color source = high ? state.high : state.low;
	switch (state.mode) {
	// Copy paints both kinds of pattern bit, the clear ones in the low colour; over, erase, invert
	// and select leave clear bits alone.
	case B_OP_COPY:
		Write(pixel, source);
		break;
	case B_OP_OVER:
		if (high)
			Write(pixel, source);
		break;
	case B_OP_ERASE:
		if (high)
			Write(pixel, state.low);
		break;
	case B_OP_INVERT:
		if (high) {
			pixel[0] = 255 - pixel[0];
			pixel[1] = 255 - pixel[1];
			pixel[2] = 255 - pixel[2];
		}
		break;
	// Sums stop at 255 instead of wrapping: 200 + 100 gives 255. Clear pattern bits add the low
	// colour.
	case B_OP_ADD:
		pixel[0] = (uint8)std::min(255, pixel[0] + source.blue);
		pixel[1] = (uint8)std::min(255, pixel[1] + source.green);
		pixel[2] = (uint8)std::min(255, pixel[2] + source.red);
		break;
	case B_OP_SUBTRACT:
		pixel[0] = (uint8)std::max(0, pixel[0] - source.blue);
		pixel[1] = (uint8)std::max(0, pixel[1] - source.green);
		pixel[2] = (uint8)std::max(0, pixel[2] - source.red);
		break;
	case B_OP_BLEND:
		pixel[0] = (uint8)((pixel[0] + source.blue) / 2);
		pixel[1] = (uint8)((pixel[1] + source.green) / 2);
		pixel[2] = (uint8)((pixel[2] + source.red) / 2);
		break;
	case B_OP_MIN:
	case B_OP_MAX: {
		// Min writes a source that is strictly darker, max one that is not, so at equal brightness
		// max replaces the pixel and min keeps it. The whole colour is taken, not channel by
		// channel.
		bool darker = Brightness(source.blue, source.green, source.red) <
					  Brightness(pixel[0], pixel[1], pixel[2]);
		if (darker == (state.mode == B_OP_MIN))
			Write(pixel, source);
		break;
	}
	case B_OP_SELECT: {
		// Select swaps the high and low colours and leaves others alone. All sides are rebuilt
		// from red, green and blue so that a differing alpha in the state cannot spoil the
		// comparison.
		rgb_color current = make_color(pixel[2], pixel[1], pixel[0]);
		if (high && current == make_color(state.high.red, state.high.green, state.high.blue))
			Write(pixel, state.low);
		else if (high && current == make_color(state.low.red, state.low.green, state.low.blue))
			Write(pixel, state.high);
		break;
	}
	case B_OP_ALPHA:
		Blend(pixel, source, source.alpha);
		break;
	}
}

// B_RGB32 has no alpha; one colour stands for transparent.
inline bool
IsTransparentMagic(const uint8 bgra[4])
{
	return bgra[0] == (B_TRANSPARENT_MAGIC_RGBA32 & 0xff) &&
		   bgra[1] == ((B_TRANSPARENT_MAGIC_RGBA32 >> 8) & 0xff) &&
		   bgra[2] == ((B_TRANSPARENT_MAGIC_RGBA32 >> 16) & 0xff);
}

// No bounds are tested here; callers clip to the buffer first. The factors are widened before
// multiplying so that large buffers do not overflow 32 bits.
inline uint8*
PixelAt(const RenderTarget& target, int32 x, int32 y)
{
	return target.bits + (ptrdiff_t)y * target.bytesPerRow + (ptrdiff_t)x * 4;
}

} // namespace

Painter::Painter(const RenderTarget& target, const PixelRegion& clip, BPoint offset,
				 const DrawState& state)
	: fTarget(target), fClip(clip), fOffset(offset), fState(state),
	  fTouched(PixelRect{0, 0, -1, -1})
{
}

// The offset is added before the fraction is cut: 0.6 with an offset of 0.6 lands on pixel 1, not
// 0.
PixelRect
Painter::_ToPixels(BRect rect) const
{
	rect.OffsetBy(fOffset);
	return PixelRect::From(rect);
}

void
Painter::_Touch(const PixelRect& rect)
{
	// An empty rectangle still has coordinates, and merging them would stretch the touched area.
	if (rect.IsEmpty())
		return;
	if (fTouched.IsEmpty()) {
		fTouched = rect;
		return;
	}
	fTouched.left = std::min(fTouched.left, rect.left);
	fTouched.top = std::min(fTouched.top, rect.top);
	fTouched.right = std::max(fTouched.right, rect.right);
	fTouched.bottom = std::max(fTouched.bottom, rect.bottom);
}

void
Painter::_FillPixels(const PixelRect& area, const pattern& fill)
{
	PixelRect buffer{0, 0, fTarget.width - 1, fTarget.height - 1};
	bool solid = IsSolidHigh(fill);
	// With every bit high, copy and over both just store the high colour, so whole rows can be
	// filled with one word.
	bool fastCopy = solid && (fState.mode == B_OP_COPY || fState.mode == B_OP_OVER);
	// On a little-endian machine this word has the same bytes as Write: blue, green, red, 255.
	uint32 value = (uint32)fState.high.blue | (uint32)fState.high.green << 8 |
				   (uint32)fState.high.red << 16 | 0xff000000u;
	for (const PixelRect& clip : fClip.Rects()) {
		PixelRect rect = area & clip & buffer;
		if (rect.IsEmpty())
			continue;
		_Touch(rect);
		for (int32 y = rect.top; y <= rect.bottom; y++) {
			uint8* pixel = PixelAt(fTarget, rect.left, y);
			if (fastCopy) {
				uint32* row = (uint32*)pixel;
				std::fill(row, row + (rect.right - rect.left + 1), value);
				continue;
			}
			// Here x and y stay in buffer coordinates after clipping, so a partly covered fill
			// shows the same pattern as a whole one.
			for (int32 x = rect.left; x <= rect.right; x++, pixel += 4)
				PaintPixel(pixel, fState, solid || PatternBit(fill, x, y));
		}
	}
}

void
Painter::Erase(rgb_color color)
{
	// Erasing ignores the view's drawing mode, so a second painter with a changed copy of the
	// state does the work, and its touched area is merged back below.
	DrawState copy = fState;
	copy.high = color;
	copy.mode = B_OP_COPY;
	Painter painter(fTarget, fClip, fOffset, copy);
	for (const PixelRect& rect : fClip.Rects())
		painter._FillPixels(rect, B_SOLID_HIGH);
	_Touch(painter.fTouched);
}

void
Painter::FillRect(BRect rect, const pattern& fill)
{
	if (rect.IsValid())
		_FillPixels(_ToPixels(rect), fill);
}

void
Painter::StrokeRect(BRect rect, const pattern& stroke)
{
	if (!rect.IsValid())
		return;
	PixelRect r = _ToPixels(rect);
	// A pen of n pixels is centred on the edge: (n - 1) / 2 outside, n / 2 inside.
	int32 pen = std::max(1, (int32)lroundf(fState.penSize));
	int32 out = (pen - 1) / 2;
	int32 in = pen / 2;
	// With a pen of 4, out is 1 and in is 2: the left band runs from left - 1 to left + 2, four
	// pixels.
	PixelRect outer{r.left - out, r.top - out, r.right + out, r.bottom + out};
	PixelRect inner{r.left + in + 1, r.top + in + 1, r.right - in - 1, r.bottom - in - 1};
	// When the pen leaves no hole in the middle, the four bands would overlap, so the outer
	// rectangle is filled once.
	if (inner.IsEmpty()) {
		_FillPixels(outer, stroke);
		return;
	}
	// Four bands that never overlap, so blending modes touch each pixel once.
	_FillPixels(PixelRect{outer.left, outer.top, outer.right, inner.top - 1}, stroke);
	_FillPixels(PixelRect{outer.left, inner.bottom + 1, outer.right, outer.bottom}, stroke);
	_FillPixels(PixelRect{outer.left, inner.top, inner.left - 1, inner.bottom}, stroke);
	_FillPixels(PixelRect{inner.right + 1, inner.top, outer.right, inner.bottom}, stroke);
}

void
Painter::StrokeLine(BPoint start, BPoint end, const pattern& stroke)
{
	start += fOffset;
	end += fOffset;
	int32 x0 = (int32)truncf(start.x), y0 = (int32)truncf(start.y);
	int32 x1 = (int32)truncf(end.x), y1 = (int32)truncf(end.y);
	int32 pen = std::max(1, (int32)lroundf(fState.penSize));
	int32 out = (pen - 1) / 2;
	int32 in = pen / 2;
	// Level and upright lines, and single points, are one rectangle, so each pixel is painted
	// once. The pen widens the ends too: a pen of 3 from x 10 to 20 covers 9 to 21.
	if (x0 == x1 || y0 == y1) {
		_FillPixels(PixelRect{std::min(x0, x1) - out, std::min(y0, y1) - out, std::max(x0, x1) + in,
							  std::max(y0, y1) + in},
					stroke);
		return;
	}
	// Bresenham, both ends included; a wide pen stamps a square at each step.
	int32 dx = abs(x1 - x0), dy = -abs(y1 - y0);
	int32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
	int32 error = dx + dy;
	while (true) {
		_FillPixels(PixelRect{x0 - out, y0 - out, x0 + in, y0 + in}, stroke);
		// The test follows the stamp, so the end point is drawn before the loop stops.
		if (x0 == x1 && y0 == y1)
			break;
		// Both tests below must see the error from before either step, hence the saved value.
		int32 twice = 2 * error;
		if (twice >= dy) {
			error += dy;
			x0 += sx;
		}
		if (twice <= dx) {
			error += dx;
			y0 += sy;
		}
	}
}

// The first and last pixel of each row of a rectangle with elliptic corners, pixel centres
// tested against the corner ellipses.
void
Painter::_Spans(const PixelRect& r, float xRadius, float yRadius, std::vector<int32>& starts,
				std::vector<int32>& ends) const
{
	// Radii lose their sign and are held to half the size, so opposite corners meet at most in the
	// middle and never cross.
	float rx = std::min(fabsf(xRadius), (r.right - r.left) / 2.0f);
	float ry = std::min(fabsf(yRadius), (r.bottom - r.top) / 2.0f);
	int32 rows = r.bottom - r.top + 1;
	starts.assign(rows, r.left);
	ends.assign(rows, r.right);
	if (rx <= 0 || ry <= 0)
		return;
	float leftCentre = r.left + rx, rightCentre = r.right - rx;
	float topCentre = r.top + ry, bottomCentre = r.bottom - ry;
	for (int32 i = 0; i < rows; i++) {
		float y = r.top + i;
		// The row's distance from the nearer corner centre; it is 0 in the straight middle part,
		// which keeps its full width.
		float dy = y < topCentre ? topCentre - y : y > bottomCentre ? y - bottomCentre : 0;
		if (dy == 0)
			continue;
		float ratio = 1 - (dy / ry) * (dy / ry);
		float dx = ratio > 0 ? rx * sqrtf(ratio) : 0;
		// The small allowance keeps a pixel whose centre is exactly on the ellipse in spite of
		// float rounding. In a square from 0 to 10 with radius 5, row 1 has dy 4 and dx 3, so it
		// runs from 2 to 8.
		starts[i] = (int32)ceilf(leftCentre - dx - 0.001f);
		ends[i] = (int32)floorf(rightCentre + dx + 0.001f);
	}
}

void
Painter::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& fill)
{
	if (!rect.IsValid())
		return;
	PixelRect r = _ToPixels(rect);
	std::vector<int32> starts, ends;
	_Spans(r, xRadius, yRadius, starts, ends);
	// Each row is filled once, so blending modes act once on each pixel.
	for (int32 i = 0; i < (int32)starts.size(); i++)
		_FillPixels(PixelRect{starts[i], r.top + i, ends[i], r.top + i}, fill);
}

void
Painter::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& stroke)
{
	if (!rect.IsValid())
		return;
	PixelRect r = _ToPixels(rect);
	std::vector<int32> starts, ends;
	_Spans(r, xRadius, yRadius, starts, ends);
	int32 rows = (int32)starts.size();
	// A pixel of the shape is on the outline unless all four neighbours are in the shape.
	for (int32 i = 0; i < rows; i++) {
		int32 y = r.top + i;
		if (i == 0 || i == rows - 1) {
			_FillPixels(PixelRect{starts[i], y, ends[i], y}, stroke);
			continue;
		}
		// The inside of a row is where the rows above and below also reach, less one pixel at each
		// end. In that square of radius 5, row 1 has 5 for both limits, so 2 to 4 and 6 to 8 are
		// drawn.
		int32 innerStart = std::max({starts[i - 1], starts[i + 1], starts[i] + 1});
		int32 innerEnd = std::min({ends[i - 1], ends[i + 1], ends[i] - 1});
		// No pixel of this row is inside, so the whole span is outline.
		if (innerStart > innerEnd) {
			_FillPixels(PixelRect{starts[i], y, ends[i], y}, stroke);
			continue;
		}
		_FillPixels(PixelRect{starts[i], y, innerStart - 1, y}, stroke);
		_FillPixels(PixelRect{innerEnd + 1, y, ends[i], y}, stroke);
	}
}

float
Painter::DrawString(const char* string, int32 length, BPoint location)
{
	FontFace* face = FontFace::Of(fState.font);
	if (face == NULL || length <= 0)
		return 0;
	std::vector<const Glyph*> glyphs;
	{
		// The lock covers the lookup only. The glyph pointers are used after it is released, so
		// glyphs must stay alive and in place once handed out.
		std::lock_guard<std::mutex> guard(FontFace::Lock());
		FontStrike* strike = face->StrikeAt(fState.font.Size());
		const char* end = string + length;
		while (string < end)
			glyphs.push_back(strike->GlyphFor(NextCodePoint(string, end)));
	}

	location += fOffset;
	int32 originX = (int32)truncf(location.x);
	int32 baseline = (int32)truncf(location.y);
	PixelRect buffer{0, 0, fTarget.width - 1, fTarget.height - 1};
	rgb_color high = fState.high;
	rgb_color low = fState.low;
	BlendTable& table = BlendTable::OfThread();
	// Without this a table made for the last text's high colour could be used for this one.
	table.Begin();
	float advance = 0;
	for (const Glyph* glyph : glyphs) {
		// The running sum is rounded, not each step, so errors do not add up: advances of 7.4
		// place glyphs at 0, 7, 15 and 22.
		int32 glyphX = originX + (int32)lroundf(advance) + glyph->left;
		// The glyph's lowest row above the baseline lands on the baseline's row.
		int32 glyphY = baseline - glyph->top + 1;
		advance += glyph->advance;
		// Glyphs without pixels, such as a space, have already moved the position.
		if (glyph->width == 0)
			continue;
		PixelRect area{glyphX, glyphY, glyphX + glyph->width - 1, glyphY + glyph->height - 1};
		for (const PixelRect& clip : fClip.Rects()) {
			PixelRect rect = area & clip & buffer;
			if (rect.IsEmpty())
				continue;
			_Touch(rect);
			for (int32 y = rect.top; y <= rect.bottom; y++) {
				// Clipping may cut off the glyph's top or left, so reading starts as far into its
				// coverage as the rectangle starts into its area.
				const uint8* coverage =
					&glyph->coverage[(size_t)(y - glyphY) * glyph->width + (rect.left - glyphX)];
				uint8* pixel = PixelAt(fTarget, rect.left, y);
				for (int32 x = rect.left; x <= rect.right; x++, pixel += 4, coverage++) {
					int32 amount = *coverage;
					// Uncovered pixels stay untouched in every mode, copy included, so text never
					// fills its background.
					if (amount == 0)
						continue;
					switch (fState.mode) {
					case B_OP_COPY:
						// Copied text is smoothed against the low colour, as the
						// platform does.
						pixel[0] = Mix(low.blue, high.blue, amount);
						pixel[1] = Mix(low.green, high.green, amount);
						pixel[2] = Mix(low.red, high.red, amount);
						pixel[3] = 255;
						break;
					case B_OP_ALPHA:
						// Coverage and the colour's alpha multiply: 128 with alpha 128 gives 64.
						// The result stays within the table's 0 to 255.
						table.Blend(pixel, high, amount * high.alpha / 255);
						break;
					default:
						table.Blend(pixel, high, amount);
						break;
					}
				}
			}
		}
	}
	return advance;
}

void
Painter::DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	if (bitmap == NULL || bitmap->InitCheck() != B_OK || !bitmapRect.IsValid() ||
		!viewRect.IsValid())
		return;
	BRect bounds = bitmap->Bounds();
	// Source coordinates become relative to the bitmap's first pixel, whatever corner its bounds
	// start at.
	bitmapRect.OffsetBy(-bounds.left, -bounds.top);
	PixelRect source = PixelRect::From(bitmapRect);
	PixelRect target = _ToPixels(viewRect);
	int32 sourceWidth = source.right - source.left + 1;
	int32 sourceHeight = source.bottom - source.top + 1;
	int32 targetWidth = target.right - target.left + 1;
	int32 targetHeight = target.bottom - target.top + 1;
	int32 bitmapWidth = bounds.IntegerWidth() + 1;
	int32 bitmapHeight = bounds.IntegerHeight() + 1;
	color_space space = bitmap->ColorSpace();
	int32 bytesPerPixel = BytesPerPixel(space);
	const uint8* bits = (const uint8*)bitmap->Bits();
	PixelRect buffer{0, 0, fTarget.width - 1, fTarget.height - 1};

	for (const PixelRect& clip : fClip.Rects()) {
		PixelRect rect = target & clip & buffer;
		if (rect.IsEmpty())
			continue;
		_Touch(rect);
		for (int32 y = rect.top; y <= rect.bottom; y++) {
			// Nearest neighbour when the rectangles differ in size.
			int32 sy = source.top + (int32)((int64)(y - target.top) * sourceHeight / targetHeight);
			// Parts of the source rectangle outside the bitmap draw nothing, and the rest keeps
			// its scale.
			if (sy < 0 || sy >= bitmapHeight)
				continue;
			uint8* pixel = PixelAt(fTarget, rect.left, y);
			for (int32 x = rect.left; x <= rect.right; x++, pixel += 4) {
				// Scaling 4 pixels to 8, target column 5 reads source column 5 * 4 / 8 = 2. The
				// product is 64-bit so that large sizes do not overflow.
				int32 sx =
					source.left + (int32)((int64)(x - target.left) * sourceWidth / targetWidth);
				if (sx < 0 || sx >= bitmapWidth)
					continue;
				uint8 bgra[4];
				ReadPixel(bits + (ptrdiff_t)sy * bitmap->BytesPerRow() + sx * bytesPerPixel, space,
						  bgra);
				rgb_color color = make_color(bgra[2], bgra[1], bgra[0], bgra[3]);
				switch (fState.mode) {
				case B_OP_OVER:
					if (bgra[3] != 0 && !(space == B_RGB32 && IsTransparentMagic(bgra)))
						Write(pixel, color);
					break;
				// A constant alpha takes the high colour's alpha for the whole bitmap; otherwise
				// each pixel brings its own.
				case B_OP_ALPHA:
					Blend(pixel, color,
						  fState.sourceAlpha == B_CONSTANT_ALPHA ? fState.high.alpha : bgra[3]);
					break;
				// Every other mode copies the pixels, transparent ones included.
				default:
					Write(pixel, color);
					break;
				}
			}
		}
	}
}

} // namespace BPrivate
