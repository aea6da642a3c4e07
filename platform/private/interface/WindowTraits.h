// The one place where a window's type, flags and workspaces become the display's traits.
#ifndef _WINDOW_TRAITS_H
#define _WINDOW_TRAITS_H

#include <Window.h>

#include "interface/Display.h"

namespace BPrivate {

// `workspaces` is a mask or B_ALL_WORKSPACES (B_CURRENT_WORKSPACE resolved already);
// `backgroundApp` tells that the window's application has no Deskbar entry.
DisplayTraits WindowTraits(window_type type, uint32 flags, uint32 workspaces, bool backgroundApp);

} // namespace BPrivate

#endif // _WINDOW_TRAITS_H
