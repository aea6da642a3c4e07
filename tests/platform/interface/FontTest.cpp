// BFont: the system fonts, metrics at a size, widths as sums of advances, truncation.
#include <gtest/gtest.h>

#include <Font.h>
#include <String.h>

#include <string>

namespace {

// Checks the three system fonts by name, size, height, string width and truncation. Expected
// numbers come either from the font's design units or from other measurements of the same font, so
// most checks compare widths with each other instead of fixed pixel values. The names and the
// height figures hold only while the system fonts resolve to DejaVu. This helper joins family and
// style with a space so that both are compared as one string.
std::string
FamilyAndStyle(const BFont* font)
{
	font_family family;
	font_style style;
	font->GetFamilyAndStyle(&family, &style);
	return std::string(family) + " " + style;
}

TEST(FontTest, SystemFonts)
{
	EXPECT_EQ(FamilyAndStyle(be_plain_font), "DejaVu Sans Book");
	EXPECT_EQ(FamilyAndStyle(be_bold_font), "DejaVu Sans Bold");
	EXPECT_EQ(FamilyAndStyle(be_fixed_font), "DejaVu Sans Mono Book");
	for (const BFont* font : {be_plain_font, be_bold_font, be_fixed_font})
		EXPECT_EQ(font->Size(), 12);
	// A default-constructed font equals the plain font, which gives the failed call below a known
	// state to preserve.
	BFont font;
	EXPECT_EQ(font, *be_plain_font);
	EXPECT_EQ(font.SetFamilyAndStyle("No Such Family", "Book"), B_NAME_NOT_FOUND);
	EXPECT_EQ(font, *be_plain_font) << "unchanged after a failure";
}

TEST(FontTest, HeightScalesWithTheSize)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// DejaVu Sans: ascender 1901, descender 483, line gap 0 of 2048 units.
	EXPECT_NEAR(height.ascent, 12 * 1901 / 2048.0f, 0.01f);
	// At size 12 the ascent is about 11.14 and the descent about 2.83. The metrics must stay
	// fractional: whole pixels would miss the 0.01 tolerance.
	EXPECT_NEAR(height.descent, 12 * 483 / 2048.0f, 0.01f);
	EXPECT_NEAR(height.leading, 0, 0.01f);

	BFont big(be_plain_font);
	big.SetSize(24);
	font_height bigHeight;
	big.GetHeight(&bigHeight);
	EXPECT_NEAR(bigHeight.ascent, 2 * height.ascent, 0.01f);
}

TEST(FontTest, StringWidthIsTheSumOfAdvances)
{
	const char* text = "Hello, world";
	float sum = 0;
	// Going byte by byte works because the text is ASCII; a multi-byte character would be torn
	// into invalid pieces.
	for (const char* c = text; *c != '\0'; c++)
		sum += be_plain_font->StringWidth(std::string(1, *c).c_str());
	// Equality with the sum means that pairs of letters are not kerned; the tolerance only absorbs
	// float rounding.
	EXPECT_NEAR(be_plain_font->StringWidth(text), sum, 0.001f);
	// If all widths were zero the sum check would still pass; these bounds rule that out.
	EXPECT_GT(sum, 50);
	EXPECT_LT(sum, 100);
	EXPECT_EQ(be_plain_font->StringWidth(""), 0);
	EXPECT_EQ(be_plain_font->StringWidth(NULL), 0);
	EXPECT_NEAR(be_plain_font->StringWidth(text, 5), be_plain_font->StringWidth("Hello"), 0.001f);
	EXPECT_GT(be_bold_font->StringWidth(text), be_plain_font->StringWidth(text));
	// Every character of the fixed font has the same advance.
	EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("WWWW"));
	EXPECT_EQ(be_plain_font->StringWidth("ab\n"), be_plain_font->StringWidth("ab"))
		<< "control characters take no room";
	// UTF-8: one advance per character, not per byte.
	EXPECT_NEAR(be_fixed_font->StringWidth("\xc3\xa9\xc3\xa9"), be_fixed_font->StringWidth("ee"),
				0.001f);
}

TEST(FontTest, TruncateRemovesCharactersUntilTheEllipsisFits)
{
	const char* text = "abcdefghij";
	float charWidth = be_fixed_font->StringWidth("a");
	// The three bytes are the UTF-8 form of one character, the ellipsis.
	float ellipsis = be_fixed_font->StringWidth("\xe2\x80\xa6");
	// Widths are given in advances of the fixed font, so each row states how many letters fit
	// beside the ellipsis. Taking 0.1 off the room for six letters costs a whole letter and leaves
	// five. In the middle mode an odd letter goes to the front: five letters split into "abc" and
	// "ij". When not even the ellipsis fits, the string becomes empty.
	struct Case
	{
		uint32 mode;
		float width;
		const char* expected;
	} cases[] = {
		{B_TRUNCATE_END, 10 * charWidth, "abcdefghij"},
		{B_TRUNCATE_END, 6 * charWidth + ellipsis, "abcdef\xe2\x80\xa6"},
		{B_TRUNCATE_END, 6 * charWidth + ellipsis - 0.1f, "abcde\xe2\x80\xa6"},
		{B_TRUNCATE_BEGINNING, 4 * charWidth + ellipsis, "\xe2\x80\xa6ghij"},
		{B_TRUNCATE_MIDDLE, 4 * charWidth + ellipsis, "ab\xe2\x80\xa6ij"},
		{B_TRUNCATE_MIDDLE, 5 * charWidth + ellipsis, "abc\xe2\x80\xa6ij"},
		{B_TRUNCATE_END, ellipsis, "\xe2\x80\xa6"},
		{B_TRUNCATE_END, ellipsis - 0.1f, ""},
		{B_TRUNCATE_MIDDLE, 0, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << " width " << c.width);
		// TruncateString() edits its argument, so each case starts from a fresh copy.
		BString string(text);
		be_fixed_font->TruncateString(&string, c.mode, c.width);
		EXPECT_STREQ(string.String(), c.expected);
		EXPECT_LE(be_fixed_font->StringWidth(string.String()), c.width);
	}

	// A megabyte is cut as a short text is.
	BString megabyte(std::string(1 << 20, 'a').c_str());
	be_fixed_font->TruncateString(&megabyte, B_TRUNCATE_END, 6 * charWidth + ellipsis);
	EXPECT_STREQ("aaaaaa\xe2\x80\xa6", megabyte.String());

	const char* strings[] = {"abcdefghij", "ab"};
	// The caller supplies the result buffers. "ab" with the ellipsis takes 2 + 3 bytes and a
	// terminator, well within 16.
	char first[16], second[16];
	char* results[] = {first, second};
	// Three advances hold two letters and the ellipsis, which is as wide as a letter in this font.
	// "ab" fits as it is and gets no ellipsis.
	be_fixed_font->GetTruncatedStrings(strings, 2, B_TRUNCATE_END, 3 * charWidth, results);
	EXPECT_STREQ(first, "ab\xe2\x80\xa6");
	EXPECT_STREQ(second, "ab");
}

} // namespace
