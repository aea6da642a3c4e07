// BWindow's shortcuts: Command+key, and Control+key as Linux users know it, taken before the
// focus view sees the key.
#include <Window.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>

#include <ctype.h>

#include "interface/WindowShortcut.h"

namespace {

// The letter or character of a shortcut's key, lower case; Control makes a letter's byte
// 1 to 26.
uint32
ShortcutKey(uint32 key)
{
	// Control+C arrives as byte 3, and 'a' + 3 - 1 is 'c', the same key that 'C' or 'c' gives
	// below.
	if (key >= 1 && key <= 26)
		return 'a' + key - 1;
	return key < 0x80 ? uint32(tolower(int(key))) : key;
}

} // namespace

// Takes ownership of the message. Of the modifiers only Shift is kept, so Command and Control lead
// to the same shortcut. A null message returns before an existing shortcut is removed.
void
BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == NULL)
		return;
	// Keeps one entry for a key and Shift state, so the first match in _HandleShortcut is the one
	// added last.
	RemoveShortcut(key, modifiers);
	auto shortcut = std::make_unique<Shortcut>();
	shortcut->key = ShortcutKey(key);
	shortcut->shift = (modifiers & B_SHIFT_KEY) != 0;
	shortcut->message.reset(message);
	shortcut->target = target;
	fShortcuts.push_back(std::move(shortcut));
}

void
BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	uint32 wanted = ShortcutKey(key);
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	std::erase_if(fShortcuts, [&](const std::unique_ptr<Shortcut>& shortcut) {
		return shortcut->key == wanted && shortcut->shift == shift;
	});
}

bool
BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	uint32 wanted = ShortcutKey(key);
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	for (const auto& shortcut : fShortcuts) {
		if (shortcut->key == wanted && shortcut->shift == shift)
			return true;
	}
	return false;
}

bool
BWindow::_HandleShortcut(BMessage* keyDown)
{
	int32 modifiers = keyDown->GetInt32("modifiers", 0);
	const char* bytes = keyDown->GetString("bytes", "");
	// A character of several bytes cannot match here and stays an ordinary key.
	if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0 || bytes[0] == '\0' || bytes[1] != '\0')
		return false;
	uint32 key = ShortcutKey(uint8(bytes[0]));
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	for (const auto& shortcut : fShortcuts) {
		if (shortcut->key == key && shortcut->shift == shift) {
			// The copy takes the time of this key press; the stored message stays as it was for
			// the next one.
			BMessage message(*shortcut->message);
			message.AddInt64("when", keyDown->GetInt64("when", 0));
			PostMessage(&message, shortcut->target != NULL ? shortcut->target : this);
			return true;
		}
	}
	uint32 command = 0;
	// Reached when no added shortcut matched, so those override the editing keys. With Shift held
	// the switch sees 0 and falls to default: Shift+Command+C is not a copy.
	switch (shift ? 0 : key) {
	case 'x':
		command = B_CUT;
		break;
	case 'c':
		command = B_COPY;
		break;
	case 'v':
		command = B_PASTE;
		break;
	case 'a':
		command = B_SELECT_ALL;
		break;
	default:
		return false;
	}
	PostMessage(command, fFocus != NULL ? (BHandler*)fFocus : this);
	return true;
}
