#include "support/CaseFolding.h"

#include <string.h>

#include <algorithm>

#include "support/Utf8.h"

#include "CaseFoldingTable.h"

namespace BPrivate {

static const uint64_t kEach = 0x0101010101010101ull;
static const uint64_t kHighBits = 0x8080808080808080ull;

uint32_t
FoldCase(uint32_t code)
{
	if (code < 0x80)
		return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
	const CaseFoldingPair* end = kCaseFoldingTable + kCaseFoldingTableSize;
	const CaseFoldingPair* found = std::lower_bound(
		kCaseFoldingTable, end, code,
		[](const CaseFoldingPair& pair, uint32_t wanted) { return pair.code < wanted; });
	return found != end && found->code == code ? found->folded : code;
}

void
FoldCase(const char* text, size_t length, std::string& folded)
{
	// Plain ASCII, nearly every byte of most texts, is folded eight bytes at a time.
	folded.resize(length);
	char* out = folded.data();
	size_t i = 0;
	for (; i + 8 <= length; i += 8) {
		uint64_t word;
		memcpy(&word, text + i, 8);
		if ((word & kHighBits) != 0)
			break;
		// With every byte below 0x80 no sum carries into the next byte: the high bit of
		// each byte of atLeastA tells byte >= 'A', that of aboveZ byte > 'Z'.
		uint64_t atLeastA = word + kEach * (0x80 - 'A');
		uint64_t aboveZ = word + kEach * (0x7f - 'Z');
		word |= (atLeastA & ~aboveZ & kHighBits) >> 2;
		memcpy(out + i, &word, 8);
	}
	for (; i < length && (unsigned char)text[i] < 0x80; i++)
		out[i] = text[i] >= 'A' && text[i] <= 'Z' ? text[i] + ('a' - 'A') : text[i];
	folded.resize(i);
	while (i < length) {
		unsigned char byte = (unsigned char)text[i];
		if (byte < 0x80) {
			folded.push_back(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
			i++;
			continue;
		}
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

std::string
FoldCase(const std::string& text)
{
	std::string folded;
	FoldCase(text.data(), text.size(), folded);
	return folded;
}

} // namespace BPrivate
