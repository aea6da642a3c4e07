// Names and codes of the keys that input carries: the bytes a key produces and the
// platform's key code, shared by the window system's input and by injected input.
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

} // namespace BPrivate

#endif // _BE_KEYS_H
