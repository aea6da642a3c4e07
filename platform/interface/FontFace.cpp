// Faces through fontconfig and FreeType, glyph caches per size.
#include "interface/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <math.h>
#include <string.h>
#include <strings.h>

namespace BPrivate {

namespace {

FT_Library
Library()
{
	// Runs once. A failed start is remembered as NULL, and Find() then returns NULL for faces not
	// yet opened.
	static FT_Library sLibrary = [] {
		FT_Library library = NULL;
		if (FT_Init_FreeType(&library) != 0)
			return (FT_Library)NULL;
		return library;
	}();
	return sLibrary;
}

// Every face opened so far, by "family/style"; faces live as long as the process.
std::unordered_map<std::string, std::unique_ptr<FontFace>>&
Faces()
{
	static std::unordered_map<std::string, std::unique_ptr<FontFace>> sFaces;
	return sFaces;
}

// Sizes are cached in 1/64 pixel steps, FreeType's own unit.
int32
SizeKey(float size)
{
	return (int32)lroundf(size * 64);
}

} // namespace

// Guards the face table and the strikes with their glyphs. Find() takes it itself, whereas
// StrikeAt() and Advance() are called with it held, so a face must be resolved before locking.
std::mutex&
FontFace::Lock()
{
	static std::mutex sLock;
	return sLock;
}

FontFace::FontFace(void* face, const std::string& family, const std::string& style)
	: fFace(face), fFamily(family), fStyle(style)
{
}

FontFace::~FontFace()
{
	// The strikes release FT_Size objects that belong to the face. FT_Done_Face() frees those as
	// well, so the strikes must go first, not with the members after this body.
	fStrikes.clear();
	FT_Done_Face((FT_Face)fFace);
}

// Opened faces are kept under the names as passed, so another spelling of the same font gets an
// entry of its own. Misses are not kept: an unknown font asks fontconfig at each call.
FontFace*
FontFace::Find(const char* family, const char* style)
{
	if (family == NULL || style == NULL)
		return NULL;
	std::lock_guard<std::mutex> guard(Lock());
	std::string key = std::string(family) + "/" + style;
	auto found = Faces().find(key);
	if (found != Faces().end())
		return found->second.get();
	if (Library() == NULL || !FcInit())
		return NULL;

	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family);
	FcPatternAddString(pattern, FC_STYLE, (const FcChar8*)style);
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* match = FcFontMatch(NULL, pattern, &result);
	FcPatternDestroy(pattern);
	if (match == NULL)
		return NULL;

	FontFace* face = NULL;
	FcChar8* matchedFamily = NULL;
	FcChar8* matchedStyle = NULL;
	FcChar8* file = NULL;
	int index = 0;
	// fontconfig always answers with something; only the font asked for will do.
	if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
		FcPatternGetString(match, FC_STYLE, 0, &matchedStyle) == FcResultMatch &&
		FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
		strcasecmp((const char*)matchedFamily, family) == 0 &&
		strcasecmp((const char*)matchedStyle, style) == 0) {
		FcPatternGetInteger(match, FC_INDEX, 0, &index);
		FT_Face ftFace = NULL;
		if (FT_New_Face(Library(), (const char*)file, index, &ftFace) == 0) {
			// The constructor copies the names into strings; matchedFamily and matchedStyle belong
			// to match, which is destroyed below.
			face = new FontFace(ftFace, (const char*)matchedFamily, (const char*)matchedStyle);
			Faces()[key].reset(face);
		}
	}
	FcPatternDestroy(match);
	return face;
}

FontFace*
FontFace::Of(const BFont& font)
{
	// Shared fonts (be_plain_font) resolve from any thread; every thread finds the same face.
	FontFace* face = __atomic_load_n(&font.fFontFace, __ATOMIC_ACQUIRE);
	if (face == NULL) {
		face = Find(font.fFamily, font.fStyle);
		// A NULL result is stored as well, which simply means that the next call searches again.
		__atomic_store_n(&font.fFontFace, face, __ATOMIC_RELEASE);
	}
	return face;
}

// Scales font units to the size. With 1000 units per em, ascender 800, descender -200, height 1100
// and size 10, the ascent is 8, the descent 2 and the leading 1. The descender is negative below
// the baseline, hence its changed sign.
void
FontFace::GetHeight(float size, font_height* height) const
{
	FT_Face face = (FT_Face)fFace;
	float scale = size / face->units_per_EM;
	height->ascent = face->ascender * scale;
	height->descent = -face->descender * scale;
	height->leading = (face->height - face->ascender + face->descender) * scale;
	if (height->leading < 0)
		height->leading = 0;
}

// The caller holds Lock(), since a new size adds to fStrikes. A size of 12.3 becomes key 787 and
// is rendered at 12.296875, so sizes that round to the same key share a strike. The pointer stays
// valid as the map grows, because each strike is allocated on its own.
FontStrike*
FontFace::StrikeAt(float size)
{
	int32 key = SizeKey(size);
	std::unique_ptr<FontStrike>& strike = fStrikes[key];
	if (!strike)
		strike.reset(new FontStrike(fFace, key / 64.0f));
	return strike.get();
}

FontStrike::FontStrike(void* face, float size) : fFace(face), fSize(NULL)
{
	memset(fAscii, 0, sizeof(fAscii));
	FT_Size ftSize = NULL;
	if (FT_New_Size((FT_Face)face, &ftSize) == 0) {
		// FT_Set_Char_Size() acts on the face's active size, so the new one has to be activated
		// first. At 72 dpi a point is one pixel.
		FT_Activate_Size(ftSize);
		FT_Set_Char_Size((FT_Face)face, 0, (FT_F26Dot6)lroundf(size * 64), 72, 72);
		fSize = ftSize;
	}
}

FontStrike::~FontStrike()
{
	if (fSize != NULL)
		FT_Done_Size((FT_Size)fSize);
}

// ASCII is looked up by index and the rest in a map. _Render() stores what it makes, so a
// character is rendered once per strike.
const Glyph*
FontStrike::_Find(uint32 codePoint)
{
	if (codePoint < 128) {
		if (fAscii[codePoint] == NULL)
			fAscii[codePoint] = _Render(codePoint);
		return fAscii[codePoint];
	}
	auto found = fOthers.find(codePoint);
	if (found != fOthers.end())
		return found->second.get();
	return _Render(codePoint);
}

// Returns a glyph even when loading fails: it is blank with no advance, and it is cached like the
// others, so the failure is not tried again.
const Glyph*
FontStrike::_Render(uint32 codePoint)
{
	std::unique_ptr<Glyph> glyph(new Glyph{0, 0, 0, 0, 0, {}});
	FT_Face face = (FT_Face)fFace;
	// Control characters (a line's newline) neither show nor take room.
	if (fSize != NULL && codePoint >= 0x20) {
		// All strikes of a face share one FT_Face, and another may have activated its size since.
		FT_Activate_Size((FT_Size)fSize);
		FT_UInt index = FT_Get_Char_Index(face, codePoint);
		if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
			FT_GlyphSlot slot = face->glyph;
			// The unhinted advance, so widths scale with the size as the platform's do.
			glyph->advance = slot->linearHoriAdvance / 65536.0f;
			const FT_Bitmap& bitmap = slot->bitmap;
			// A space has no bitmap: it keeps its advance and has no coverage.
			if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) {
				glyph->left = slot->bitmap_left;
				glyph->top = slot->bitmap_top;
				glyph->width = bitmap.width;
				glyph->height = bitmap.rows;
				glyph->coverage.resize((size_t)bitmap.width * bitmap.rows);
				// Rows are copied one by one because FreeType's pitch may differ from the width;
				// coverage is packed without padding.
				for (uint32 row = 0; row < bitmap.rows; row++) {
					memcpy(&glyph->coverage[(size_t)row * bitmap.width],
						   bitmap.buffer + (ptrdiff_t)row * bitmap.pitch, bitmap.width);
				}
			}
		}
	}
	// Taken before the move below. The glyph itself stays where it is when the containers grow.
	const Glyph* result = glyph.get();
	if (codePoint < 128)
		fAsciiStore.push_back(std::move(glyph));
	else
		fOthers[codePoint] = std::move(glyph);
	return result;
}

// Needs string < end. Malformed or cut off input gives 0xfffd and moves on by one byte, so a
// caller's loop reaches the end in any case.
uint32
NextMultiByteCodePoint(const char*& string, const char* end)
{
	const uint8* s = (const uint8*)string;
	uint8 first = s[0];
	int32 length = first < 0x80				? 1
				   : (first & 0xe0) == 0xc0 ? 2
				   : (first & 0xf0) == 0xe0 ? 3
				   : (first & 0xf8) == 0xf0 ? 4
											: 0;
	if (length == 0 || string + length > end) {
		string++;
		return 0xfffd;
	}
	// The shift keeps the lead byte's payload bits. For e2 80 a6 the mask is 0x0f, leaving 2; the
	// following bytes make it 0x80 and then 0x2026.
	uint32 codePoint = length == 1 ? first : first & (0x7f >> length);
	for (int32 i = 1; i < length; i++) {
		if ((s[i] & 0xc0) != 0x80) {
			string++;
			return 0xfffd;
		}
		codePoint = (codePoint << 6) | (s[i] & 0x3f);
	}
	string += length;
	return codePoint;
}

} // namespace BPrivate
