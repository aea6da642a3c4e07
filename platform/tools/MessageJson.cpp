// The JSON form of a message, as be-msg --json writes it.
#include "tools/MessageJson.h"

#include <Entry.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <charconv>
#include <type_traits>

#include "support/Utf8.h"

namespace BPrivate {

namespace {

// Deeper nesting than this is printed as bytes rather than followed.
const int kMaxDepth = 64;

} // namespace

void
AppendJsonString(std::string& out, const char* text, size_t length)
{
	out += '"';
	for (size_t i = 0; i < length; i++) {
		unsigned char c = text[i];
		switch (c) {
		case '"':
			out += "\\\"";
			continue;
		case '\\':
			out += "\\\\";
			continue;
		case '\n':
			out += "\\n";
			continue;
		case '\r':
			out += "\\r";
			continue;
		case '\t':
			out += "\\t";
			continue;
		}
		if (c < 0x20) {
			char escape[8];
			snprintf(escape, sizeof(escape), "\\u%04x", c);
			out += escape;
			continue;
		}
		if (c < 0x80) {
			out += (char)c;
			continue;
		}
		// Well-formed UTF-8 goes through; each byte of anything else becomes U+FFFD, so the
		// output is always valid JSON.
		size_t sequence = BPrivate::Utf8SequenceLength(text + i, length - i);
		if (sequence > 0) {
			out.append(text + i, sequence);
			// The loop's own i++ covers the last byte: a three-byte sequence at 5 sets i to 7, and
			// the next round starts at 8.
			i += sequence - 1;
		} else
			out += "\xef\xbf\xbd";
	}
	out += '"';
}

namespace {

// Packs three bytes into 24 bits and writes them as four 6-bit digits, padding a short last group
// with '='. The single byte 0x4d becomes the group 0x4d0000, digits 19 and 16, hence "TQ==". Empty
// data gives an empty JSON string.
void
AppendBase64(std::string& out, const uint8* data, size_t size)
{
	static const char kDigits[] =
		"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	out += '"';
	for (size_t i = 0; i < size; i += 3) {
		uint32 group = (uint32)data[i] << 16;
		if (i + 1 < size)
			group |= (uint32)data[i + 1] << 8;
		if (i + 2 < size)
			group |= data[i + 2];
		out += kDigits[(group >> 18) & 63];
		out += kDigits[(group >> 12) & 63];
		out += i + 1 < size ? kDigits[(group >> 6) & 63] : '=';
		out += i + 2 < size ? kDigits[group & 63] : '=';
	}
	out += '"';
}

// Four printable ASCII characters as text, anything else as the number.
void
AppendCode(std::string& out, uint32 code)
{
	char text[4] = {(char)(code >> 24), (char)(code >> 16), (char)(code >> 8), (char)code};
	// A byte from 0x80 up fails this test whether char is signed (negative) or unsigned (above
	// 0x7e). So 0x41424344 is written as "ABCD", but 1 as the number 1, because its upper bytes
	// are zero.
	for (char c : text) {
		if (c < 0x20 || c > 0x7e) {
			out += std::to_string(code);
			return;
		}
	}
	AppendJsonString(out, text, 4);
}

template <typename T>
void
AppendNumber(std::string& out, T value)
{
	// A NaN differs from itself. Infinity minus infinity is NaN, which differs from 0, while a
	// finite value minus itself is 0.
	if constexpr (std::is_floating_point_v<T>) {
		// JSON has no infinities or NaN.
		if (value != value || value - value != 0) {
			out += "null";
			return;
		}
	}
	char text[64];
	// to_chars ignores the locale, so the decimal point is always a dot, and it gives
	// floating-point values the shortest text that reads back the same. It writes no NUL, hence
	// the append up to result.ptr.
	std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
	out.append(text, result.ptr);
}

// Writes nothing and returns false when the size is not that of T, which leaves the caller free to
// fall back to bytes. The copy avoids an unaligned read.
template <typename T>
bool
AppendIf(std::string& out, const void* data, ssize_t size)
{
	if (size != sizeof(T))
		return false;
	T value;
	memcpy(&value, data, sizeof(T));
	AppendNumber(out, value);
	return true;
}

// Declared ahead because messages and items call each other: an item may itself be a message.
void AppendMessageJson(std::string& out, const BMessage& message, int depth);

void
AppendItemJson(std::string& out, const BMessage& message, const char* name, type_code type,
			   int32 index, int depth)
{
	const void* data;
	ssize_t size;
	message.FindData(name, type, index, &data, &size);
	// A case sets this only once it has written the whole value. Cases that fail must leave out
	// untouched, or the base64 fallback would follow a half-written value and break the JSON.
	bool done = false;
	switch (type) {
	case B_INT8_TYPE:
		done = AppendIf<int8>(out, data, size);
		break;
	case B_UINT8_TYPE:
		done = AppendIf<uint8>(out, data, size);
		break;
	case B_INT16_TYPE:
		done = AppendIf<int16>(out, data, size);
		break;
	case B_UINT16_TYPE:
		done = AppendIf<uint16>(out, data, size);
		break;
	case B_INT32_TYPE:
		done = AppendIf<int32>(out, data, size);
		break;
	case B_UINT32_TYPE:
		done = AppendIf<uint32>(out, data, size);
		break;
	case B_INT64_TYPE:
		done = AppendIf<int64>(out, data, size);
		break;
	case B_UINT64_TYPE:
		done = AppendIf<uint64>(out, data, size);
		break;
	case B_FLOAT_TYPE:
		done = AppendIf<float>(out, data, size);
		break;
	case B_DOUBLE_TYPE:
		done = AppendIf<double>(out, data, size);
		break;
	case B_BOOL_TYPE:
		if (size == 1) {
			out += *(const uint8*)data != 0 ? "true" : "false";
			done = true;
		}
		break;
	case B_STRING_TYPE:
		// The stored size may include the terminator, so the text ends at the first NUL or at
		// size, whichever comes first.
		AppendJsonString(out, (const char*)data, strnlen((const char*)data, size));
		done = true;
		break;
	case B_REF_TYPE: {
		entry_ref ref;
		if (message.FindRef(name, index, &ref) == B_OK) {
			out += "{\"device\": ";
			AppendNumber(out, ref.device);
			out += ", \"directory\": ";
			AppendNumber(out, ref.directory);
			out += ", \"name\": ";
			if (ref.name != NULL)
				AppendJsonString(out, ref.name, strlen(ref.name));
			else
				out += "null";
			// The folder's path, which the host needs to find the entry again: a reader of
			// the JSON (parlora-post --from) then names the same file.
			struct stat folder;
			// The path is left out unless it currently leads to a directory, so readers must treat
			// this key as optional.
			if (ref.directory_path != NULL && stat(ref.directory_path, &folder) == 0 &&
				S_ISDIR(folder.st_mode)) {
				out += ", \"directory_path\": ";
				AppendJsonString(out, ref.directory_path, strlen(ref.directory_path));
			}
			out += "}";
			done = true;
		}
		break;
	}
	case B_MESSAGE_TYPE: {
		BMessage nested;
		// The outermost message has depth 0. A message item found at depth 64 is not unpacked but
		// written as base64, which bounds the recursion and so the stack used by deeply nested
		// input.
		if (depth < kMaxDepth && message.FindMessage(name, index, &nested) == B_OK) {
			AppendMessageJson(out, nested, depth + 1);
			done = true;
		}
		break;
	}
	}
	// Every other type, and items of a known type that do not have its shape, as bytes.
	if (!done)
		AppendBase64(out, (const uint8*)data, size);
}

void
AppendMessageJson(std::string& out, const BMessage& message, int depth)
{
	out += "{\"what\": ";
	AppendCode(out, message.what);
	out += ", \"fields\": [";
	char* name;
	type_code type;
	int32 count;
	// Walks the fields by index across all types until GetInfo fails. Each field's values form an
	// array even when there is just one, so a reader need not tell the two cases apart.
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		if (i > 0)
			out += ", ";
		out += "{\"name\": ";
		AppendJsonString(out, name, strlen(name));
		out += ", \"type\": ";
		AppendCode(out, type);
		out += ", \"values\": [";
		for (int32 index = 0; index < count; index++) {
			if (index > 0)
				out += ", ";
			AppendItemJson(out, message, name, type, index, depth);
		}
		out += "]}";
	}
	out += "]}";
}

} // namespace

void
AppendMessageJson(std::string& out, const BMessage& message)
{
	AppendMessageJson(out, message, 0);
}

} // namespace BPrivate
