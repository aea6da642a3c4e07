// Key names and codes for input from the window system and from the inspection tool.
#include "interface/Keys.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace BPrivate {

namespace {

// Turns the text given for a key or its modifiers into bytes, key codes and modifier masks.
// KeyByName tries the table of named keys first, then accepts a single UTF-8 character and gets
// its code from KeyCodeForByte, which searches the same table by byte. ModifiersByName works alone
// on its own table.
struct NamedKey
{
	const char* name;
	uint8 byte;
	int32 code;
};

// The platform's keyboard codes of the keys that scripts name.
const NamedKey kNamedKeys[] = {
	{"Escape", 0x1b, 0x01}, {"Esc", 0x1b, 0x01},	{"Return", 0x0a, 0x47},
	{"Enter", 0x0a, 0x47},	{"Tab", 0x09, 0x26},	{"Backspace", 0x08, 0x1e},
	{"Space", 0x20, 0x5e},	{"Left", 0x1c, 0x61},	{"Right", 0x1d, 0x63},
	{"Up", 0x1e, 0x57},		{"Down", 0x1f, 0x62},	{"Home", 0x01, 0x20},
	{"End", 0x04, 0x35},	{"PageUp", 0x0b, 0x21}, {"PageDown", 0x0c, 0x36},
	{"Insert", 0x05, 0x1f}, {"Delete", 0x7f, 0x34},
};

struct NamedModifier
{
	const char* name;
	int32 mask;
};

const NamedModifier kModifiers[] = {
	{"shift", 0x1}, {"command", 0x2}, {"alt", 0x2},		{"control", 0x4},
	{"ctrl", 0x4},	{"caps", 0x8},	  {"option", 0x40},
};

} // namespace

bool
KeyByName(const char* name, std::string& bytes, int32& key)
{
	if (name == NULL || name[0] == '\0')
		return false;
	for (const NamedKey& named : kNamedKeys) {
		if (strcasecmp(name, named.name) == 0) {
			bytes.assign(1, char(named.byte));
			key = named.code;
			return true;
		}
	}
	// One character, which may take several bytes in UTF-8.
	uint8 first = uint8(name[0]);
	size_t length = first < 0x80	? 1
					: first >= 0xf0 ? 4
					: first >= 0xe0 ? 3
					: first >= 0xc0 ? 2
									: 0;
	// A byte from 0x80 to 0xbf cannot start a character and gives length 0. Otherwise the string
	// must be exactly one character: 0xc3 asks for two bytes.
	if (length == 0 || strlen(name) != length)
		return false;
	bytes = name;
	key = KeyCodeForByte(first);
	return true;
}

int32
KeyCodeForByte(uint8 byte)
{
	for (const NamedKey& named : kNamedKeys) {
		if (named.byte == byte)
			return named.code;
	}
	return 0;
}

bool
ModifiersByName(const char* names, int32& modifiers)
{
	modifiers = 0;
	if (names == NULL || names[0] == '\0')
		return true;
	char* end;
	long number = strtol(names, &end, 0);
	// Only text that is a number to its end stops here: "0x5" gives 5, while "ctrl+shift" goes on
	// to the words and also gives 5.
	if (*end == '\0') {
		modifiers = int32(number);
		return true;
	}
	std::string all = names;
	size_t start = 0;
	while (start <= all.size()) {
		size_t stop = all.find_first_of("+,", start);
		std::string word =
			all.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
		bool known = false;
		for (const NamedModifier& named : kModifiers) {
			if (strcasecmp(word.c_str(), named.name) == 0) {
				modifiers |= named.mask;
				known = true;
			}
		}
		// An empty word is unknown too, so "shift+" fails, with 0x1 already stored in modifiers.
		if (!known)
			return false;
		if (stop == std::string::npos)
			break;
		start = stop + 1;
	}
	return true;
}

} // namespace BPrivate
