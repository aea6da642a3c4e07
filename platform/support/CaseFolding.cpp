#include "support/CaseFolding.h"

#include <algorithm>

#include "support/Utf8.h"

#include "CaseFoldingTable.h"

namespace BPrivate {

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
	folded.clear();
	folded.reserve(length);
	size_t i = 0;
	while (i < length) {
		unsigned char byte = (unsigned char)text[i];
		// Plain ASCII, nearly every byte of most texts, needs no look-up.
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
