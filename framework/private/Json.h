// A small strict JSON reader (RFC 8259: no comments, no trailing commas, no duplicate
// names, valid UTF-8 only) for the tools' message streams.
#ifndef JSON_H
#define JSON_H

#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

struct JsonValue
{
	enum Type { kNull, kBool, kNumber, kString, kArray, kObject };

	Type type = kNull;
	bool boolean = false;
	// A number's literal text as written, or a string's decoded text.
	std::string text;
	std::vector<JsonValue> items;
	// A named type rather than a pair: a pair of an incomplete JsonValue is not allowed, and
	// clang's library refuses it.
	std::vector<JsonMember> members;

	// The object's member of that name, or NULL.
	const JsonValue* Member(std::string_view name) const;
};

struct JsonMember
{
	std::string name;
	JsonValue value;
};

// Parses `text`, which must hold exactly one JSON value (white space around it is fine),
// into `value`, whose storage is used again: a reader of many lines of the same shape
// passes the same value for each. On failure `error` says what is wrong and at which column
// (counted from 1), and `value` holds a part of the text.
bool ParseJson(std::string_view text, JsonValue* value, std::string* error);

// A short name of the value's type for error messages ("a string", "an object" ...).
const char* JsonTypeName(JsonValue::Type type);

#endif // JSON_H
