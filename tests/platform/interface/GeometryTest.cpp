// BRect's inclusive edges, tints, system colours and the CMAP8 colour map.
#include <gtest/gtest.h>

#include <InterfaceDefs.h>
#include <Rect.h>

namespace {

// Pins down the arithmetic of BRect and the colour functions with worked values. Rectangles are
// plain values here: the ByCopy forms return a new one, while OffsetTo() and InsetBy() change the
// object itself. The colour tests read system colours, derive tints from them, and compare
// selected entries of the shared colour map in both directions, from index to colour and from
// colour to index.
TEST(GeometryTest, RectEdgesAreInclusive)
{
	BRect rect(4, 24, 100, 50);
	// Width is right minus left, 100 - 4 = 96, one less than the 97 pixel columns covered.
	EXPECT_EQ(rect.Width(), 96);
	EXPECT_EQ(rect.IntegerWidth(), 96);
	EXPECT_EQ(rect.Height(), 26);
	// Integer sizes round up: 15.5 and 15.2 both become 16.
	EXPECT_EQ(BRect(0, 0, 15.5f, 15.2f).IntegerWidth(), 16);
	EXPECT_EQ(BRect(0, 0, 15.5f, 15.2f).IntegerHeight(), 16);
	EXPECT_TRUE(rect.Contains(BPoint(4, 24)));
	EXPECT_TRUE(rect.Contains(BPoint(100, 50)));
	// Contains() compares the exact coordinates, so half a unit past the edge is already outside.
	EXPECT_FALSE(rect.Contains(BPoint(100.5f, 50)));
	EXPECT_TRUE(rect.Contains(BRect(4, 24, 100, 50)));
	// A default rectangle is invalid, whereas one with equal edges is valid and covers a single
	// pixel.
	EXPECT_FALSE(BRect().IsValid());
	EXPECT_TRUE(BRect(0, 0, 0, 0).IsValid());
	EXPECT_EQ(rect.LeftTop(), BPoint(4, 24));
	EXPECT_EQ(rect.RightBottom(), BPoint(100, 50));
}

TEST(GeometryTest, RectArithmetic)
{
	BRect rect(10, 10, 20, 30);
	EXPECT_EQ(rect.InsetByCopy(2, 3), BRect(12, 13, 18, 27));
	EXPECT_EQ(rect.InsetByCopy(-1, -1), BRect(9, 9, 21, 31));
	EXPECT_EQ(rect.OffsetByCopy(5, -5), BRect(15, 5, 25, 25));
	EXPECT_EQ(rect.OffsetToCopy(0, 0), BRect(0, 0, 10, 20));
	// The intersection takes the larger left and top and the smaller right and bottom: left is
	// max(10, 15) = 15, bottom is min(30, 12) = 12. The union below does the reverse.
	EXPECT_EQ(rect & BRect(15, 0, 40, 12), BRect(15, 10, 20, 12));
	EXPECT_EQ(rect | BRect(15, 0, 40, 12), BRect(10, 0, 40, 30));
	EXPECT_TRUE(rect.Intersects(BRect(20, 30, 25, 35))) << "touching at a corner pixel";
	EXPECT_FALSE(rect.Intersects(BRect(21, 30, 25, 35)));
	// Disjoint rectangles give left 30 beyond right 20, which IsValid() reports.
	EXPECT_FALSE((rect & BRect(30, 30, 40, 40)).IsValid());
	BRect moved = rect;
	moved.OffsetTo(BPoint(1, 2));
	EXPECT_EQ(moved, BRect(1, 2, 11, 22));
	moved.InsetBy(1, 1);
	EXPECT_EQ(moved, BRect(2, 3, 10, 21));
}

TEST(GeometryTest, SystemColoursAndTints)
{
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), make_color(216, 216, 216));
	EXPECT_EQ(ui_color(B_DOCUMENT_BACKGROUND_COLOR), make_color(255, 255, 255));
	EXPECT_EQ(ui_color(B_CONTROL_BACKGROUND_COLOR), make_color(222, 222, 222));
	EXPECT_EQ(ui_color(B_CONTROL_BORDER_COLOR), make_color(172, 172, 172));
	EXPECT_EQ(ui_color(B_LIST_BACKGROUND_COLOR), make_color(255, 255, 255));
	EXPECT_EQ(ui_color(B_LIST_SELECTED_BACKGROUND_COLOR), make_color(190, 190, 190));
	// An unknown colour constant yields black.
	EXPECT_EQ(ui_color((color_which)9999), make_color(0, 0, 0));

	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// Tints above 1 scale towards black: with B_DARKEN_1_TINT at 1.147, 216 x (2 - 1.147) is
	// 184.2, cut to 184.
	EXPECT_EQ(tint_color(panel, B_DARKEN_1_TINT), make_color(184, 184, 184));
	EXPECT_EQ(tint_color(panel, B_NO_TINT), panel);
	EXPECT_EQ(tint_color(panel, B_DARKEN_MAX_TINT), make_color(0, 0, 0));
	EXPECT_EQ(tint_color(panel, B_LIGHTEN_MAX_TINT), make_color(255, 255, 255));
	// Tints below 1 move towards white: 255 - (255 - 100) x 0.5 = 177.5, cut to 177. Alpha 7
	// passes through unchanged.
	EXPECT_EQ(tint_color(make_color(100, 0, 200, 7), 0.5f), make_color(177, 127, 227, 7));
	EXPECT_EQ(B_TRANSPARENT_COLOR, make_color(119, 116, 119, 0));
}

TEST(GeometryTest, ColourMap)
{
	const color_map* map = system_colors();
	// Indices 63 and 255 are both white; only the alpha of 0 marks 255 as the transparent one.
	struct Case
	{
		int32 index;
		rgb_color color;
	} cases[] = {
		{0, make_color(0, 0, 0)},
		{15, make_color(0x78, 0x78, 0x78)},
		{32, make_color(0, 0, 255)},
		{42, make_color(255, 0, 0)},
		{63, make_color(255, 255, 255)},
		{153, make_color(0xff, 0x33, 0xcb)},
		{154, make_color(0xff, 0x33, 0x98)},
		{189, make_color(0xff, 0xaf, 0x13)},
		{254, make_color(0xff, 0xff, 0xcb)},
		{255, make_color(255, 255, 255, 0)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(map->color_list[c.index], c.color) << c.index;
	// The inverse map is indexed by 15-bit colour, five bits each for red, green and blue; 0x7c00
	// has just the red bits set.
	EXPECT_EQ(map->index_map[0x7c00], 42) << "pure red";
}

} // namespace
