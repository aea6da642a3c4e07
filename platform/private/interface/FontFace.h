// FreeType faces found through fontconfig, and their glyphs cached per size. The same
// glyphs give BFont its metrics and the painter its text, so both always agree.
#ifndef _FONT_FACE_H
#define _FONT_FACE_H

#include <Font.h>
#include <SupportDefs.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace BPrivate {

// One rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph
{
	float advance;
	int32 left; // pixels from the pen to the bitmap's left column
	int32 top;	// rows from the baseline up to the bitmap's top row
	int32 width;
	int32 height;
	std::vector<uint8> coverage; // width x height, no padding
};

class FontStrike;

class FontFace
{
public:
	~FontFace();

	// The face for a family and style, NULL when fontconfig has none by that name.
	static FontFace* Find(const char* family, const char* style);
	// The face behind a font (resolved once and remembered in the font).
	static FontFace* Of(const BFont& font);

	const char* Family() const { return fFamily.c_str(); }
	const char* Style() const { return fStyle.c_str(); }

	void GetHeight(float size, font_height* height) const;
	// The face at a size. Lock() is held while it is used.
	FontStrike* StrikeAt(float size);

	// One lock for all FreeType work and every glyph cache.
	static std::mutex& Lock();

private:
	FontFace(void* face, const std::string& family, const std::string& style);

	void* fFace; // FT_Face
	std::string fFamily;
	std::string fStyle;
	std::unordered_map<int32, std::unique_ptr<FontStrike>> fStrikes;
};

class FontStrike
{
public:
	FontStrike(void* face, float size);
	~FontStrike();

	// Glyphs live as long as the strike; the pointer stays valid. Under FontFace::Lock().
	// Inline for the ASCII glyphs met before, which most text is made of.
	const Glyph* GlyphFor(uint32 codePoint)
	{
		if (codePoint < 128 && fAscii[codePoint] != NULL)
			return fAscii[codePoint];
		return _Find(codePoint);
	}
	float Advance(uint32 codePoint) { return GlyphFor(codePoint)->advance; }

private:
	const Glyph* _Find(uint32 codePoint);
	const Glyph* _Render(uint32 codePoint);

	void* fFace; // FT_Face
	void* fSize; // FT_Size
	const Glyph* fAscii[128];
	std::unordered_map<uint32, std::unique_ptr<Glyph>> fOthers;
	std::vector<std::unique_ptr<Glyph>> fAsciiStore;
};

// Decodes one character of more than one byte and advances; a malformed byte reads as
// U+FFFD.
uint32 NextMultiByteCodePoint(const char*& string, const char* end);

// Decodes one UTF-8 character and advances; a malformed byte reads as U+FFFD. Inline for
// ASCII, which most text is made of.
inline uint32
NextCodePoint(const char*& string, const char* end)
{
	uint8 first = (uint8)*string;
	if (first < 0x80) {
		string++;
		return first;
	}
	return NextMultiByteCodePoint(string, end);
}

} // namespace BPrivate

#endif // _FONT_FACE_H
