// Where the Deskbar is. No Deskbar runs on Linux; the layer answers from its settings, or
// from the host desktop's own panel.
#ifndef _DESKBAR_H
#define _DESKBAR_H

#include <Rect.h>

enum deskbar_location {
	B_DESKBAR_TOP = 0,
	B_DESKBAR_BOTTOM,
	B_DESKBAR_LEFT_TOP,
	B_DESKBAR_RIGHT_TOP,
	B_DESKBAR_LEFT_BOTTOM,
	B_DESKBAR_RIGHT_BOTTOM
};

class BDeskbar
{
public:
	BDeskbar();
	~BDeskbar();

	bool IsRunning() const { return true; }
	BRect Frame() const;
	deskbar_location Location(bool* isExpanded = NULL) const;
	bool IsExpanded() const;
};

#endif // _DESKBAR_H
