// An offscreen B,G,R,A buffer that a view tree draws into, as a window's would.
#ifndef TEST_CANVAS_H
#define TEST_CANVAS_H

#include <GraphicsDefs.h>
#include <View.h>

#include <vector>

#include "interface/ViewPrivate.h"

namespace test {

// Owns the pixels and hands views a RenderTarget that points into them, so a test can draw a view
// tree without a window and then read colours back. The buffer must keep its size and place as
// long as the target is in use.
class Canvas
{
public:
	Canvas(int32 width, int32 height, rgb_color fill = make_color(1, 2, 3))
		: fPixels((size_t)width * height * 4)
	{
		fTarget = BPrivate::RenderTarget{fPixels.data(), width, height, width * 4};
		// Bytes go in as B, G, R, A: the default fill is stored as 3, 2, 1, 255. Alpha is 255
		// whatever the fill's own alpha is.
		for (int32 i = 0; i < width * height; i++) {
			fPixels[i * 4] = fill.blue;
			fPixels[i * 4 + 1] = fill.green;
			fPixels[i * 4 + 2] = fill.red;
			fPixels[i * 4 + 3] = 255;
		}
	}

	const BPrivate::RenderTarget& Target() const { return fTarget; }
	void RenderAll(BView* top) { BPrivate::ViewAccess::RenderAll(top, fTarget); }
	void Update(BView* top) { BPrivate::ViewAccess::Update(top, fTarget); }

	// Turns the stored B, G, R, A back into a colour. The coordinates are not checked and must lie
	// inside the canvas.
	rgb_color At(int32 x, int32 y) const
	{
		const uint8* pixel = &fPixels[((size_t)y * fTarget.width + x) * 4];
		return make_color(pixel[2], pixel[1], pixel[0], pixel[3]);
	}

	int32 Count(rgb_color color) const
	{
		int32 count = 0;
		for (int32 y = 0; y < fTarget.height; y++) {
			for (int32 x = 0; x < fTarget.width; x++)
				count += At(x, y) == color ? 1 : 0;
		}
		return count;
	}

private:
	std::vector<uint8> fPixels;
	BPrivate::RenderTarget fTarget;
};

} // namespace test

// Lets googletest print colours in failed expectations. It stands outside the namespace, next to
// rgb_color, so that argument-dependent lookup finds it.
inline std::ostream&
operator<<(std::ostream& stream, const rgb_color& color)
{
	return stream << "rgba(" << (int)color.red << "," << (int)color.green << "," << (int)color.blue
				  << "," << (int)color.alpha << ")";
}

#endif // TEST_CANVAS_H
