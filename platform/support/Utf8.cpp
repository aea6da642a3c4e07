/*
 * Decodes and encodes single UTF-8 characters. The decoder validates the sequence at the front of
 * a buffer and returns its byte count, or 0 for malformed or cut-off input; the encoder appends a
 * code point's bytes without validating it. Neither keeps state between calls.
 */
#include "support/Utf8.h"

namespace BPrivate {

size_t
Utf8SequenceLength(const char* text, size_t length, uint32_t* code)
{
	// Read before length is looked at, so the caller must pass at least one byte.
	unsigned char lead = (unsigned char)text[0];
	size_t sequence;
	uint32_t value;
	if (lead < 0x80) {
		sequence = 1;
		value = lead;
	} else if (lead >= 0xc2 && lead <= 0xdf) {
		sequence = 2;
		value = lead & 0x1f;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		sequence = 3;
		value = lead & 0x0f;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		sequence = 4;
		value = lead & 0x07;
	} else
		return 0;
	if (sequence > length)
		return 0;
	for (size_t i = 1; i < sequence; i++) {
		unsigned char next = (unsigned char)text[i];
		if ((next & 0xc0) != 0x80)
			return 0;
		value = (value << 6) | (next & 0x3f);
	}
	// Overlong forms and surrogates can only be told from the finished value: e0 80 80 decodes to
	// 0, below 0x800, and is refused. Two-byte overlongs never get here, as leads c0 and c1 are
	// excluded above.
	if ((sequence == 3 && (value < 0x800 || (value >= 0xd800 && value <= 0xdfff))) ||
		(sequence == 4 && (value < 0x10000 || value > 0x10ffff)))
		return 0;
	if (code != NULL)
		*code = value;
	return sequence;
}

void
AppendUtf8(std::string& out, uint32_t code)
{
	if (code < 0x80)
		out.push_back((char)code);
	else if (code < 0x800) {
		out.push_back((char)(0xc0 | (code >> 6)));
		out.push_back((char)(0x80 | (code & 0x3f)));
	} else if (code < 0x10000) {
		out.push_back((char)(0xe0 | (code >> 12)));
		out.push_back((char)(0x80 | ((code >> 6) & 0x3f)));
		out.push_back((char)(0x80 | (code & 0x3f)));
	} else {
		out.push_back((char)(0xf0 | (code >> 18)));
		out.push_back((char)(0x80 | ((code >> 12) & 0x3f)));
		out.push_back((char)(0x80 | ((code >> 6) & 0x3f)));
		out.push_back((char)(0x80 | (code & 0x3f)));
	}
}

} // namespace BPrivate
