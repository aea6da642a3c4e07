// Conversions between the supported colour spaces.
#include "interface/PixelFormat.h"

#include <InterfaceDefs.h>

#include <string.h>

namespace BPrivate {

// Converts single pixels between colour spaces by way of four bytes: blue, green, red, alpha.
// ReadPixel makes that form and WritePixel takes it, while BytesPerPixel gives the step between
// pixels, or 0 for a space it does not know.
int32
BytesPerPixel(color_space space)
{
	switch (space) {
	case B_GRAY8:
	case B_CMAP8:
		return 1;
	case B_RGB32:
	case B_RGBA32:
		return 4;
	default:
		return 0;
	}
}

void
ReadPixel(const uint8* pixel, color_space space, uint8 bgra[4])
{
	switch (space) {
	case B_GRAY8:
		bgra[0] = bgra[1] = bgra[2] = pixel[0];
		bgra[3] = 255;
		break;
	case B_CMAP8: {
		const rgb_color& color = SystemPalette()[pixel[0]];
		bgra[0] = color.blue;
		bgra[1] = color.green;
		bgra[2] = color.red;
		bgra[3] = color.alpha;
		break;
	}
	case B_RGB32:
		memcpy(bgra, pixel, 3);
		bgra[3] = 255;
		break;
	default:
		memcpy(bgra, pixel, 4);
		break;
	}
}

void
WritePixel(uint8* pixel, color_space space, const uint8 bgra[4])
{
	switch (space) {
	case B_GRAY8:
		// The weights add up to 1000, so white stays 255.
		pixel[0] = (uint8)((bgra[2] * 299 + bgra[1] * 587 + bgra[0] * 114) / 1000);
		break;
	case B_CMAP8:
		// The palette has no alpha, so full transparency becomes its reserved index.
		if (bgra[3] == 0) {
			pixel[0] = B_TRANSPARENT_MAGIC_CMAP8;
			break;
		}
		// The map is indexed by the top five bits of each channel: pure red is 31 << 10 = 31744.
		pixel[0] = system_colors()
					   ->index_map[((bgra[2] >> 3) << 10) | ((bgra[1] >> 3) << 5) | (bgra[0] >> 3)];
		break;
	case B_RGB32:
		memcpy(pixel, bgra, 3);
		pixel[3] = 255;
		break;
	default:
		memcpy(pixel, bgra, 4);
		break;
	}
}

} // namespace BPrivate
