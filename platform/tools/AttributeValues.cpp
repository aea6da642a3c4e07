// Attribute types and values as the tools read and print them.
#include "tools/AttributeValues.h"

#include <Errors.h>
#include <Node.h>
#include <TypeConstants.h>

#include <errno.h>
#include <float.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

#include "support/PrintableText.h"

namespace BPrivate {

namespace {

struct TypeName
{
	const char* name;
	type_code type;
};

const TypeName kTypeNames[] = {
	{"string", B_STRING_TYPE}, {"mime", B_MIME_STRING_TYPE}, {"int32", B_INT32_TYPE},
	{"int64", B_INT64_TYPE},   {"bool", B_BOOL_TYPE},		 {"float", B_FLOAT_TYPE},
	{"double", B_DOUBLE_TYPE}, {"raw", B_RAW_TYPE},
};

std::string
Trimmed(const std::string& text)
{
	size_t start = text.find_first_not_of(" \t\r\n");
	if (start == std::string::npos)
		return std::string();
	return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

template <typename T>
std::string
Bytes(T value)
{
	return std::string((const char*)&value, sizeof(value));
}

// The bytes of a string need not be aligned for T, so they are copied out. The caller must have
// checked that data holds sizeof(T) bytes.
template <typename T>
T
Value(const std::string& data)
{
	T value;
	memcpy(&value, data.data(), sizeof(value));
	return value;
}

} // namespace

bool
AttributeTypeByName(const char* name, type_code& type)
{
	for (const TypeName& entry : kTypeNames) {
		if (strcmp(entry.name, name) == 0) {
			type = entry.type;
			return true;
		}
	}
	return false;
}

std::string
AttributeTypeName(type_code type)
{
	for (const TypeName& entry : kTypeNames) {
		if (entry.type == type)
			return entry.name;
	}
	// A type without a name is shown as its four bytes, high byte first, in quotes: 0x41424344
	// gives 'ABCD'. Bytes outside printable ASCII become '?', so the result can go straight to a
	// terminal.
	char code[7] = {
		'\'', (char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, '\'', '\0'};
	for (int i = 1; i < 5; i++) {
		if ((unsigned char)code[i] < 0x20 || (unsigned char)code[i] >= 0x7f)
			code[i] = '?';
	}
	return code;
}

// Turns typed text into the bytes to store. On failure error is set and data is left as it was.
bool
ParseAttributeValue(type_code type, const std::string& text, std::string& data, std::string& error)
{
	// Numbers and bools are read from the trimmed text; strings and raw data keep their
	// surrounding white space.
	std::string number = Trimmed(text);
	char* end = NULL;
	// strtoll and strtod set errno on overflow but do not reset it on success, so a stale value
	// would make the checks below refuse good input.
	errno = 0;
	switch (type) {
	case B_STRING_TYPE:
	case B_MIME_STRING_TYPE:
		// Stored with its NUL, as the platform's own tools do.
		data = text;
		if (data.empty() || data.back() != '\0')
			data += '\0';
		return true;
	case B_RAW_TYPE:
		data = text;
		return true;
	case B_INT32_TYPE: {
		// Base 0 takes the prefix into account: 0x10 is 16 and 010 is 8. The range is checked on
		// the wide value, because 3000000000 fits a long long but would change in the cast to
		// int32.
		long long value = strtoll(number.c_str(), &end, 0);
		if (number.empty() || *end != '\0' || errno != 0 || value < INT32_MIN ||
			value > INT32_MAX) {
			error = "not a 32-bit integer: \"" + PrintableText(number) + "\"";
			return false;
		}
		data = Bytes((int32)value);
		return true;
	}
	case B_INT64_TYPE: {
		long long value = strtoll(number.c_str(), &end, 0);
		// Empty text needs its own test: strtoll returns 0 for it with end at the terminator,
		// which would otherwise pass as a valid zero.
		if (number.empty() || *end != '\0' || errno != 0) {
			error = "not a 64-bit integer: \"" + PrintableText(number) + "\"";
			return false;
		}
		data = Bytes((int64)value);
		return true;
	}
	case B_BOOL_TYPE:
		if (number == "true" || number == "1" || number == "yes") {
			data = std::string(1, '\1');
			return true;
		}
		if (number == "false" || number == "0" || number == "no") {
			data = std::string(1, '\0');
			return true;
		}
		error = "not a bool (true or false): \"" + PrintableText(number) + "\"";
		return false;
	case B_FLOAT_TYPE:
	case B_DOUBLE_TYPE: {
		double value = strtod(number.c_str(), &end);
		if (number.empty() || *end != '\0' || errno != 0) {
			error = "not a number: \"" + PrintableText(number) + "\"";
			return false;
		}
		// A finite number too big for a float would be stored as an infinity.
		if (type == B_FLOAT_TYPE && std::isfinite(value) && std::fabs(value) > FLT_MAX) {
			error = "out of the range of a float: \"" + PrintableText(number) + "\"";
			return false;
		}
		data = type == B_FLOAT_TYPE ? Bytes((float)value) : Bytes(value);
		return true;
	}
	default:
		error = "unknown type";
		return false;
	}
}

std::string
FormatAttributeValue(type_code type, const std::string& data)
{
	char text[64];
	switch (type) {
	case B_STRING_TYPE:
	case B_MIME_STRING_TYPE:
		// Stops at the first NUL, so the stored terminator is not printed; data without one is
		// printed up to its size.
		return PrintableText(data.c_str(), strnlen(data.c_str(), data.size()));
	case B_INT32_TYPE:
		// A size that does not fit the type leaves the switch for the hex dump below, so Value
		// never reads past the data.
		if (data.size() != 4)
			break;
		snprintf(text, sizeof(text), "%" PRId32, Value<int32>(data));
		return text;
	case B_INT64_TYPE:
		if (data.size() != 8)
			break;
		snprintf(text, sizeof(text), "%" PRId64, Value<int64>(data));
		return text;
	case B_BOOL_TYPE:
		if (data.size() != 1)
			break;
		return data[0] != 0 ? "true" : "false";
	case B_FLOAT_TYPE:
		if (data.size() != 4)
			break;
		snprintf(text, sizeof(text), "%g", Value<float>(data));
		return text;
	case B_DOUBLE_TYPE:
		if (data.size() != 8)
			break;
		snprintf(text, sizeof(text), "%g", Value<double>(data));
		return text;
	default:
		break;
	}
	// Bytes 01 and ff come out as "01 ff"; empty data gives an empty string.
	std::string hex;
	for (size_t i = 0; i < data.size(); i++) {
		snprintf(text, sizeof(text), i == 0 ? "%02x" : " %02x", (unsigned char)data[i]);
		hex += text;
	}
	return hex;
}

status_t
ReadAttributeData(BNode& node, const char* name, const attr_info& info, std::string& data)
{
	data.resize(info.size);
	ssize_t read = node.ReadAttr(name, info.type, 0, data.data(), data.size());
	if (read < 0)
		return (status_t)read;
	// The read may return fewer bytes than info announced, for instance if the attribute shrank in
	// between, so the padding is cut off.
	data.resize(read);
	return B_OK;
}

std::string
AttributeErrorText(status_t status)
{
	if (status == B_NOT_SUPPORTED)
		return std::string(be_strerror(status)) + " (the file system keeps no attributes here)";
	return be_strerror(status);
}

} // namespace BPrivate
