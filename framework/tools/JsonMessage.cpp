/*
 * Builds a BMessage from a parsed JSON value. Read checks the outer object, takes its code and
 * hands each element of "fields" to _AddField, which checks name, type and values and passes the
 * values one by one to _AddValue. That picks a converter by type code, and for a nested message it
 * calls Read again, so the depth of the calls follows the depth of the JSON. Failures travel up as
 * a status and a text, to which _AddField puts the field's name in front. The reader also
 * remembers files it has found, so one reader can serve many messages.
 */
#include "JsonMessage.h"

#include <Entry.h>
#include <TypeConstants.h>

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Codes.h"
#include "PostForms.h"
#include "support/PrintableText.h"

namespace {

using BPrivate::PrintableText;

// A JSON string is always four characters and a JSON number the code's value, as be-msg
// writes them.
bool
CodeFromJson(const JsonValue& value, uint32* code)
{
	if (value.type == JsonValue::kString) {
		const std::string& text = value.text;
		if (text.size() != 4)
			return false;
		// Both bounds matter: where char is signed, bytes from 0x80 up are negative and fail the
		// first test, elsewhere they fail the second. The first character becomes the highest
		// byte, so "MSG1" gives 0x4D534731.
		for (char c : text) {
			if (c < 0x20 || c > 0x7e)
				return false;
		}
		*code = ((uint32)(uint8)text[0] << 24) | ((uint32)(uint8)text[1] << 16) |
				((uint32)(uint8)text[2] << 8) | (uint32)(uint8)text[3];
		return true;
	}
	int64 number;
	if (value.type != JsonValue::kNumber ||
		!ParseInteger(value.text.c_str(), 0, UINT32_MAX, &number))
		return false;
	*code = (uint32)number;
	return true;
}

// Serves every integer type whose range fits in an int64. The caller passes the limits of Integer
// itself, so the cast below cannot lose anything: 256 for a uint8 is refused, not turned into 0.
template <typename Integer>
status_t
AddInteger(BMessage* message, const char* name, type_code type, const JsonValue& value, int64 min,
		   int64 max, BString* error)
{
	int64 number;
	if (value.type != JsonValue::kNumber || !ParseInteger(value.text.c_str(), min, max, &number)) {
		error->SetToFormat("expected a whole number from %lld to %lld", (long long)min,
						   (long long)max);
		return B_BAD_VALUE;
	}
	Integer item = (Integer)number;
	return message->AddData(name, type, &item, sizeof(item), true);
}

// Separate from AddInteger because the upper half of the uint64 range does not fit in the int64
// that ParseInteger fills.
status_t
AddUInt64(BMessage* message, const char* name, const JsonValue& value, BString* error)
{
	// strtoull takes a minus sign and wraps the result, so "-1" would become 2^64-1 without this
	// test.
	bool valid = value.type == JsonValue::kNumber && value.text[0] != '-';
	char* end = NULL;
	// strtoull sets errno only on failure, so an old value has to be cleared first.
	errno = 0;
	uint64 item = valid ? strtoull(value.text.c_str(), &end, 10) : 0;
	// The order counts: end is still NULL when valid is false. A remainder after the digits, as in
	// "1.5" or "1e3", is refused here, and a number that is too big shows in errno.
	if (!valid || errno != 0 || *end != '\0') {
		error->SetTo("expected a whole number from 0 to 2^64-1");
		return B_BAD_VALUE;
	}
	return message->AddData(name, B_UINT64_TYPE, &item, sizeof(item), true);
}

// be-msg writes NaN and the infinities as null; they come back as NaN.
template <typename Real>
status_t
AddReal(BMessage* message, const char* name, type_code type, const JsonValue& value, BString* error)
{
	Real item;
	if (value.type == JsonValue::kNull)
		item = (Real)NAN;
	else if (value.type == JsonValue::kNumber) {
		item = (Real)strtod(value.text.c_str(), NULL);
		// Tested after the cast to Real, so that the limit is that of the field's own type: 1e39
		// passes as a double but is infinite as a float.
		if (!isfinite(item)) {
			error->SetToFormat("%s is out of range", value.text.c_str());
			return B_BAD_VALUE;
		}
	} else {
		error->SetTo("expected a number");
		return B_BAD_VALUE;
	}
	return message->AddData(name, type, &item, sizeof(item), true);
}

// Gives the six-bit value of a character, so 'a' is 26 and '0' is 52, or -1 for anything else, '='
// included. DecodeBase64 deals with padding before it calls this.
int
Base64Digit(char c)
{
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 26;
	if (c >= '0' && c <= '9')
		return c - '0' + 52;
	if (c == '+')
		return 62;
	if (c == '/')
		return 63;
	return -1;
}

// Standard base64 with its padding and nothing else, as be-msg writes raw bytes.
bool
DecodeBase64(const std::string& text, std::string* bytes)
{
	// An empty text passes and yields no bytes; AddRawData is what turns that down.
	if (text.size() % 4 != 0)
		return false;
	for (size_t i = 0; i < text.size(); i += 4) {
		bool last = i + 4 == text.size();
		int digits[4];
		int padding = 0;
		for (int k = 0; k < 4; k++) {
			char c = text[i + k];
			// Padding counts only in the last two places of the last group. Elsewhere '=' goes on
			// to Base64Digit and fails there.
			if (c == '=' && last && k >= 2) {
				padding++;
				digits[k] = 0;
				continue;
			}
			// Once a '=' was seen, only another '=' may follow in the group, so "TQ=A" is refused.
			if (padding > 0 || (digits[k] = Base64Digit(c)) < 0)
				return false;
		}
		// Four digits of six bits make three bytes. "TWE=" has the digits 19, 22, 4 and a padding
		// 0, which gives 0x4D6100; with one padding character the last byte is dropped and "Ma"
		// remains.
		uint32 group = (digits[0] << 18) | (digits[1] << 12) | (digits[2] << 6) | digits[3];
		bytes->push_back((char)(group >> 16));
		if (padding < 2)
			bytes->push_back((char)(group >> 8));
		if (padding < 1)
			bytes->push_back((char)group);
	}
	return true;
}

status_t
AddRawData(BMessage* message, const char* name, type_code type, const JsonValue& value,
		   BString* error)
{
	std::string bytes;
	if (value.type != JsonValue::kString || !DecodeBase64(value.text, &bytes) || bytes.empty()) {
		error->SetTo("expected the bytes in base64");
		return B_BAD_VALUE;
	}
	// Not of fixed size, since the values of one field may differ in length.
	return message->AddData(name, type, bytes.data(), bytes.size(), false);
}

} // namespace

// A ref as be-msg writes it, {"device": D, "directory": N, "name": "leaf"}, which the host
// finds again only with the folder's "directory_path" added; or the path of an entry.
status_t
JsonMessageReader::_RefFromJson(const JsonValue& value, entry_ref* ref, BString* error)
{
	// A path must lead to an existing entry. Whatever status RefForPath gives becomes B_BAD_VALUE,
	// while its text keeps the cause.
	if (value.type == JsonValue::kString) {
		if (RefForPath(value.text.c_str(), ref, error) == B_OK)
			return B_OK;
		return B_BAD_VALUE;
	}
	const JsonValue* device = value.Member("device");
	const JsonValue* directory = value.Member("directory");
	const JsonValue* leaf = value.Member("name");
	const JsonValue* folder = value.Member("directory_path");
	int64 deviceNumber;
	int64 directoryNumber;
	// The pointer tests stand before the uses of the pointers, and both numbers are set only if
	// the whole chain holds; nothing may read them before the check of valid below.
	bool valid = value.type == JsonValue::kObject && device != NULL && directory != NULL &&
				 leaf != NULL && device->type == JsonValue::kNumber &&
				 ParseInteger(device->text.c_str(), INT32_MIN, INT32_MAX, &deviceNumber) &&
				 directory->type == JsonValue::kNumber &&
				 ParseInteger(directory->text.c_str(), INT64_MIN, INT64_MAX, &directoryNumber) &&
				 (leaf->type == JsonValue::kString || leaf->type == JsonValue::kNull) &&
				 (folder == NULL || folder->type == JsonValue::kString);
	// Unknown members make the ref invalid, so a misspelt "directory_path" is reported instead of
	// being dropped.
	for (const auto& member : value.members) {
		valid = valid && (member.name == "device" || member.name == "directory" ||
						  member.name == "name" || member.name == "directory_path");
	}
	if (!valid) {
		error->SetTo("expected a path, or {\"device\": N, \"directory\": N, \"name\": S} with "
					 "an optional \"directory_path\"");
		return B_BAD_VALUE;
	}
	*ref = entry_ref((int32)deviceNumber, directoryNumber,
					 leaf->type == JsonValue::kString ? leaf->text.c_str() : NULL);
	if (folder != NULL)
		ref->set_directory_path(folder->text.c_str());
	// An event about a file that is not there would be logged nowhere a reader looks.
	std::string key = std::string(ref->directory_path != NULL ? ref->directory_path : "") + "/" +
					  (ref->name != NULL ? ref->name : "");
	if (fExistingFiles.count(key) != 0)
		return B_OK;
	if (!BEntry(ref).Exists()) {
		error->SetToFormat("names no existing file%s",
						   folder == NULL ? " (no \"directory_path\" tells its folder)" : "");
		return B_ENTRY_NOT_FOUND;
	}
	// Only an entry that was found is remembered; one that is missing is looked up again the next
	// time.
	fExistingFiles.insert(key);
	return B_OK;
}

// Adds one value to the field `name`; `error` says why a value does not fit, and the caller
// names the field.
status_t
JsonMessageReader::_AddValue(BMessage* message, const char* name, type_code type,
							 const JsonValue& value, BString* error)
{
	// The converters check the JSON type themselves, so a value of the wrong kind ends in an error
	// text and is not converted.
	switch (type) {
	case B_INT8_TYPE:
		return AddInteger<int8>(message, name, type, value, INT8_MIN, INT8_MAX, error);
	case B_UINT8_TYPE:
		return AddInteger<uint8>(message, name, type, value, 0, UINT8_MAX, error);
	case B_INT16_TYPE:
		return AddInteger<int16>(message, name, type, value, INT16_MIN, INT16_MAX, error);
	case B_UINT16_TYPE:
		return AddInteger<uint16>(message, name, type, value, 0, UINT16_MAX, error);
	case B_INT32_TYPE:
		return AddInteger<int32>(message, name, type, value, INT32_MIN, INT32_MAX, error);
	case B_UINT32_TYPE:
		return AddInteger<uint32>(message, name, type, value, 0, UINT32_MAX, error);
	case B_INT64_TYPE:
		return AddInteger<int64>(message, name, type, value, INT64_MIN, INT64_MAX, error);
	case B_UINT64_TYPE:
		return AddUInt64(message, name, value, error);
	case B_FLOAT_TYPE:
		return AddReal<float>(message, name, type, value, error);
	case B_DOUBLE_TYPE:
		return AddReal<double>(message, name, type, value, error);
	case B_BOOL_TYPE:
		if (value.type != JsonValue::kBool) {
			error->SetTo("expected true or false");
			return B_BAD_VALUE;
		}
		return message->AddBool(name, value.boolean);
	case B_STRING_TYPE:
		if (value.type != JsonValue::kString) {
			error->SetTo("expected a string");
			return B_BAD_VALUE;
		}
		// The length includes the terminating NUL, which BMessage keeps as part of a string: "abc"
		// is stored as four bytes.
		return message->AddData(name, type, value.text.c_str(), value.text.size() + 1, false);
	case B_REF_TYPE: {
		entry_ref ref;
		status_t status = _RefFromJson(value, &ref, error);
		return status == B_OK ? message->AddRef(name, &ref) : status;
	}
	// The inner text is passed up unchanged and each level adds its field, as in: field "a": field
	// "b": expected a string. The status is B_BAD_VALUE for any failure inside.
	case B_MESSAGE_TYPE: {
		BMessage nested;
		if (Read(value, &nested, error) != B_OK)
			return B_BAD_VALUE;
		return message->AddMessage(name, &nested);
	}
	}
	// Every other type as its bytes.
	return AddRawData(message, name, type, value, error);
}

status_t
JsonMessageReader::_AddField(BMessage* message, const JsonValue& field, BString* error)
{
	if (field.type != JsonValue::kObject) {
		error->SetToFormat("a field must be an object, not %s", JsonTypeName(field.type));
		return B_BAD_VALUE;
	}
	for (const auto& member : field.members) {
		if (member.name != "name" && member.name != "type" && member.name != "values") {
			error->SetToFormat("a field has no member \"%s\"", PrintableText(member.name).c_str());
			return B_BAD_VALUE;
		}
	}
	const JsonValue* name = field.Member("name");
	const JsonValue* type = field.Member("type");
	const JsonValue* values = field.Member("values");
	uint32 code;
	if (name == NULL || name->type != JsonValue::kString || name->text.empty() ||
		name->text.size() > 255) {
		error->SetTo("a field needs a \"name\": a string of 1 to 255 bytes");
		return B_BAD_VALUE;
	}
	const char* fieldName = name->text.c_str();
	// The name as the messages below show it, made only for a message.
	auto shown = [&] { return PrintableText(name->text); };
	if (type == NULL || !CodeFromJson(*type, &code)) {
		error->SetToFormat("field \"%s\" needs a \"type\": four characters or a number",
						   shown().c_str());
		return B_BAD_VALUE;
	}
	if (values == NULL || values->type != JsonValue::kArray || values->items.empty()) {
		error->SetToFormat("field \"%s\" needs \"values\": an array of at least one value",
						   shown().c_str());
		return B_BAD_VALUE;
	}
	// Has to come before the loop, which itself adds several values under one name. It finds every
	// earlier field because a field without values was refused above.
	if (message->HasData(fieldName, B_ANY_TYPE)) {
		error->SetToFormat("field \"%s\" is given twice", shown().c_str());
		return B_BAD_VALUE;
	}
	for (const JsonValue& value : values->items) {
		// Fresh for each value. It stays empty when BMessage itself refuses the data, and the
		// status then supplies the text.
		BString why;
		status_t status = _AddValue(message, fieldName, code, value, &why);
		if (status != B_OK) {
			error->SetToFormat("field \"%s\": %s", shown().c_str(),
							   why.IsEmpty() ? strerror(status) : why.String());
			return status;
		}
	}
	return B_OK;
}

// The message is emptied first, so nothing from an earlier use is left in it. After a failure it
// may hold the fields added so far, and the caller must not use it.
status_t
JsonMessageReader::Read(const JsonValue& value, BMessage* message, BString* error)
{
	*message = BMessage();
	if (value.type != JsonValue::kObject) {
		error->SetToFormat("a message must be an object, not %s", JsonTypeName(value.type));
		return B_BAD_VALUE;
	}
	// A misspelt "fields" would otherwise pass as a message without fields, which is allowed.
	for (const auto& member : value.members) {
		if (member.name != "what" && member.name != "fields") {
			error->SetToFormat("a message has no member \"%s\"",
							   PrintableText(member.name).c_str());
			return B_BAD_VALUE;
		}
	}
	const JsonValue* what = value.Member("what");
	if (what == NULL || !CodeFromJson(*what, &message->what)) {
		error->SetTo("a message needs a \"what\": four characters or a number");
		return B_BAD_VALUE;
	}
	const JsonValue* fields = value.Member("fields");
	if (fields == NULL)
		return B_OK;
	if (fields->type != JsonValue::kArray) {
		error->SetTo("\"fields\" must be an array");
		return B_BAD_VALUE;
	}
	for (const JsonValue& field : fields->items) {
		status_t status = _AddField(message, field, error);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
