// BMimeType's icons as B_CMAP8 bitmaps.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <MimeType.h>

#include <string.h>

// Fills one bitmap per icon size, stores it through SetIcon, reads it into a second bitmap with
// GetIcon and compares the bytes. Both calls refuse a bitmap of the wrong size or colour space.
TEST(MimeIcon, BitmapsRoundTripThroughTheDatabase)
{
	BMimeType type("application/x-Test-Icon");
	for (icon_size which : {B_MINI_ICON, B_LARGE_ICON}) {
		SCOPED_TRACE(which);
		BRect bounds(0, 0, which - 1, which - 1);
		BBitmap icon(bounds, B_CMAP8);
		ASSERT_EQ(icon.InitCheck(), B_OK);
		// The size is mixed into the pattern, so the two icons differ: byte 0 is 16 for the mini
		// icon, 32 for the large.
		for (int32 i = 0; i < icon.BitsLength(); i++)
			((uint8*)icon.Bits())[i] = (i * 7 + which) % 256;
		ASSERT_EQ(type.SetIcon(&icon, which), B_OK);

		BBitmap back(bounds, B_CMAP8);
		ASSERT_EQ(type.GetIcon(&back, which), B_OK);
		EXPECT_EQ(memcmp(back.Bits(), icon.Bits(), icon.BitsLength()), 0);

		// Only B_CMAP8 of the icon's own size.
		BBitmap wrongSize(BRect(0, 0, 7, 7), B_CMAP8);
		EXPECT_EQ(type.SetIcon(&wrongSize, which), B_BAD_VALUE);
		BBitmap wrongSpace(bounds, B_RGB32);
		EXPECT_EQ(type.GetIcon(&wrongSpace, which), B_BAD_VALUE);
	}
	ASSERT_EQ(type.SetIcon(NULL, B_MINI_ICON), B_OK);
	BBitmap gone(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(type.GetIcon(&gone, B_MINI_ICON), B_ENTRY_NOT_FOUND);
}
