// Outside text made safe to show on a terminal.
#ifndef _SUPPORT_PRINTABLE_TEXT_H
#define _SUPPORT_PRINTABLE_TEXT_H

#include <stddef.h>

#include <string>

namespace BPrivate {

// `text` with every byte that a terminal would act on written as a C escape: control
// characters (\n, \t, \033 ...), DEL, the C1 controls (\u009b ...), bytes that are not
// well-formed UTF-8 (\377), and the backslash and double quote themselves. Well-formed
// printable UTF-8 stays as it is. For every human-readable output of text from outside.
std::string PrintableText(const char* text, size_t length);
std::string PrintableText(const std::string& text);
// Appends what PrintableText gives, without a string of its own.
void AppendPrintableText(std::string& out, const char* text, size_t length);
// The same escapes for text printed as lines that a person reads: its line feeds stay line
// breaks, and a backslash or a double quote stays itself; only what a terminal would act on
// is escaped.
std::string PrintableLines(const std::string& text);

} // namespace BPrivate

#endif // _SUPPORT_PRINTABLE_TEXT_H
