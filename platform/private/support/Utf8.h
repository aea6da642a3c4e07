// Well-formed UTF-8, as readers of outside text must check it.
#ifndef _SUPPORT_UTF8_H
#define _SUPPORT_UTF8_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace BPrivate {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of `text`, its code
// point in `code`; 0 when the bytes there are not one: a stray continuation byte, a lead
// byte C0, C1 or F5 to FF, a sequence cut short, an overlong form, an encoded surrogate or
// a code point past U+10FFFF. `length` must be at least 1.
size_t Utf8SequenceLength(const char* text, size_t length, uint32_t* code = NULL);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, uint32_t code);

} // namespace BPrivate

#endif // _SUPPORT_UTF8_H
