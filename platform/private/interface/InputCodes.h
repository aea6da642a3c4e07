// The platform's words for input: the bytes a key produces, its key code, the modifier bits
// and the mouse-button bits. The display back ends name keys, held modifiers and buttons;
// these give the values that the window's input carries, for the window system's input and
// injected input alike.
#ifndef _BE_INPUT_CODES_H
#define _BE_INPUT_CODES_H

#include <SupportDefs.h>

#include <string>

namespace BPrivate {

// "Escape", "Return", "Up" ... (case-insensitive), or a single UTF-8 character.
// False for an unknown name.
bool KeyByName(const char* name, std::string& bytes, int32& key);

// The platform's key code of a key that produces this byte, 0 when it has none of its own.
int32 KeyCodeForByte(uint8 byte);

// Modifier names joined by '+' or ',' ("shift+control"), or a number; false when unknown.
bool ModifiersByName(const char* names, int32& modifiers);

// The modifier keys that the window system reports held.
struct HeldModifiers
{
	bool shift;
	bool command;
	bool control;
	bool capsLock;
	bool option;
};

int32 ModifiersHeld(const HeldModifiers& held);

// The mouse buttons held, as the platform's "buttons" bits.
int32 ButtonsHeld(bool primary, bool secondary, bool tertiary);

} // namespace BPrivate

#endif // _BE_INPUT_CODES_H
