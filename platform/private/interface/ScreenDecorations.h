// What the window system draws around the windows on the composed screen (be-inspect shot
// --screen): the decorations of titled and bordered windows and the Deskbar's panel. A
// window's own picture never holds them. Sizes and the colours besides the tab's are the
// layer's own choice:
// - a titled window has a 5-pixel border around its content (a dark line, 3 pixels of panel
//   grey, a dark line) and above it, from the border's left edge, a tab 21 pixels high and as
//   wide as its close box, title and zoom box need (at most the border's width): the tab is
//   yellow (B_WINDOW_TAB_COLOR) on the focused window and light grey
//   (B_WINDOW_INACTIVE_TAB_COLOR) on the others, outlined by the dark line; the close box (13
//   pixels square, unless the window is not closable) is 5 pixels in from the tab's left, the
//   zoom box (unless it is not zoomable) 5 in from its right, the title in the bold system
//   font between them;
// - a bordered window has a 1-pixel dark border around its content;
// - the Deskbar is a panel-grey box with the dark line round it at its frame, one row per
//   running application that shows in it (by name), stacked from the top, or side by side in
//   a strip along the top or bottom of the screen.
#ifndef _BE_SCREEN_DECORATIONS_H
#define _BE_SCREEN_DECORATIONS_H

#include <string>
#include <vector>

#include "interface/Display.h"

namespace BPrivate {

struct DecoratedWindow
{
	DisplayRect frame; // the content, in screen coordinates
	std::string title;
	bool titled = true;
	bool closable = true;
	bool zoomable = true;
	bool focused = false;
};

const int32 kWindowBorderWidth = 5;
const int32 kWindowTabHeight = 21;

void DrawWindowDecoration(DisplayImage& image, const DisplayRect& screen,
						  const DecoratedWindow& window);
// `strip`: a Deskbar along the top or bottom edge, its applications side by side.
void DrawDeskbarPanel(DisplayImage& image, const DisplayRect& screen, const DisplayRect& frame,
					  bool strip, const std::vector<std::string>& applications);

} // namespace BPrivate

#endif // _BE_SCREEN_DECORATIONS_H
