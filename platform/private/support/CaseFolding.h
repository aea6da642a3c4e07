// Text compared without regard to case, by Unicode's simple case folding: each character
// folds to one character (U+1E9E to U+00DF, U+212A KELVIN SIGN to "k"), so a folded text can
// be searched for another folded one. What searches text for a user's words folds both.
#ifndef _SUPPORT_CASE_FOLDING_H
#define _SUPPORT_CASE_FOLDING_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace BPrivate {

// The simple case folding of a code point; the code point itself when it has none.
uint32_t FoldCase(uint32_t code);

// text folded into `folded` (which is replaced): every well-formed UTF-8 character folded,
// bytes that are not well-formed UTF-8 kept as they are.
void FoldCase(const char* text, size_t length, std::string& folded);
// The same, appended to `folded`.
void AppendFoldedCase(const char* text, size_t length, std::string& folded);
std::string FoldCase(const std::string& text);

} // namespace BPrivate

#endif // _SUPPORT_CASE_FOLDING_H
