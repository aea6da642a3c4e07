// BFont and the three system fonts.
#include <Font.h>

#include <String.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "interface/FontFace.h"

using BPrivate::FontFace;
using BPrivate::FontStrike;

namespace {

const char* const kEllipsis = "\xe2\x80\xa6";

// When the face is not found, SetFamilyAndStyle() changes nothing and the font keeps the
// constructor's family and style.
BFont
MakeFont(const char* family, const char* style)
{
	BFont font;
	font.SetFamilyAndStyle(family, style);
	return font;
}

// These are built during static initialisation, so FontFace::Find() runs before main(). It works
// in whichever order the files initialise because the lock, the library and the face table are
// function-local statics, made on first use.
const BFont sPlainFont = MakeFont("DejaVu Sans", "Book");
const BFont sBoldFont = MakeFont("DejaVu Sans", "Bold");
const BFont sFixedFont = MakeFont("DejaVu Sans Mono", "Book");

// The target needs B_FONT_FAMILY_LENGTH + 1 bytes, and styles are copied with the same limit. A
// longer name is cut; a shorter one is padded with zeros.
void
CopyName(char* target, const char* source)
{
	strncpy(target, source, B_FONT_FAMILY_LENGTH);
	target[B_FONT_FAMILY_LENGTH] = '\0';
}

// The characters of a string and their advances at the font's size.
struct Characters
{
	std::vector<const char*> starts; // one past the last is the string's end
	std::vector<float> advances;
};

Characters
Split(const BFont& font, const char* string, int32 length)
{
	Characters characters;
	const char* end = string + length;
	// The face is resolved before the lock is taken, because Of() may call Find(), which takes the
	// same non-recursive mutex and would deadlock.
	FontFace* face = FontFace::Of(font);
	std::lock_guard<std::mutex> guard(FontFace::Lock());
	FontStrike* strike = face != NULL ? face->StrikeAt(font.Size()) : NULL;
	while (string < end) {
		characters.starts.push_back(string);
		uint32 codePoint = BPrivate::NextCodePoint(string, end);
		// Without a face each character counts as zero wide.
		characters.advances.push_back(strike != NULL ? strike->Advance(codePoint) : 0);
	}
	characters.starts.push_back(end);
	return characters;
}

// Truncation at the end, from the front: only what fits is measured, so a long text costs
// no more than a short one. Advances are never negative, so the longest start that fits
// with the ellipsis is the one that removing characters from the end would reach.
std::string
TruncateEnd(const BFont& font, const char* string, float width)
{
	FontFace* face = FontFace::Of(font);
	// StringWidth() takes the font lock itself, so the ellipsis is measured before the guard
	// below.
	float ellipsis = font.StringWidth(kEllipsis);
	const char* end = string + strlen(string);
	// Stays NULL when not even the ellipsis alone fits, which gives an empty result.
	const char* fits = NULL;
	float total = 0;
	{
		std::lock_guard<std::mutex> guard(FontFace::Lock());
		FontStrike* strike = face != NULL ? face->StrikeAt(font.Size()) : NULL;
		const char* next = string;
		// fits trails behind as the last start that leaves room for the ellipsis. With characters
		// 10 wide, an ellipsis of 12 and a width of 40, "abcdef" passes at totals 0, 10 and 20 and
		// fails at 30 (42), so the result is "ab" and the ellipsis. The loop stops once the total
		// reaches 50.
		while (next < end && total <= width) {
			if (total + ellipsis <= width)
				fits = next;
			uint32 codePoint = BPrivate::NextCodePoint(next, end);
			total += strike != NULL ? strike->Advance(codePoint) : 0;
		}
		// The whole text fits by itself and needs no ellipsis, even if there would be no room for
		// one.
		if (next == end && total <= width)
			return string;
	}
	if (fits == NULL)
		return "";
	return std::string(string, fits) + kEllipsis;
}

// The text with characters removed as the mode says until it and an ellipsis fit.
std::string
Truncate(const BFont& font, const char* string, uint32 mode, float width)
{
	// Any mode other than beginning and middle truncates at the end.
	if (mode != B_TRUNCATE_BEGINNING && mode != B_TRUNCATE_MIDDLE)
		return TruncateEnd(font, string, width);
	int32 length = (int32)strlen(string);
	Characters characters = Split(font, string, length);
	float total = 0;
	for (float advance : characters.advances)
		total += advance;
	if (total <= width)
		return string;

	float ellipsis = font.StringWidth(kEllipsis);
	int32 count = (int32)characters.advances.size();
	// Keep characters [0, head) and [tail, count).
	int32 head = count;
	int32 tail = count;
	// Each pass removes one character and tests the fit. In the middle mode "abcde" loses c, d, b,
	// e and a in that order, so the two kept sides never differ by more than one character. When
	// both sides are empty, the ellipsis alone gets the last try.
	while (head > 0 || tail < count) {
		if (mode == B_TRUNCATE_BEGINNING) {
			// True on the first pass only: it moves the kept range from everything before head to
			// everything after tail. When tail reaches count again, head is 0 and the loop ends.
			if (tail == count)
				head = 0, tail = 0;
			total -= characters.advances[tail++];
		} else {
			// Also the first pass only, since a gap lies between head and tail afterwards. An even
			// count drops the left one of the two middle characters: of four, index 1.
			if (head == tail) {
				head = tail = count / 2;
				if (count % 2 == 0 && count > 0)
					head--;
				tail = head + 1;
				total -= characters.advances[head];
			} else if (head - 0 > count - tail) {
				total -= characters.advances[--head];
			} else {
				total -= characters.advances[tail++];
			}
		}
		if (total + ellipsis <= width) {
			std::string result(characters.starts[0], characters.starts[head]);
			result += kEllipsis;
			result.append(characters.starts[tail], characters.starts[count]);
			return result;
		}
	}
	return "";
}

} // namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

// fFontFace starts as NULL and is looked up by FontFace::Of() when the font is first measured.
BFont::BFont()
	: fSize(12), fShear(90), fRotation(0), fFalseBoldWidth(0), fSpacing(B_BITMAP_SPACING),
	  fEncoding(0), fFace(B_REGULAR_FACE), fFlags(0), fFontFace(NULL)
{
	CopyName(fFamily, "DejaVu Sans");
	CopyName(fStyle, "Book");
}

BFont::BFont(const BFont& font) : fFontFace(NULL)
{
	*this = font;
}

// A NULL font gives the default font.
BFont::BFont(const BFont* font) : BFont()
{
	if (font != NULL)
		*this = *font;
}

BFont::~BFont() {}

BFont&
BFont::operator=(const BFont& font)
{
	memcpy(fFamily, font.fFamily, sizeof(fFamily));
	memcpy(fStyle, font.fStyle, sizeof(fStyle));
	fSize = font.fSize;
	fShear = font.fShear;
	fRotation = font.fRotation;
	fFalseBoldWidth = font.fFalseBoldWidth;
	fSpacing = font.fSpacing;
	fEncoding = font.fEncoding;
	fFace = font.fFace;
	fFlags = font.fFlags;
	// Another thread may be resolving the source font in FontFace::Of() at this moment; the
	// acquire load pairs with the release store there.
	fFontFace = __atomic_load_n(&font.fFontFace, __ATOMIC_ACQUIRE);
	return *this;
}

// fFontFace is left out because it is only a cache: a font already resolved equals the same font
// not yet resolved.
bool
BFont::operator==(const BFont& font) const
{
	return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0 &&
		   fSize == font.fSize && fShear == font.fShear && fRotation == font.fRotation &&
		   fFalseBoldWidth == font.fFalseBoldWidth && fSpacing == font.fSpacing &&
		   fEncoding == font.fEncoding && fFace == font.fFace && fFlags == font.fFlags;
}

// A NULL style means "Book"; a NULL family is not found. On failure the font stays as it was.
status_t
BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	FontFace* face = FontFace::Find(family, style != NULL ? style : "Book");
	if (face == NULL)
		return B_NAME_NOT_FOUND;
	// The names come from the face, so the font takes fontconfig's spelling, whatever case the
	// caller used.
	CopyName(fFamily, face->Family());
	CopyName(fStyle, face->Style());
	// Any style containing "Bold" counts, so "Bold Oblique" is B_BOLD_FACE too.
	fFace = strcasestr(fStyle, "Bold") != NULL ? B_BOLD_FACE : B_REGULAR_FACE;
	fFontFace = face;
	return B_OK;
}

void
BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != NULL)
		memcpy(*family, fFamily, sizeof(fFamily));
	if (style != NULL)
		memcpy(*style, fStyle, sizeof(fStyle));
}

void
BFont::SetSize(float size)
{
	// Negative sizes and NaN both fail the comparison and become 0.
	fSize = size > 0 ? size : 0;
}

void
BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	FontFace* face = FontFace::Of(*this);
	if (face == NULL) {
		*height = font_height{0, 0, 0};
		return;
	}
	face->GetHeight(fSize, height);
}

float
BFont::StringWidth(const char* string) const
{
	return string != NULL ? StringWidth(string, (int32)strlen(string)) : 0;
}

// length is a limit in bytes, not characters, and a terminating zero before it ends the text. The
// font lock is taken here, so a caller must not hold it.
float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	FontFace* face = FontFace::Of(*this);
	if (face == NULL)
		return 0;
	const char* end = string + strnlen(string, length);
	float width = 0;
	std::lock_guard<std::mutex> guard(FontFace::Lock());
	FontStrike* strike = face->StrikeAt(fSize);
	while (string < end)
		width += strike->Advance(BPrivate::NextCodePoint(string, end));
	return width;
}

void
BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
					   float widthArray[]) const
{
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void
BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	if (inOut == NULL)
		return;
	std::string result = Truncate(*this, inOut->String(), mode, width);
	inOut->SetTo(result.c_str());
}

// Each result needs room for the string and 3 more bytes (the ellipsis).
void
BFont::GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode, float width,
						   char* resultArray[]) const
{
	for (int32 i = 0; i < numStrings; i++) {
		std::string result = Truncate(*this, stringArray[i], mode, width);
		memcpy(resultArray[i], result.c_str(), result.size() + 1);
	}
}

void
BFont::PrintToStream() const
{
	printf("BFont(family: %s, style: %s, size: %.1f)\n", fFamily, fStyle, fSize);
}
