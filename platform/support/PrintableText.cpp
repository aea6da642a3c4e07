/*
 * Turns text of unknown content into text that can be shown, by escaping control characters and
 * bytes that are not valid UTF-8. The public functions differ only in where the result goes and
 * whether line feeds, backslashes and quotes are escaped; AppendEscaped does the work in one pass.
 */
#include "support/PrintableText.h"

#include <stdio.h>

#include "support/Utf8.h"

namespace BPrivate {

// With `controlsOnly`, line feeds, backslashes and double quotes stay as they are.
static void
AppendEscaped(std::string& out, const char* text, size_t length, bool controlsOnly)
{
	char escape[8];
	for (size_t i = 0; i < length;) {
		// Runs of plain ASCII, most of any text, go in at once.
		size_t run = i;
		while (run < length && (unsigned char)text[run] >= 0x20 && text[run] != 0x7f &&
			   (unsigned char)text[run] < 0x80 &&
			   (controlsOnly || (text[run] != '\\' && text[run] != '"')))
			run++;
		if (run > i) {
			out.append(text + i, run - i);
			i = run;
			continue;
		}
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
		// Tested before named, which the switch has already set for a line feed.
		if (controlsOnly && c == '\n') {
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
		// An invalid byte is escaped alone and decoding resumes at the next one, so 0xff becomes
		// \377; the control character 0x1b becomes \033.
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
}

void
AppendPrintableText(std::string& out, const char* text, size_t length)
{
	AppendEscaped(out, text, length, false);
}

std::string
PrintableText(const char* text, size_t length)
{
	std::string out;
	out.reserve(length);
	AppendEscaped(out, text, length, false);
	return out;
}

std::string
PrintableText(const std::string& text)
{
	return PrintableText(text.data(), text.size());
}

// Keeps the line structure, but tabs and carriage returns are still escaped.
std::string
PrintableLines(const std::string& text)
{
	std::string out;
	out.reserve(text.size());
	AppendEscaped(out, text.data(), text.size(), true);
	return out;
}

} // namespace BPrivate
