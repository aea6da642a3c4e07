/*
 * Parses one JSON text into a tree of JsonValue by recursive descent. ParseJson runs a Parser once
 * over the text; _ParseValue picks a method by the next character, and objects and arrays call it
 * again for what they hold. These methods share fPosition: each starts on the first character of
 * its piece and, on success, leaves it just past the last. A failure is recorded once by _Fail and
 * passed up as false. Results are written straight into the caller's value, reusing its storage,
 * so a failed parse leaves it partly overwritten.
 */
#include "Json.h"

#include <stdint.h>

#include <algorithm>
#include <unordered_set>

#include "support/Utf8.h"

namespace {

// Deep enough for any message a person writes, shallow enough for the stack.
const int kMaxDepth = 64;

// Views the text without copying it, so the text must outlive the parser. One parser serves one
// document, since neither the position nor the error is reset.
class Parser
{
public:
	Parser(std::string_view text) : fText(text), fPosition(0) {}

	bool ParseDocument(JsonValue* value, std::string* error)
	{
		_SkipSpace();
		bool parsed = _ParseValue(value, 0);
		if (parsed) {
			_SkipSpace();
			if (!_AtEnd())
				parsed = _Fail("unexpected text after the value");
		}
		// The column counts bytes, not characters, from 1. For {"a" 1} the missing colon is
		// noticed at position 5 and reported as column 6.
		if (!parsed)
			*error = "column " + std::to_string(fErrorPosition + 1) + ": " + fError;
		return parsed;
	}

private:
	bool _Fail(const char* why)
	{
		if (fError.empty()) {
			fError = why;
			fErrorPosition = fPosition;
		}
		return false;
	}

	bool _AtEnd() const { return fPosition >= fText.size(); }
	// A NUL byte in the text looks the same as the end here; where that matters, _AtEnd tells them
	// apart.
	char _Peek() const { return _AtEnd() ? '\0' : fText[fPosition]; }

	void _SkipSpace()
	{
		while (!_AtEnd()) {
			char c = fText[fPosition];
			if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
				break;
			fPosition++;
		}
	}

	bool _Literal(const char* word)
	{
		std::string_view literal(word);
		// substr stops at the end of the text, so "tru" merely compares unequal. Only the word
		// itself is checked: "truex" passes here and fails on the x in whoever reads next.
		if (fText.substr(fPosition, literal.size()) != literal)
			return _Fail("unknown word (expected a value)");
		fPosition += literal.size();
		return true;
	}

	// The value's kind from now on; what it held of another kind goes, what it held of this
	// kind stays for the parse to overwrite, so that a value read again and again keeps its
	// storage.
	static void _Become(JsonValue* value, JsonValue::Type type)
	{
		value->type = type;
		value->boolean = false;
		if (type != JsonValue::kString && type != JsonValue::kNumber)
			value->text.clear();
		if (type != JsonValue::kArray)
			value->items.clear();
		if (type != JsonValue::kObject)
			value->members.clear();
	}

	bool _ParseValue(JsonValue* value, int depth)
	{
		// The outermost value has depth 0, so 65 nested arrays parse when the innermost is empty,
		// while a value inside that one has depth 65 and is refused.
		if (depth > kMaxDepth)
			return _Fail("values nested too deeply");
		switch (_Peek()) {
		case '{':
			return _ParseObject(value, depth);
		case '[':
			return _ParseArray(value, depth);
		case '"':
			_Become(value, JsonValue::kString);
			// _Become keeps the text of a string or number, and _ParseString appends.
			value->text.clear();
			return _ParseString(&value->text);
		case 't':
			_Become(value, JsonValue::kBool);
			value->boolean = true;
			return _Literal("true");
		case 'f':
			_Become(value, JsonValue::kBool);
			return _Literal("false");
		case 'n':
			_Become(value, JsonValue::kNull);
			return _Literal("null");
		case '\0':
			if (_AtEnd())
				return _Fail("unexpected end of the line (expected a value)");
			break;
		}
		if (_Peek() == '-' || (_Peek() >= '0' && _Peek() <= '9'))
			return _ParseNumber(value);
		return _Fail("unexpected character (expected a value)");
	}

	bool _ParseObject(JsonValue* value, int depth)
	{
		_Become(value, JsonValue::kObject);
		std::vector<JsonMember>& members = value->members;
		fPosition++;
		_SkipSpace();
		if (_Peek() == '}') {
			fPosition++;
			members.clear();
			return true;
		}
		// A duplicate is looked for among the members so far while they are few; past that a
		// set of their names finds it in one step however many members come.
		const size_t kScannedMembers = 16;
		std::unordered_set<std::string> names;
		// `count` is the index of the member being read. Entries from there on may be leftovers of
		// an earlier parse, reused before the vector grows.
		for (size_t count = 0;; count++) {
			_SkipSpace();
			if (_Peek() != '"')
				return _Fail("expected a member name in double quotes");
			size_t namePosition = fPosition;
			if (count == members.size())
				members.emplace_back();
			JsonMember& member = members[count];
			member.name.clear();
			if (!_ParseString(&member.name))
				return false;
			bool duplicate;
			if (count < kScannedMembers) {
				// The search stops before `count`, so leftover names are not taken for duplicates.
				duplicate =
					std::any_of(members.begin(), members.begin() + count,
								[&](const JsonMember& other) { return other.name == member.name; });
			} else {
				// Filled once, at the seventeenth member, with the 16 names checked so far; after
				// that each name is added as it is looked up.
				if (names.empty()) {
					for (size_t i = 0; i < count; i++)
						names.insert(members[i].name);
				}
				duplicate = !names.insert(member.name).second;
			}
			if (duplicate) {
				// Puts the error on the opening quote of the repeated name rather than after it.
				fPosition = namePosition;
				return _Fail("duplicate member name");
			}
			_SkipSpace();
			if (_Peek() != ':')
				return _Fail("expected ':' after the member name");
			fPosition++;
			_SkipSpace();
			if (!_ParseValue(&member.value, depth + 1))
				return false;
			_SkipSpace();
			if (_Peek() == ',') {
				fPosition++;
				// The next round insists on a quote, so a comma before the closing brace is
				// refused.
				continue;
			}
			if (_Peek() == '}') {
				fPosition++;
				// Drops the leftovers: when two members are read into an object that held five,
				// `count` is 1 and everything from index 2 goes.
				members.erase(members.begin() + count + 1, members.end());
				return true;
			}
			return _Fail("expected ',' or '}'");
		}
	}

	bool _ParseArray(JsonValue* value, int depth)
	{
		_Become(value, JsonValue::kArray);
		std::vector<JsonValue>& items = value->items;
		fPosition++;
		_SkipSpace();
		if (_Peek() == ']') {
			fPosition++;
			items.clear();
			return true;
		}
		for (size_t count = 0;; count++) {
			_SkipSpace();
			if (count == items.size())
				items.emplace_back();
			// The nested parse grows only vectors inside this item, never `items` itself, so the
			// reference stays valid.
			if (!_ParseValue(&items[count], depth + 1))
				return false;
			_SkipSpace();
			if (_Peek() == ',') {
				fPosition++;
				continue;
			}
			if (_Peek() == ']') {
				fPosition++;
				items.erase(items.begin() + count + 1, items.end());
				return true;
			}
			return _Fail("expected ',' or ']'");
		}
	}

	// Records no error when there are no digits, so that each caller can say where they were
	// expected.
	bool _Digits()
	{
		size_t start = fPosition;
		while (_Peek() >= '0' && _Peek() <= '9')
			fPosition++;
		return fPosition > start;
	}

	// Checks the form and keeps the number as written, so no precision or range is lost here.
	bool _ParseNumber(JsonValue* value)
	{
		size_t start = fPosition;
		if (_Peek() == '-')
			fPosition++;
		// A zero must stand alone before the fraction or exponent: "0.5" and "-0" pass, "01" does
		// not.
		if (_Peek() == '0') {
			fPosition++;
			if (_Peek() >= '0' && _Peek() <= '9')
				return _Fail("a number may not start with 0");
		} else if (!_Digits())
			return _Fail("expected digits");
		if (_Peek() == '.') {
			fPosition++;
			if (!_Digits())
				return _Fail("expected digits after '.'");
		}
		if (_Peek() == 'e' || _Peek() == 'E') {
			fPosition++;
			if (_Peek() == '+' || _Peek() == '-')
				fPosition++;
			if (!_Digits())
				return _Fail("expected digits in the exponent");
		}
		_Become(value, JsonValue::kNumber);
		value->text.assign(fText.substr(start, fPosition - start));
		return true;
	}

	bool _Hex4(uint32_t* code)
	{
		*code = 0;
		// fPosition moves with each digit, so an error points at the bad one; at the end of the
		// text _Peek gives a NUL, which is refused too.
		for (int i = 0; i < 4; i++, fPosition++) {
			char c = _Peek();
			uint32_t digit;
			if (c >= '0' && c <= '9')
				digit = c - '0';
			else if (c >= 'a' && c <= 'f')
				digit = c - 'a' + 10;
			else if (c >= 'A' && c <= 'F')
				digit = c - 'A' + 10;
			else
				return _Fail("expected four hex digits after \\u");
			*code = *code * 16 + digit;
		}
		return true;
	}

	bool _Escape(std::string* out)
	{
		fPosition++;
		char c = _Peek();
		fPosition++;
		switch (c) {
		case '"':
		case '\\':
		case '/':
			out->push_back(c);
			return true;
		case 'b':
			out->push_back('\b');
			return true;
		case 'f':
			out->push_back('\f');
			return true;
		case 'n':
			out->push_back('\n');
			return true;
		case 'r':
			out->push_back('\r');
			return true;
		case 't':
			out->push_back('\t');
			return true;
		case 'u':
			break;
		default:
			// Back onto the unknown character for the error column; after a backslash that ends
			// the text, this also brings the position back to the text's size.
			fPosition--;
			return _Fail("unknown escape");
		}
		uint32_t code;
		if (!_Hex4(&code))
			return false;
		if (code >= 0xdc00 && code <= 0xdfff)
			return _Fail("a low surrogate without a high one");
		if (code >= 0xd800 && code <= 0xdbff) {
			uint32_t low;
			if (fText.substr(fPosition, 2) != "\\u")
				return _Fail("a high surrogate without a low one");
			fPosition += 2;
			if (!_Hex4(&low))
				return false;
			if (low < 0xdc00 || low > 0xdfff)
				return _Fail("a high surrogate without a low one");
			code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
		}
		if (code == 0)
			return _Fail("\\u0000 cannot be kept in a string");
		BPrivate::AppendUtf8(*out, code);
		return true;
	}

	// One UTF-8 sequence, copied when well formed (no overlong forms, no surrogates).
	bool _Utf8(std::string* out)
	{
		size_t length =
			BPrivate::Utf8SequenceLength(fText.data() + fPosition, fText.size() - fPosition);
		if (length == 0)
			return _Fail("invalid UTF-8");
		out->append(fText.substr(fPosition, length));
		fPosition += length;
		return true;
	}

	// Appends to `out`, so callers clear it first. The position starts on the opening quote.
	bool _ParseString(std::string* out)
	{
		fPosition++;
		while (true) {
			if (_AtEnd())
				return _Fail("unterminated string");
			unsigned char c = (unsigned char)fText[fPosition];
			if (c == '"') {
				fPosition++;
				return true;
			}
			if (c == '\\') {
				if (!_Escape(out))
					return false;
			} else if (c < 0x20)
				return _Fail("control character in a string (write it as an escape)");
			else if (c >= 0x80) {
				if (!_Utf8(out))
					return false;
			} else {
				// Plain characters up to the next that needs a look go over together.
				size_t start = fPosition++;
				while (!_AtEnd() && _IsPlain((unsigned char)fText[fPosition]))
					fPosition++;
				out->append(fText.data() + start, fPosition - start);
			}
		}
	}

	// Must leave out each byte the loop in _ParseString treats specially, or a run of plain
	// characters would carry it past those checks.
	static bool _IsPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

	std::string_view fText;
	size_t fPosition;
	std::string fError;
	size_t fErrorPosition = 0;
};

} // namespace

// The pointer leads into `members` and holds only until they change.
const JsonValue*
JsonValue::Member(std::string_view name) const
{
	for (const auto& member : members) {
		if (member.name == name)
			return &member.value;
	}
	return NULL;
}

bool
ParseJson(std::string_view text, JsonValue* value, std::string* error)
{
	return Parser(text).ParseDocument(value, error);
}

const char*
JsonTypeName(JsonValue::Type type)
{
	switch (type) {
	case JsonValue::kNull:
		return "null";
	case JsonValue::kBool:
		return "a bool";
	case JsonValue::kNumber:
		return "a number";
	case JsonValue::kString:
		return "a string";
	case JsonValue::kArray:
		return "an array";
	case JsonValue::kObject:
		return "an object";
	}
	// Reached only by a value outside the enum; without a default case, compilers can warn of a
	// type left out.
	return "a value";
}
