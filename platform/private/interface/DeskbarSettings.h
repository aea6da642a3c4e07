// The layer's Deskbar settings: where the Deskbar is said to be, in a small text file in the
// boot folder's settings that the inspection tool can change:
//   location right-top
//   expanded 1
//   frame LEFT TOP RIGHT BOTTOM      (optional; else the location's default place)
// and where the Deskbar is taken to be from them, or from the host desktop without them.
#ifndef _BE_DESKBAR_SETTINGS_H
#define _BE_DESKBAR_SETTINGS_H

#include <Deskbar.h>

#include <string>

namespace BPrivate {

struct DeskbarSettings
{
	bool present = false; // the file is there
	deskbar_location location = B_DESKBAR_RIGHT_TOP;
	bool expanded = true;
	bool hasFrame = false;
	BRect frame;
};

// The host path of /boot/home/config/settings/deskbar_settings.
std::string DeskbarSettingsPath();
// The defaults when the file is missing; a line that cannot be read is ignored.
DeskbarSettings ReadDeskbarSettings();
status_t WriteDeskbarSettings(const DeskbarSettings& settings);

// Where BDeskbar says the Deskbar is. The settings file decides when it is there; else, on a
// host's desktop, the desktop's own panel stands for the Deskbar (the top one first, then
// right, bottom and left), and without one the Deskbar is taken as the work area's top-right
// pixel, so that what is placed by it sits in that corner; on the layer's own screen it has
// its default place. `panel`: whether there is a panel to show at the frame.
struct DeskbarPlace
{
	BRect frame;
	deskbar_location location = B_DESKBAR_RIGHT_TOP;
	bool expanded = true;
	bool panel = true;
};
DeskbarPlace CurrentDeskbarPlace();

// The Deskbar's place for a location in an area of the screen: a 134-pixel wide bar
// (kDeskbarHeight high) in a corner, or a full-width strip at the top or bottom.
BRect DefaultDeskbarFrame(deskbar_location location, BRect area);
// "right-top" or "3" ...; false when neither.
bool ParseDeskbarLocation(const char* text, deskbar_location& location);
const char* DeskbarLocationName(deskbar_location location);

const float kDeskbarWidth = 134;
const float kDeskbarHeight = 74;
const float kDeskbarStripHeight = 24;

} // namespace BPrivate

#endif // _BE_DESKBAR_SETTINGS_H
