// BBitmap: pixel sizes from bounds, row padding, InitCheck, and SetBits' row rules.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <InterfaceDefs.h>

#include <string.h>

#include <vector>

namespace {

TEST(BitmapTest, SizesFromBoundsAndColourSpace)
{
	// Bounds include both edges, and fractions round up: 0 to 15 is 16 pixels, 0 to 15.5 is 17.
	// Rows are padded to a multiple of 4 bytes, so 17 one-byte pixels take 20 bytes and 17 such
	// rows 340. Only the extent matters, not the origin: 10 to 12 is 3 pixels, or 12 bytes at 4
	// bytes each.
	struct Case
	{
		BRect bounds;
		color_space space;
		status_t status;
		int32 bytesPerRow;
		int32 length;
	} cases[] = {
		{BRect(0, 0, 15, 15), B_CMAP8, B_OK, 16, 256},
		{BRect(0, 0, 15.5f, 15.5f), B_CMAP8, B_OK, 20, 20 * 17},
		{BRect(0, 0, 31, 31), B_CMAP8, B_OK, 32, 1024},
		{BRect(0, 0, 2, 1), B_GRAY8, B_OK, 4, 8},
		{BRect(0, 0, 4, 0), B_GRAY8, B_OK, 8, 8},
		{BRect(0, 0, 2, 1), B_RGB32, B_OK, 12, 24},
		{BRect(10, 10, 12, 11), B_RGBA32, B_OK, 12, 24},
		{BRect(0, 0, 0, 0), B_RGBA32, B_OK, 4, 4},
		{BRect(), B_RGB32, B_BAD_VALUE, 0, 0},
		{BRect(0, 0, -1, 5), B_CMAP8, B_BAD_VALUE, 0, 0},
		{BRect(0, 0, 15, 15), B_NO_COLOR_SPACE, B_BAD_VALUE, 0, 0},
		{BRect(0, 0, 15, 15), (color_space)0x1234, B_BAD_VALUE, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.bounds.right << " space " << c.space);
		BBitmap bitmap(c.bounds, c.space);
		EXPECT_EQ(bitmap.InitCheck(), c.status);
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
		EXPECT_EQ(bitmap.BitsLength(), c.length);
		EXPECT_EQ(bitmap.Bits() == NULL, c.status != B_OK);
		// Bounds and colour space are kept even when the bitmap failed, while its sizes are 0 and
		// its bits NULL.
		EXPECT_EQ(bitmap.Bounds(), c.bounds) << "bounds as given";
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
	}
}

TEST(BitmapTest, SetBitsOnABitmapThatFailedDoesNothing)
{
	BBitmap bitmap(BRect(0, 0, -5, -5), B_CMAP8);
	uint8 data[16] = {};
	bitmap.SetBits(data, sizeof(data), 0, B_CMAP8);
	EXPECT_EQ(bitmap.Bits(), nullptr);
}

// Same space: raw bytes row by row; the source's rows padded to 4 bytes, the
// destination's padding left alone.
TEST(BitmapTest, SetBitsInTheSameSpaceCopiesRowsAndSkipsPadding)
{
	BBitmap bitmap(BRect(0, 0, 2, 2), B_CMAP8);
	// The fill makes untouched bytes visible: each row has 3 pixels and 1 byte of padding, which
	// must still be 0xee at the end. The 99s in the source mark its own padding and must not turn
	// up.
	memset(bitmap.Bits(), 0xee, bitmap.BitsLength());
	const uint8 source[12] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99};
	bitmap.SetBits(source, sizeof(source), 0, B_CMAP8);
	const uint8* bits = (const uint8*)bitmap.Bits();
	EXPECT_EQ(std::vector<uint8>(bits, bits + 12),
			  (std::vector<uint8>{1, 2, 3, 0xee, 4, 5, 6, 0xee, 7, 8, 9, 0xee}));
}

TEST(BitmapTest, SetBitsFromAnOffsetAndShortData)
{
	BBitmap bitmap(BRect(0, 0, 3, 1), B_CMAP8);
	const uint8 source[3] = {5, 6, 7};
	// Rows are 4 bytes long, so offset 4 is the start of the second row. The data ends one byte
	// before that row does, and its last pixel keeps the 0 that a new bitmap holds.
	bitmap.SetBits(source, 3, 4, B_CMAP8);
	const uint8* bits = (const uint8*)bitmap.Bits();
	EXPECT_EQ(std::vector<uint8>(bits, bits + 8), (std::vector<uint8>{0, 0, 0, 0, 5, 6, 7, 0}));
}

TEST(BitmapTest, Cmap8IntoRgbThroughTheColourMap)
{
	// Indexes 63 and 255 both come out white, but 255 is the transparent one: it gets alpha 0 in
	// B_RGBA32 and stays opaque in B_RGB32, which has no alpha.
	const uint8 source[4] = {0, 42, 255, 63};
	for (color_space space : {B_RGB32, B_RGBA32}) {
		BBitmap bitmap(BRect(0, 0, 3, 0), space);
		bitmap.SetBits(source, 4, 0, B_CMAP8);
		const uint8* bits = (const uint8*)bitmap.Bits();
		// B, G, R, A per pixel.
		EXPECT_EQ(std::vector<uint8>(bits, bits + 16),
				  (std::vector<uint8>{0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255,
									  (uint8)(space == B_RGBA32 ? 0 : 255), 255, 255, 255, 255}))
			<< space;
	}
}

TEST(BitmapTest, RgbIntoCmap8FindsTheNearestEntry)
{
	BBitmap bitmap(BRect(0, 0, 2, 0), B_CMAP8);
	// Pixels are in B, G, R, A order. The first is a red of 250, not quite entry 42's 255, so it
	// needs a nearest match. The third is almost black, but its alpha of 0 decides before its
	// colour does.
	const uint8 source[12] = {0, 0, 250, 255, 0, 0, 0, 255, 9, 9, 9, 0};
	bitmap.SetBits(source, sizeof(source), 0, B_RGBA32);
	const uint8* bits = (const uint8*)bitmap.Bits();
	EXPECT_EQ(bits[0], 42) << "red";
	EXPECT_EQ(bits[1], 0) << "black";
	EXPECT_EQ(bits[2], B_TRANSPARENT_MAGIC_CMAP8) << "alpha 0";
}

} // namespace
