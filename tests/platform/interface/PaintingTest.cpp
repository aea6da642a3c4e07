// Pixels drawn by views, by the platform's rules: stroke and fill edges, drawing modes,
// the transparent view colour, CMAP8 bitmaps and the text baseline.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <View.h>

#include <functional>
#include <ostream>

#include "Canvas.h"

namespace {

// Draws small views into an off-screen canvas and checks single pixels and pixel counts. Most
// tests pass a lambda to Render(), which wraps it in a PaintView as large as the canvas;
// RenderAll() then leads to Draw(), which runs the lambda. The canvas belongs to the test and
// outlives the view, so pixels are read after Render() returns. Where the lambda paints nothing,
// the view's white background is expected.
const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kWhite = make_color(255, 255, 255);
// Expected where no view has painted at all; it differs from the colours the tests draw with, so a
// stray fill shows.
const rgb_color kUntouched = make_color(1, 2, 3);

// A view that draws whatever the test gives it.
class PaintView : public BView
{
public:
	// Without B_WILL_DRAW the platform would not call Draw(), and the paint function would never
	// run.
	PaintView(BRect frame, std::function<void(BView*)> paint, uint32 flags = B_WILL_DRAW)
		: BView(frame, "paint", B_FOLLOW_NONE, flags), fPaint(paint)
	{
	}
	// The update rectangle is ignored: each call runs the whole paint function.
	void Draw(BRect) override { fPaint(this); }

private:
	std::function<void(BView*)> fPaint;
};

// Edges are inclusive, so the view's right and bottom are the canvas size minus 1. The result is
// the pixel at (0, 0), which is enough for tests that fill the whole view; the others read the
// canvas themselves. The view lives only during this call, so a lambda must not keep a pointer to
// it.
rgb_color
Render(std::function<void(BView*)> paint, test::Canvas& canvas)
{
	PaintView view(BRect(0, 0, canvas.Target().width - 1, canvas.Target().height - 1), paint);
	canvas.RenderAll(&view);
	return canvas.At(0, 0);
}

TEST(PaintingTest, StrokeRectPaintsTheFourEdgesOnly)
{
	test::Canvas canvas(120, 80);
	Render([](BView* view) { view->StrokeRect(BRect(4, 24, 100, 50)); }, canvas);

	// Two rows of 97 pixels and two columns of 25 between them: 194 + 50 = 244, with each corner
	// counted once.
	EXPECT_EQ(canvas.Count(kBlack), 244);
	for (int32 x = 4; x <= 100; x++) {
		ASSERT_EQ(canvas.At(x, 24), kBlack) << x;
		ASSERT_EQ(canvas.At(x, 50), kBlack) << x;
	}
	// Rows 24 and 50 belong to the horizontal edges. The white neighbours at 5 and 99 show that
	// the stroke is one pixel thick and lies on the edge itself.
	for (int32 y = 25; y <= 49; y++) {
		ASSERT_EQ(canvas.At(4, y), kBlack) << y;
		ASSERT_EQ(canvas.At(100, y), kBlack) << y;
		ASSERT_EQ(canvas.At(5, y), kWhite) << y;
		ASSERT_EQ(canvas.At(99, y), kWhite) << y;
	}
	EXPECT_EQ(canvas.At(3, 24), kWhite);
	EXPECT_EQ(canvas.At(101, 50), kWhite);
	EXPECT_EQ(canvas.At(4, 51), kWhite);
}

// Fractional edges are truncated toward zero; both edges are inclusive.
TEST(PaintingTest, FillRectCoversTruncatedEdgesInclusive)
{
	// Both rectangles must cover the same pixels: 4.7 becomes 4 and 100.9 becomes 100. Rounding to
	// nearest would give 5 and 101 and change the count of 97 x 27.
	for (BRect rect : {BRect(4, 24, 100, 50), BRect(4.7f, 24.2f, 100.9f, 50.5f)}) {
		test::Canvas canvas(120, 80);
		Render([rect](BView* view) { view->FillRect(rect); }, canvas);
		EXPECT_EQ(canvas.Count(kBlack), 97 * 27);
		EXPECT_EQ(canvas.At(4, 24), kBlack);
		EXPECT_EQ(canvas.At(100, 50), kBlack);
		EXPECT_EQ(canvas.At(101, 50), kWhite);
		EXPECT_EQ(canvas.At(100, 51), kWhite);
	}
}

TEST(PaintingTest, StrokeLineIncludesBothEnds)
{
	test::Canvas canvas(40, 40);
	Render(
		[](BView* view) {
			view->StrokeLine(BPoint(2, 3), BPoint(12, 3));
			view->StrokeLine(BPoint(5, 10), BPoint(15, 20));
		},
		canvas);
	// Each line covers 11 pixels, 12 - 2 + 1 and 15 - 5 + 1; the diagonal has one pixel per
	// column.
	EXPECT_EQ(canvas.Count(kBlack), 11 + 11);
	EXPECT_EQ(canvas.At(2, 3), kBlack);
	EXPECT_EQ(canvas.At(12, 3), kBlack);
	EXPECT_EQ(canvas.At(5, 10), kBlack);
	EXPECT_EQ(canvas.At(15, 20), kBlack);
	EXPECT_EQ(canvas.At(10, 15), kBlack);
}

// destination += (source - destination) x alpha / 255, alpha from the high colour.
TEST(PaintingTest, AlphaModeBlendsWithTheHighColoursAlpha)
{
	// With alpha 128 over (200, 100, 0), red is 200 - 200 x 128 / 255 = 99.6, rounded to 100, and
	// blue is 255 x 128 / 255 = 128. Alpha 0 leaves the destination and 255 replaces it.
	struct Case
	{
		uint8 alpha;
		rgb_color expected;
	} cases[] = {
		{128, make_color(100, 50, 128)},
		{0, make_color(200, 100, 0)},
		{255, make_color(0, 0, 255)},
	};
	for (const Case& c : cases) {
		test::Canvas canvas(8, 8);
		rgb_color result = Render(
			[&c](BView* view) {
				// This first fill happens in the default copy mode, so the blend starts from a
				// known opaque colour.
				view->SetHighColor(200, 100, 0);
				view->FillRect(view->Bounds());
				view->SetDrawingMode(B_OP_ALPHA);
				view->SetHighColor(0, 0, 255, c.alpha);
				view->FillRect(view->Bounds());
			},
			canvas);
		// The cast prints the alpha as a number; a uint8 would be written as a character.
		EXPECT_EQ(result, c.expected) << (int)c.alpha;
	}
}

TEST(PaintingTest, CopyModeIgnoresAlpha)
{
	test::Canvas canvas(4, 4);
	rgb_color result = Render(
		[](BView* view) {
			// With alpha 0, blending would leave the white background, so the result proves a
			// plain copy.
			view->SetHighColor(10, 20, 30, 0);
			view->FillRect(view->Bounds());
		},
		canvas);
	EXPECT_EQ(result, make_color(10, 20, 30));
}

// A view whose colour is B_TRANSPARENT_COLOR is not erased: what was there stays, also
// under a child (a parent never paints where its children are).
TEST(PaintingTest, TransparentViewColourIsLeftUnerased)
{
	test::Canvas canvas(40, 40);
	BView parent(BRect(0, 0, 39, 39), "parent", B_FOLLOW_NONE, 0);
	parent.SetViewColor(200, 0, 0);
	// The child is on the heap because its parent deletes attached children when it is destroyed;
	// the parent itself is on the stack.
	BView* child = new BView(BRect(10, 10, 19, 19), "child", B_FOLLOW_NONE, 0);
	child->SetViewColor(B_TRANSPARENT_COLOR);
	parent.AddChild(child);
	canvas.RenderAll(&parent);

	EXPECT_EQ(canvas.At(0, 0), make_color(200, 0, 0));
	EXPECT_EQ(canvas.At(10, 10), kUntouched);
	EXPECT_EQ(canvas.At(19, 19), kUntouched);
	// Column 20 is the first one past the child's inclusive right edge, so the parent paints there
	// again.
	EXPECT_EQ(canvas.At(20, 19), make_color(200, 0, 0));
}

// One row of CMAP8 pixels: black, red (index 42) and the transparent index 255.
TEST(PaintingTest, Cmap8BitmapThroughTheColourMap)
{
	BBitmap bitmap(BRect(0, 0, 2, 0), B_CMAP8);
	// The bitmap is three pixels wide, but a row is padded to four bytes; the last index is
	// padding and must not appear.
	const uint8 indices[4] = {0, 42, 255, 0};
	bitmap.SetBits(indices, 4, 0, B_CMAP8);
	const rgb_color green = make_color(0, 128, 0);

	// The transparent index is white with alpha 0. Copy mode writes that white as it is, while the
	// other two modes let the green background show.
	struct Case
	{
		drawing_mode mode;
		rgb_color transparentShows;
	} cases[] = {{B_OP_COPY, kWhite}, {B_OP_OVER, green}, {B_OP_ALPHA, green}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.mode);
		test::Canvas canvas(10, 4);
		Render(
			[&](BView* view) {
				view->SetHighColor(green);
				view->FillRect(view->Bounds());
				view->SetDrawingMode(c.mode);
				view->DrawBitmap(&bitmap, BPoint(2, 1));
			},
			canvas);
		EXPECT_EQ(canvas.At(2, 1), kBlack);
		EXPECT_EQ(canvas.At(3, 1), make_color(255, 0, 0));
		EXPECT_EQ(canvas.At(4, 1), c.transparentShows);
		// The bitmap covers columns 2 to 4, so green here shows that the padding byte was not
		// drawn.
		EXPECT_EQ(canvas.At(5, 1), green);
		EXPECT_EQ(canvas.At(2, 2), green);
	}
}

TEST(PaintingTest, Rgba32BitmapBlendsByItsPixelsAlpha)
{
	BBitmap bitmap(BRect(0, 0, 0, 0), B_RGBA32);
	// Bytes are in the order blue, green, red, alpha.
	const uint8 pixel[4] = {255, 0, 0, 128}; // blue, half covering
	bitmap.SetBits(pixel, 4, 0, B_RGBA32);
	test::Canvas canvas(4, 4);
	Render(
		[&](BView* view) {
			view->SetDrawingMode(B_OP_ALPHA);
			view->DrawBitmap(&bitmap, BPoint(1, 1));
		},
		canvas);
	// Red and green fall from 255 by 255 x 128 / 255 = 128 to 127; blue is 255 in both source and
	// background and stays.
	EXPECT_EQ(canvas.At(1, 1), make_color(127, 127, 255));
	EXPECT_EQ(canvas.At(0, 0), kWhite);
}

// The lowest row of ink of a glyph that sits on the baseline is the baseline's row.
TEST(PaintingTest, DrawStringPutsTheBaselineOnItsRow)
{
	// Two positions show that the ink follows the requested baseline and does not sit on a fixed
	// row.
	for (float baseline : {30.0f, 17.0f}) {
		test::Canvas canvas(80, 50);
		Render([baseline](BView* view) { view->DrawString("HHH", BPoint(5, baseline)); }, canvas);
		// The start values lie outside the 80 by 50 canvas, so if no ink is found the checks below
		// fail.
		int32 lowest = -1, highest = -1, leftmost = 1000;
		for (int32 y = 0; y < 50; y++) {
			for (int32 x = 0; x < 80; x++) {
				// Glyph edges are smoothed to grey; only pixels darker than half count as ink.
				if (canvas.At(x, y).red < 128) {
					if (highest < 0)
						highest = y;
					lowest = y;
					leftmost = std::min(leftmost, x);
				}
			}
		}
		EXPECT_EQ(lowest, (int32)baseline);
		// Cap height of DejaVu Sans at 12 is about 9 pixels.
		EXPECT_NEAR(lowest - highest + 1, 9, 1);
		// The pen starts at 5, and the H leaves about one blank column before its stem.
		EXPECT_NEAR(leftmost, 6, 1);
	}
}

TEST(PaintingTest, DrawStringMovesThePen)
{
	test::Canvas canvas(80, 20);
	// Captured by reference, because the view that holds the pen is gone once Render() returns.
	BPoint pen;
	float width = 0;
	Render(
		[&](BView* view) {
			view->DrawString("ab", BPoint(3, 12));
			pen = view->PenLocation();
			width = view->StringWidth("ab");
		},
		canvas);
	EXPECT_FLOAT_EQ(pen.x, 3 + width);
	EXPECT_FLOAT_EQ(pen.y, 12);
}

TEST(PaintingTest, RoundRectAndEllipseStayInsideTheirRect)
{
	test::Canvas canvas(40, 40);
	Render(
		[](BView* view) {
			view->FillRoundRect(BRect(2, 2, 20, 12), 4, 4);
			view->FillEllipse(BRect(2, 20, 22, 36));
		},
		canvas);
	// The radius of 4 clears the corner pixel, while the middles of the top and left edges are
	// still filled.
	EXPECT_EQ(canvas.At(2, 2), kWhite) << "corner cut";
	EXPECT_EQ(canvas.At(11, 2), kBlack);
	EXPECT_EQ(canvas.At(2, 7), kBlack);
	EXPECT_EQ(canvas.At(21, 7), kWhite);
	EXPECT_EQ(canvas.At(12, 28), kBlack) << "centre of the ellipse";
	EXPECT_EQ(canvas.At(2, 20), kWhite);
	// The ellipse in (2, 20) to (22, 36) has its centre at (12, 28), so it touches its rectangle
	// at (2, 28) and (12, 20) but not in the corners.
	EXPECT_EQ(canvas.At(2, 28), kBlack);
	EXPECT_EQ(canvas.At(12, 20), kBlack);
	EXPECT_EQ(canvas.At(12, 37), kWhite);
}

} // namespace
