// Key names and codes, modifier and button bits, for input from the window system and from
// the inspection tool.
#include "interface/InputCodes.h"

#include <InterfaceDefs.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace BPrivate {

namespace {

// Several names may share a key, as Escape and Esc do; they then carry the same byte and code.
struct NamedKey
{
	const char* name;
	uint8 byte;
	int32 code;
};

// The platform's keyboard codes of the keys that scripts name.
const NamedKey kNamedKeys[] = {
	{"Escape", B_ESCAPE, 0x01}, {"Esc", B_ESCAPE, 0x01},	  {"Return", B_RETURN, 0x47},
	{"Enter", B_ENTER, 0x47},	{"Tab", B_TAB, 0x26},		  {"Backspace", B_BACKSPACE, 0x1e},
	{"Space", B_SPACE, 0x5e},	{"Left", B_LEFT_ARROW, 0x61}, {"Right", B_RIGHT_ARROW, 0x63},
	{"Up", B_UP_ARROW, 0x57},	{"Down", B_DOWN_ARROW, 0x62}, {"Home", B_HOME, 0x20},
	{"End", B_END, 0x35},		{"PageUp", B_PAGE_UP, 0x21},  {"PageDown", B_PAGE_DOWN, 0x36},
	{"Insert", B_INSERT, 0x1f}, {"Delete", B_DELETE, 0x34},
};

struct NamedModifier
{
	const char* name;
	int32 mask;
};

// "alt" and "ctrl" are second names for the command and control masks.
const NamedModifier kModifiers[] = {
	{"shift", B_SHIFT_KEY},		{"command", B_COMMAND_KEY}, {"alt", B_COMMAND_KEY},
	{"control", B_CONTROL_KEY}, {"ctrl", B_CONTROL_KEY},	{"caps", B_CAPS_LOCK},
	{"option", B_OPTION_KEY},
};

} // namespace

// Tries the table first, in either case, then a single character. When it returns false, bytes and
// key are untouched.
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
	// The lead byte gives the length, tested from the highest range down: 0xc3 fails the first
	// three tests and gives 2. Bytes 0x80 to 0xbf cannot start a character and give 0.
	size_t length = first < 0x80	? 1
					: first >= 0xf0 ? 4
					: first >= 0xe0 ? 3
					: first >= 0xc0 ? 2
									: 0;
	// The name must be exactly one character long, so "ab" is refused.
	if (length == 0 || strlen(name) != length)
		return false;
	bytes = name;
	key = KeyCodeForByte(first);
	return true;
}

// Returns 0 for bytes outside the table, such as letters. A space typed as " " finds the code of
// Space.
int32
KeyCodeForByte(uint8 byte)
{
	for (const NamedKey& named : kNamedKeys) {
		if (named.byte == byte)
			return named.code;
	}
	return 0;
}

// Takes a number or names joined by "+" or ",". Empty or NULL means no modifiers and succeeds. On
// an unknown name it returns false, with modifiers holding the names before it.
bool
ModifiersByName(const char* names, int32& modifiers)
{
	modifiers = 0;
	if (names == NULL || names[0] == '\0')
		return true;
	char* end;
	// Base 0 accepts hexadecimal as well as decimal, so "0x10" and "16" are the same. The text
	// counts as a number only if it is used up completely.
	long number = strtol(names, &end, 0);
	if (*end == '\0') {
		modifiers = int32(number);
		return true;
	}
	std::string all = names;
	size_t start = 0;
	// "shift+ctrl" gives "shift" with stop at 5, then "ctrl" from 6 to the end. The <= lets a
	// trailing separator produce an empty word, so "shift+" is refused.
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
		if (!known)
			return false;
		if (stop == std::string::npos)
			break;
		start = stop + 1;
	}
	return true;
}

// Left and right keys are not told apart: each flag sets the one general mask that
// ModifiersByName() also uses.
int32
ModifiersHeld(const HeldModifiers& held)
{
	return (held.shift ? B_SHIFT_KEY : 0) | (held.command ? B_COMMAND_KEY : 0) |
		   (held.control ? B_CONTROL_KEY : 0) | (held.capsLock ? B_CAPS_LOCK : 0) |
		   (held.option ? B_OPTION_KEY : 0);
}

int32
ButtonsHeld(bool primary, bool secondary, bool tertiary)
{
	return (primary ? B_PRIMARY_MOUSE_BUTTON : 0) | (secondary ? B_SECONDARY_MOUSE_BUTTON : 0) |
		   (tertiary ? B_TERTIARY_MOUSE_BUTTON : 0);
}

} // namespace BPrivate
