#include "support/PrintableText.h"

#include <stdio.h>

#include "support/Utf8.h"

namespace BPrivate {

// With `controlsOnly`, line feeds, backslashes and double quotes stay as they are.
static std::string
Escaped(const char* text, size_t length, bool controlsOnly)
{
	std::string out;
	out.reserve(length);
	char escape[8];
	for (size_t i = 0; i < length;) {
		unsigned char c = text[i];
		const char* named = NULL;
		switch (c) {
		case '\\':
			named = "\\\\";
			break;
		case '"':
			named = "\\\"";
			break;
		case '\a':
			named = "\\a";
			break;
		case '\b':
			named = "\\b";
			break;
		case '\t':
			named = "\\t";
			break;
		case '\n':
			named = "\\n";
			break;
		case '\v':
			named = "\\v";
			break;
		case '\f':
			named = "\\f";
			break;
		case '\r':
			named = "\\r";
			break;
		}
		if (controlsOnly && (c == '\n' || c == '\\' || c == '"')) {
			out += char(c);
			i++;
			continue;
		}
		if (named != NULL) {
			out += named;
			i++;
			continue;
		}
		uint32_t code;
		size_t sequence = Utf8SequenceLength(text + i, length - i, &code);
		if (sequence == 0 || code < 0x20 || code == 0x7f) {
			// Octal, always three digits, so no following character joins the escape.
			snprintf(escape, sizeof(escape), "\\%03o", c);
			out += escape;
			i++;
		} else if (code >= 0x80 && code < 0xa0) {
			snprintf(escape, sizeof(escape), "\\u%04x", (unsigned)code);
			out += escape;
			i += sequence;
		} else {
			out.append(text + i, sequence);
			i += sequence;
		}
	}
	return out;
}

std::string
PrintableText(const char* text, size_t length)
{
	return Escaped(text, length, false);
}

std::string
PrintableText(const std::string& text)
{
	return PrintableText(text.data(), text.size());
}

std::string
PrintableLines(const std::string& text)
{
	return Escaped(text.data(), text.size(), true);
}

} // namespace BPrivate
