// What the platform's window types and flags ask of the display.
#include "interface/WindowTraits.h"

namespace BPrivate {

DisplayTraits
WindowTraits(window_type type, uint32 flags, uint32 workspaces, bool backgroundApp)
{
	DisplayTraits traits;
	// A bordered window has a thin border and no tab; every other type has its title tab.
	traits.titled = type != B_BORDERED_WINDOW;
	traits.closable = (flags & B_NOT_CLOSABLE) == 0;
	traits.zoomable = (flags & B_NOT_ZOOMABLE) == 0;
	traits.resizable =
		!(flags & B_NOT_RESIZABLE) && (flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE)) !=
										  (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
	traits.dialog = type == B_MODAL_WINDOW;
	traits.utility = type == B_FLOATING_WINDOW;
	traits.avoidFocus = (flags & B_AVOID_FOCUS) != 0;
	traits.avoidFront = (flags & B_AVOID_FRONT) != 0;
	traits.inTaskBar = !backgroundApp;
	traits.allWorkspaces = workspaces == B_ALL_WORKSPACES;
	traits.workspaces = workspaces;
	return traits;
}

} // namespace BPrivate
