// ReadNodeIcon and GetBitmapFromAttribute: which attribute each size reads, the square
// bitmap a value gives, and links followed or not.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Node.h>
#include <TypeConstants.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ParloraUtilities.h"
#include "TestSupport.h"

namespace {

const char* const kSmallName = "BEOS:M:STD_ICON";
const char* const kLargeName = "BEOS:L:STD_ICON";

class ParloraIconsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = test::MakeTempFolder("icons");
		fPath = fFolder + "/protocol";
		test::WriteFile(fPath, "");
	}

	// `length` bytes counting up from `first`, so a bitmap shows where each byte went.
	static std::vector<uint8> Pixels(int32 length, uint8 first)
	{
		std::vector<uint8> bytes(length);
		for (int32 i = 0; i < length; i++)
			bytes[i] = (uint8)(first + i);
		return bytes;
	}

	void WriteIcon(const std::string& path, const char* name, type_code type,
				   const std::vector<uint8>& bytes)
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.InitCheck(), B_OK);
		ASSERT_EQ(node.WriteAttr(name, type, 0, bytes.data(), bytes.size()), (ssize_t)bytes.size());
	}

	std::string fFolder;
	std::string fPath;
};

TEST_F(ParloraIconsTest, SixteenReadsTheSmallIconEveryOtherSizeTheLarge)
{
	WriteIcon(fPath, kSmallName, B_MINI_ICON_TYPE, Pixels(256, 1));
	WriteIcon(fPath, kLargeName, B_LARGE_ICON_TYPE, Pixels(1024, 2));

	struct Case
	{
		int32 size;
		float right;
		uint8 firstPixel;
	} cases[] = {{kSmallIcon, 15, 1}, {kLargeIcon, 31, 2}, {0, 31, 2}, {24, 31, 2}, {64, 31, 2}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.size);
		std::unique_ptr<BBitmap> icon(ReadNodeIcon(fPath.c_str(), c.size, true));
		ASSERT_NE(icon, nullptr);
		EXPECT_EQ(icon->Bounds(), BRect(0, 0, c.right, c.right));
		EXPECT_EQ(icon->ColorSpace(), B_CMAP8);
		EXPECT_EQ(((const uint8*)icon->Bits())[0], c.firstPixel);
	}
}

TEST_F(ParloraIconsTest, IconBytesLandRowByRow)
{
	std::vector<uint8> small = Pixels(256, 0);
	WriteIcon(fPath, kSmallName, B_MINI_ICON_TYPE, small);
	std::unique_ptr<BBitmap> icon(ReadNodeIcon(fPath.c_str(), kSmallIcon, false));
	ASSERT_NE(icon, nullptr);
	ASSERT_EQ(icon->BytesPerRow(), 16);
	EXPECT_EQ(std::vector<uint8>((const uint8*)icon->Bits(), (const uint8*)icon->Bits() + 256),
			  small);
}

// 300 bytes are no square: the bitmap is still square, with fractional bounds (18 x 18
// pixels), and the bytes are copied from its start.
TEST_F(ParloraIconsTest, LengthThatIsNoSquare)
{
	std::vector<uint8> bytes = Pixels(300, 10);
	WriteIcon(fPath, "ICON:odd", B_RAW_TYPE, bytes);
	std::unique_ptr<BBitmap> bitmap(
		GetBitmapFromAttribute(fPath.c_str(), "ICON:odd", B_RAW_TYPE, false));
	ASSERT_NE(bitmap, nullptr);
	BRect bounds = bitmap->Bounds();
	EXPECT_EQ(bounds.left, 0);
	EXPECT_EQ(bounds.top, 0);
	EXPECT_NEAR(bounds.right, 16.3205f, 0.001f);
	EXPECT_EQ(bounds.bottom, bounds.right);
	EXPECT_EQ(bounds.IntegerWidth() + 1, 18);
	// Rows of 18 pixels padded to 20 bytes, in the value as in the bitmap.
	ASSERT_EQ(bitmap->BytesPerRow(), 20);
	const uint8* bits = (const uint8*)bitmap->Bits();
	for (int32 row = 0; row < 15; row++) {
		for (int32 x = 0; x < 18; x++)
			ASSERT_EQ(bits[row * 20 + x], bytes[row * 20 + x]) << row << "," << x;
		EXPECT_EQ(bits[row * 20 + 18], 0) << "padding stays";
	}
	EXPECT_EQ(bits[15 * 20], 0) << "nothing past the value";
}

TEST_F(ParloraIconsTest, FailuresGiveNull)
{
	EXPECT_EQ(ReadNodeIcon(fPath.c_str(), kSmallIcon, true), nullptr) << "no icon attribute";
	EXPECT_EQ(ReadNodeIcon((fFolder + "/missing").c_str(), kSmallIcon, true), nullptr);
	EXPECT_EQ(ReadNodeIcon(NULL, kSmallIcon, true), nullptr);
	EXPECT_EQ(GetBitmapFromAttribute(fPath.c_str(), NULL, B_MINI_ICON_TYPE, true), nullptr);
	// A zero-byte value has no side at all.
	WriteIcon(fPath, kSmallName, B_MINI_ICON_TYPE, {});
	EXPECT_EQ(ReadNodeIcon(fPath.c_str(), kSmallIcon, true), nullptr);
}

TEST_F(ParloraIconsTest, SymbolicLinkWithAndWithoutFollowing)
{
	WriteIcon(fPath, kSmallName, B_MINI_ICON_TYPE, Pixels(256, 7));
	std::string link = fFolder + "/link";
	ASSERT_EQ(symlink(fPath.c_str(), link.c_str()), 0);

	std::unique_ptr<BBitmap> followed(ReadNodeIcon(link.c_str(), kSmallIcon, true));
	ASSERT_NE(followed, nullptr);
	EXPECT_EQ(((const uint8*)followed->Bits())[0], 7);
	// The link itself has no icon.
	EXPECT_EQ(ReadNodeIcon(link.c_str(), kSmallIcon, false), nullptr);
}

} // namespace
