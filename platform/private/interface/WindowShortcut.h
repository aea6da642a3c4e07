// One shortcut of a window (WindowShortcuts.cpp).
#ifndef _BE_WINDOW_SHORTCUT_H
#define _BE_WINDOW_SHORTCUT_H

#include <Message.h>
#include <Window.h>

#include <memory>

struct BWindow::Shortcut
{
	uint32 key;
	bool shift;
	std::unique_ptr<BMessage> message;
	BHandler* target;
};

#endif // _BE_WINDOW_SHORTCUT_H
