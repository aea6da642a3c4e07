// Feeds arbitrary text to the attribute tools' value parser (the first byte picks the type),
// and arbitrary stored bytes to their printer. A parsed value has its type's size; what is
// printed is safe for a terminal.
#include <TypeConstants.h>

#include <string.h>

#include <string>

#include "tools/AttributeValues.h"

namespace {

const char* const kTypes[] = {"string", "mime", "int32", "int64", "bool", "float", "double", "raw"};

size_t
SizeOf(type_code type)
{
	switch (type) {
	case B_INT32_TYPE:
	case B_FLOAT_TYPE:
		return 4;
	case B_INT64_TYPE:
	case B_DOUBLE_TYPE:
		return 8;
	case B_BOOL_TYPE:
		return 1;
	default:
		return 0;
	}
}

void
CheckPrintable(const std::string& text)
{
	for (unsigned char c : text) {
		if (c < 0x20 || c == 0x7f)
			__builtin_trap();
	}
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	type_code type;
	if (!BPrivate::AttributeTypeByName(kTypes[data[0] % 8], type))
		__builtin_trap();
	std::string text((const char*)data + 1, size - 1);

	std::string value, error;
	if (BPrivate::ParseAttributeValue(type, text, value, error)) {
		if (SizeOf(type) != 0 && value.size() != SizeOf(type))
			__builtin_trap();
		CheckPrintable(BPrivate::FormatAttributeValue(type, value));
	} else {
		if (error.empty())
			__builtin_trap();
		CheckPrintable(error);
	}
	// The same bytes as a stored value of the type, as catattr finds it on a file.
	CheckPrintable(BPrivate::FormatAttributeValue(type, text));
	return 0;
}
