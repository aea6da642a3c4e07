// The platform's words for the keyboard: the bytes a key produces, its key code and the
// modifier bits. The display back ends name keys and held modifiers; these give the values
// that the window's input carries, for the window system's input and injected input alike.
#ifndef _BE_KEYS_H
#define _BE_KEYS_H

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

} // namespace BPrivate

#endif // _BE_KEYS_H
