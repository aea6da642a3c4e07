// The system colour map of B_CMAP8, the system colours and tints.
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <array>

#include "interface/PixelFormat.h"

// Supplies the fixed 256-colour palette, the lookup tables derived from it, and the interface's
// colours and tints. MakePalette() unpacks the packed table once for SystemPalette(), and
// MakeColorMap() starts from that palette to work out the nearest-colour and inversion tables
// behind system_colors(). Both results are built on first use and then kept for the life of the
// process. ui_color() and tint_color() do not depend on them.
const rgb_color B_TRANSPARENT_COLOR = {119, 116, 119, 0};
const uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
// The same colour as B_TRANSPARENT_COLOR in one word: 119 is 0x77, 116 is 0x74, and the top byte
// is the zero alpha.
const uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
// Alternating bits, shifted by one on every other row, make a checkerboard of the high and low
// colours.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// RRGGBB of each index; index 255 is transparent white.
const uint32 kSystemColors[256] = {
	0x000000, 0x080808, 0x101010, 0x181818, 0x202020, 0x282828, 0x303030, 0x383838, 0x404040,
	0x484848, 0x505050, 0x585858, 0x606060, 0x686868, 0x707070, 0x787878, 0x808080, 0x888888,
	0x909090, 0x989898, 0xa0a0a0, 0xa8a8a8, 0xb0b0b0, 0xb8b8b8, 0xc0c0c0, 0xc8c8c8, 0xd0d0d0,
	0xd8d8d8, 0xe0e0e0, 0xe8e8e8, 0xf0f0f0, 0xf8f8f8, 0x0000ff, 0x0000e5, 0x0000cc, 0x0000b3,
	0x00009a, 0x000081, 0x000069, 0x000050, 0x000037, 0x00001e, 0xff0000, 0xe40000, 0xcb0000,
	0xb20000, 0x990000, 0x800000, 0x690000, 0x500000, 0x370000, 0x1e0000, 0x00ff00, 0x00e400,
	0x00cb00, 0x00b200, 0x009900, 0x008000, 0x006900, 0x005000, 0x003700, 0x001e00, 0x009833,
	0xffffff, 0xcbffff, 0xcbffcb, 0xcbff98, 0xcbff66, 0xcbff33, 0xcbff00, 0x98ffff, 0x98ffcb,
	0x98ff98, 0x98ff66, 0x98ff33, 0x98ff00, 0x66ffff, 0x66ffcb, 0x66ff98, 0x66ff66, 0x66ff33,
	0x66ff00, 0x33ffff, 0x33ffcb, 0x33ff98, 0x33ff66, 0x33ff33, 0x33ff00, 0xff98ff, 0xff98cb,
	0xff9898, 0xff9866, 0xff9833, 0xff9800, 0x0066ff, 0x0066cb, 0xcbcbff, 0xcbcbcb, 0xcbcb98,
	0xcbcb66, 0xcbcb33, 0xcbcb00, 0x98cbff, 0x98cbcb, 0x98cb98, 0x98cb66, 0x98cb33, 0x98cb00,
	0x66cbff, 0x66cbcb, 0x66cb98, 0x66cb66, 0x66cb33, 0x66cb00, 0x33cbff, 0x33cbcb, 0x33cb98,
	0x33cb66, 0x33cb33, 0x33cb00, 0xff66ff, 0xff66cb, 0xff6698, 0xff6666, 0xff6633, 0xff6600,
	0x006698, 0x006666, 0xcb98ff, 0xcb98cb, 0xcb9898, 0xcb9866, 0xcb9833, 0xcb9800, 0x9898ff,
	0x9898cb, 0x989898, 0x989866, 0x989833, 0x989800, 0x6698ff, 0x6698cb, 0x669898, 0x669866,
	0x669833, 0x669800, 0x3398ff, 0x3398cb, 0x339898, 0x339866, 0x339833, 0x339800, 0xe68600,
	0xff33cb, 0xff3398, 0xff3366, 0xff3333, 0xff3300, 0x006633, 0x006600, 0xcb66ff, 0xcb66cb,
	0xcb6698, 0xcb6666, 0xcb6633, 0xcb6600, 0x9866ff, 0x9866cb, 0x986698, 0x986666, 0x986633,
	0x986600, 0x6666ff, 0x6666cb, 0x666698, 0x666666, 0x666633, 0x666600, 0x3366ff, 0x3366cb,
	0x336698, 0x336666, 0x336633, 0x336600, 0xff00ff, 0xff00cb, 0xff0098, 0xff0066, 0xff0033,
	0xffaf13, 0x0033ff, 0x0033cb, 0xcb33ff, 0xcb33cb, 0xcb3398, 0xcb3366, 0xcb3333, 0xcb3300,
	0x9833ff, 0x9833cb, 0x983398, 0x983366, 0x983333, 0x983300, 0x6633ff, 0x6633cb, 0x663398,
	0x663366, 0x663333, 0x663300, 0x3333ff, 0x3333cb, 0x333398, 0x333366, 0x333333, 0x333300,
	0xffcb66, 0xffcb98, 0xffcbcb, 0xffcbff, 0x003398, 0x003366, 0x003333, 0x003300, 0xcb00ff,
	0xcb00cb, 0xcb0098, 0xcb0066, 0xcb0033, 0xffe346, 0x9800ff, 0x9800cb, 0x980098, 0x980066,
	0x980033, 0x980000, 0x6600ff, 0x6600cb, 0x660098, 0x660066, 0x660033, 0x660000, 0x3300ff,
	0x3300cb, 0x330098, 0x330066, 0x330033, 0x330000, 0xffcb33, 0xffcb00, 0xffff00, 0xffff33,
	0xffff66, 0xffff98, 0xffffcb, 0xffffff,
};

std::array<rgb_color, 256>
MakePalette()
{
	std::array<rgb_color, 256> palette;
	for (int32 i = 0; i < 256; i++) {
		uint32 value = kSystemColors[i];
		// Entry 255 has the same white as entry 63 but gets alpha 0, so the two differ only in
		// opacity.
		palette[i] = make_color(value >> 16, (value >> 8) & 0xff, value & 0xff,
								i == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 255);
	}
	return palette;
}

// Compares each of the 32768 15-bit colours with 255 palette entries, over eight million steps,
// which is why the result is kept by system_colors(). The map is never freed.
color_map*
MakeColorMap()
{
	color_map* map = new color_map;
	map->id = 0;
	std::copy_n(BPrivate::SystemPalette(), 256, map->color_list);
	// The nearest opaque entry for each 15-bit colour, and for each entry's inverse.
	auto nearest = [map](int32 red, int32 green, int32 blue) {
		int32 best = 0;
		int32 bestDistance = INT32_MAX;
		// Stops short of 255, so a visible colour is never matched to the transparent entry: pure
		// white finds 63 instead.
		for (int32 i = 0; i < 255; i++) {
			const rgb_color& c = map->color_list[i];
			int32 distance = (c.red - red) * (c.red - red) + (c.green - green) * (c.green - green) +
							 (c.blue - blue) * (c.blue - blue);
			// Strictly less, so on a tie the lowest index wins.
			if (distance < bestDistance) {
				bestDistance = distance;
				best = i;
			}
		}
		return (uint8)best;
	};
	for (int32 i = 0; i < 32768; i++) {
		int32 red = (i >> 10) & 0x1f, green = (i >> 5) & 0x1f, blue = i & 0x1f;
		// Widens 5 bits to 8 by repeating the top bits at the bottom, so that 31 becomes 248 + 7 =
		// 255 and not 248; 16 becomes 128 + 4 = 132.
		map->index_map[i] =
			nearest(red << 3 | red >> 2, green << 3 | green >> 2, blue << 3 | blue >> 2);
	}
	for (int32 i = 0; i < 256; i++) {
		const rgb_color& c = map->color_list[i];
		// Inverts the colour and looks up its nearest entry, so black at 0 gives 63, and both
		// whites give 0. Inverting twice need not lead back to the same index.
		map->inversion_map[i] = nearest(255 - c.red, 255 - c.green, 255 - c.blue);
	}
	return map;
}

} // namespace

const rgb_color*
BPrivate::SystemPalette()
{
	// Initialised by the first caller; the language makes threads that arrive meanwhile wait for
	// it.
	static const std::array<rgb_color, 256> sPalette = MakePalette();
	return sPalette.data();
}

const color_map*
system_colors()
{
	static const color_map* sMap = MakeColorMap();
	return sMap;
}

// Fixed values; a constant not listed here gives opaque black.
rgb_color
ui_color(color_which which)
{
	switch (which) {
	case B_PANEL_BACKGROUND_COLOR:
		return make_color(216, 216, 216);
	case B_DOCUMENT_BACKGROUND_COLOR:
	case B_LIST_BACKGROUND_COLOR:
		return make_color(255, 255, 255);
	case B_CONTROL_BACKGROUND_COLOR:
		return make_color(222, 222, 222);
	case B_CONTROL_BORDER_COLOR:
		return make_color(172, 172, 172);
	case B_LIST_SELECTED_BACKGROUND_COLOR:
		return make_color(190, 190, 190);
	case B_WINDOW_TAB_COLOR:
		return make_color(255, 203, 0);
	case B_WINDOW_INACTIVE_TAB_COLOR:
		return make_color(232, 232, 232);
	default:
		return make_color(0, 0, 0);
	}
}

rgb_color
tint_color(rgb_color color, float tint)
{
	auto apply = [tint](uint8 value) -> uint8 {
		float result = tint < 1 ? 255 - (255 - value) * tint : value * (2 - tint);
		// Tints above 2 give negative results, and those below 0 exceed 255, so the value is
		// clamped before the conversion to a byte.
		return (uint8)fminf(fmaxf(result, 0), 255);
	};
	return make_color(apply(color.red), apply(color.green), apply(color.blue), color.alpha);
}
