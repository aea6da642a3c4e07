// Pixels of the colour spaces the layer supports, converted through B,G,R,A.
#ifndef _PIXEL_FORMAT_H
#define _PIXEL_FORMAT_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

namespace BPrivate {

// Bytes per pixel of B_GRAY8, B_CMAP8, B_RGB32 and B_RGBA32; 0 for any other space.
int32 BytesPerPixel(color_space space);

// The system colours' 256 entries, as in system_colors()->color_list. Reading a CMAP8
// pixel needs only these, not the whole map, whose table from colours to entries takes
// milliseconds to make.
const rgb_color* SystemPalette();

// The pixel at `pixel` (in `space`) as B,G,R,A; a CMAP8 pixel through the system colours.
void ReadPixel(const uint8* pixel, color_space space, uint8 bgra[4]);
void WritePixel(uint8* pixel, color_space space, const uint8 bgra[4]);

} // namespace BPrivate

#endif // _PIXEL_FORMAT_H
