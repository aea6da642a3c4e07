// The screen that windows are shown on.
#ifndef _SCREEN_H
#define _SCREEN_H

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

struct screen_id
{
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

class BScreen
{
public:
	BScreen(screen_id id = B_MAIN_SCREEN_ID);
	BScreen(BWindow* window);
	~BScreen();

	bool IsValid() { return true; }
	status_t SetToNext() { return B_ERROR; }
	// The whole screen, in screen coordinates.
	BRect Frame();
	color_space ColorSpace() { return B_RGB32; }
	screen_id ID() { return B_MAIN_SCREEN_ID; }
};

#endif // _SCREEN_H
