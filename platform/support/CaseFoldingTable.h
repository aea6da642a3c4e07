// The table behind FoldCase: every code point that folds to another, in ascending order.
#ifndef _SUPPORT_CASE_FOLDING_TABLE_H
#define _SUPPORT_CASE_FOLDING_TABLE_H

#include <stddef.h>
#include <stdint.h>

namespace BPrivate {

struct CaseFoldingPair
{
	uint32_t code;
	uint32_t folded;
};

extern const CaseFoldingPair kCaseFoldingTable[];
extern const size_t kCaseFoldingTableSize;

} // namespace BPrivate

#endif // _SUPPORT_CASE_FOLDING_TABLE_H
