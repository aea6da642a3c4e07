#include "support/CaseFolding.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "support/Utf8.h"

#include "CaseFoldingTable.h"

namespace BPrivate {

static const uint64_t kEach = 0x0101010101010101ull;
static const uint64_t kHighBits = 0x8080808080808080ull;

static uint32_t
LookUp(uint32_t code)
{
	const CaseFoldingPair* end = kCaseFoldingTable + kCaseFoldingTableSize;
	const CaseFoldingPair* found = std::lower_bound(
		kCaseFoldingTable, end, code,
		[](const CaseFoldingPair& pair, uint32_t wanted) { return pair.code < wanted; });
	return found != end && found->code == code ? found->folded : code;
}

// The characters of two bytes in UTF-8 (Latin, Greek, Cyrillic, Hebrew, Arabic ...), which
// a text folds many of, looked up at once.
static const uint32_t kTwoByteEnd = 0x800;

uint32_t
FoldCase(uint32_t code)
{
	if (code < 0x80)
		return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
	if (code < kTwoByteEnd) {
		static const std::vector<uint32_t> sTwoByte = [] {
			std::vector<uint32_t> folded(kTwoByteEnd);
			for (uint32_t c = 0; c < kTwoByteEnd; c++)
				folded[c] = LookUp(c);
			return folded;
		}();
		return sTwoByte[code];
	}
	return LookUp(code);
}

namespace {

// The length of the ASCII bytes that text starts with.
size_t
AsciiRun(const char* text, size_t length)
{
	size_t i = 0;
	for (; i + 8 <= length; i += 8) {
		uint64_t word;
		memcpy(&word, text + i, 8);
		if ((word & kHighBits) != 0)
			break;
	}
	while (i < length && (unsigned char)text[i] < 0x80)
		i++;
	return i;
}

// ASCII text, folded eight bytes at a time.
void
AppendFoldedAscii(const char* text, size_t length, std::string& folded)
{
	size_t at = folded.size();
	folded.resize(at + length);
	char* out = folded.data() + at;
	size_t i = 0;
	for (; i + 8 <= length; i += 8) {
		uint64_t word;
		memcpy(&word, text + i, 8);
		// With every byte below 0x80 no sum carries into the next byte: the high bit of
		// each byte of atLeastA tells byte >= 'A', that of aboveZ byte > 'Z'.
		uint64_t atLeastA = word + kEach * (0x80 - 'A');
		uint64_t aboveZ = word + kEach * (0x7f - 'Z');
		word |= (atLeastA & ~aboveZ & kHighBits) >> 2;
		memcpy(out + i, &word, 8);
	}
	for (; i < length; i++)
		out[i] = text[i] >= 'A' && text[i] <= 'Z' ? text[i] + ('a' - 'A') : text[i];
}

} // namespace

void
AppendFoldedCase(const char* text, size_t length, std::string& folded)
{
	// Plain ASCII, nearly every byte of most texts, goes in runs between the other characters.
	size_t i = 0;
	while (i < length) {
		size_t run = AsciiRun(text + i, length - i);
		AppendFoldedAscii(text + i, run, folded);
		i += run;
		if (i == length)
			break;
		uint32_t code;
		size_t sequence = Utf8SequenceLength(text + i, length - i, &code);
		if (sequence == 0) {
			folded.push_back(text[i]);
			i++;
			continue;
		}
		uint32_t to = FoldCase(code);
		if (to == code)
			folded.append(text + i, sequence);
		else
			AppendUtf8(folded, to);
		i += sequence;
	}
}

void
FoldCase(const char* text, size_t length, std::string& folded)
{
	folded.clear();
	AppendFoldedCase(text, length, folded);
}

std::string
FoldCase(const std::string& text)
{
	std::string folded;
	FoldCase(text.data(), text.size(), folded);
	return folded;
}

} // namespace BPrivate
