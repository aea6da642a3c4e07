// The host desktop's panels and docks, as a Linux desktop tells them: the EWMH work area
// (_NET_WORKAREA of the current desktop) and the struts of the windows that keep a strip of
// the screen's edge for themselves (_NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT). The SDL
// back end reads it so that the Deskbar stands where the desktop's own panel is.
#ifndef _BE_HOST_DESKTOP_H
#define _BE_HOST_DESKTOP_H

#include <vector>

#include "interface/Display.h"

namespace BPrivate {

struct HostDesktop
{
	DisplayRect screen;
	DisplayRect workArea; // the screen less its panels
	std::vector<DisplayPanel> panels;
};

// What a window keeps of each edge, in screen pixels, and where along the edge.
struct Strut
{
	int32 left = 0, right = 0, top = 0, bottom = 0;
	int32 leftStartY = 0, leftEndY = -1, rightStartY = 0, rightEndY = -1;
	int32 topStartX = 0, topEndX = -1, bottomStartX = 0, bottomEndX = -1;
};

// The panels of the struts, and the work area: the announced one when there is one, else
// the screen less the struts. Without struts, the strips that the announced work area leaves
// at the screen's edges are the panels.
HostDesktop DesktopFrom(const DisplayRect& screen, const DisplayRect* announcedWorkArea,
						const std::vector<Strut>& struts);

// Reads the X server of $DISPLAY; false when there is none.
bool ReadX11Desktop(HostDesktop& desktop);

} // namespace BPrivate

#endif // _BE_HOST_DESKTOP_H
