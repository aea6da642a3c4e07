// BScreen: the display back end's screen.
#include <Screen.h>

#include "interface/Display.h"

// Answers the default display's screen frame afresh at each call, whatever screen id or window the
// object was built with.
const screen_id B_MAIN_SCREEN_ID = {0};

BScreen::BScreen(screen_id id) {}

BScreen::BScreen(BWindow* window) {}

BScreen::~BScreen() {}

BRect
BScreen::Frame()
{
	BPrivate::DisplayRect frame = BPrivate::Display::Default().ScreenFrame();
	return BRect(frame.left, frame.top, frame.right, frame.bottom);
}
