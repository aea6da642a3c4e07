// PixelRegion: the pieces a region keeps when it is cut and clipped.
#include <gtest/gtest.h>

#include "interface/PixelRegion.h"

using BPrivate::PixelRect;
using BPrivate::PixelRegion;

namespace {

int64
Area(const PixelRegion& region)
{
	int64 area = 0;
	for (const PixelRect& rect : region.Rects())
		area += int64(rect.right - rect.left + 1) * (rect.bottom - rect.top + 1);
	return area;
}

} // namespace

// A frame with rows cut out, as a parent with stacked children, clipped to a rectangle: the
// copy and the region clipped in place hold the same pixels, and the original is unchanged.
TEST(PixelRegionTest, IntersectionKeepsOnlyThePiecesWithin)
{
	PixelRegion frame(PixelRect{0, 0, 99, 199});
	for (int32 row = 0; row < 10; row++)
		frame.Exclude(PixelRect{5, 25 + row * 16, 94, 39 + row * 16});
	int64 whole = Area(frame);
	EXPECT_EQ(100 * 200 - 10 * 90 * 15, whole);

	struct Case
	{
		PixelRect clip;
		int64 area;
	} cases[] = {
		{{0, 0, 99, 199}, whole},	   // everything
		{{5, 25, 94, 39}, 0},		   // exactly a cut-out row
		{{0, 0, 99, 24}, 100 * 25},	   // the band above the rows
		{{0, 25, 4, 39}, 5 * 15},	   // the left margin beside one row
		{{200, 200, 300, 300}, 0},	   // outside
		{{0, 185, 99, 199}, 100 * 15}, // below the last row
	};
	for (const Case& c : cases) {
		PixelRegion copy = frame.Intersection(c.clip);
		PixelRegion inPlace = frame;
		inPlace.IntersectWith(c.clip);
		EXPECT_EQ(c.area, Area(copy)) << c.clip.left << "," << c.clip.top;
		EXPECT_EQ(Area(copy), Area(inPlace));
		EXPECT_EQ(c.area == 0, copy.IsEmpty());
		for (const PixelRect& rect : copy.Rects()) {
			EXPECT_TRUE(!(rect & c.clip).IsEmpty());
			EXPECT_EQ(rect.left, (rect & c.clip).left);
		}
	}
	EXPECT_EQ(whole, Area(frame));
}
