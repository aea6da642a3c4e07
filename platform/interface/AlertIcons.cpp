// The alert icons: simple shapes with soft edges, computed per pixel so that no image file
// has to travel with the library.
#include "AlertIcons.h"

#include <Bitmap.h>

#include <math.h>

namespace BPrivate {

namespace {

struct Color
{
	float r, g, b;
};

// How much of the pixel at (x, y) a shape covers, from its signed distance (inside < 0).
float
Coverage(float distance)
{
	return std::min(1.0f, std::max(0.0f, 0.5f - distance));
}

float
Circle(float x, float y, float cx, float cy, float radius)
{
	return hypotf(x - cx, y - cy) - radius;
}

float
Box(float x, float y, float left, float top, float right, float bottom)
{
	float dx = std::max(left - x, x - right);
	float dy = std::max(top - y, y - bottom);
	return std::max(dx, dy);
}

// A triangle pointing up with its apex at (16, 2) and its base on row 29.
float
Triangle(float x, float y)
{
	float apexX = 16, apexY = 2, base = 29, halfWidth = 15;
	float slope = halfWidth / (base - apexY);
	float edge = (fabsf(x - apexX) - (y - apexY) * slope) / sqrtf(1 + slope * slope);
	return std::max(edge, y - base);
}

float
Octagon(float x, float y)
{
	float dx = fabsf(x - 15.5f), dy = fabsf(y - 15.5f);
	return std::max(std::max(dx, dy), (dx + dy) / sqrtf(2) * 1.08f) - 14.5f;
}

void
Blend(uint8* pixel, Color color, float alpha)
{
	if (alpha <= 0)
		return;
	// B, G, R, A, not premultiplied.
	float oldAlpha = pixel[3] / 255.0f;
	float outAlpha = alpha + oldAlpha * (1 - alpha);
	auto mix = [&](uint8 old, float value) {
		return uint8(roundf((value * 255 * alpha + old * oldAlpha * (1 - alpha)) / outAlpha));
	};
	pixel[0] = mix(pixel[0], color.b);
	pixel[1] = mix(pixel[1], color.g);
	pixel[2] = mix(pixel[2], color.r);
	pixel[3] = uint8(roundf(outAlpha * 255));
}

} // namespace

BBitmap*
MakeAlertIcon(alert_type type)
{
	if (type == B_EMPTY_ALERT)
		return NULL;
	BBitmap* icon = new BBitmap(BRect(0, 0, 31, 31), B_RGBA32);
	uint8* bits = (uint8*)icon->Bits();
	for (int32 y = 0; y < 32; y++) {
		for (int32 x = 0; x < 32; x++) {
			uint8* pixel = bits + y * icon->BytesPerRow() + x * 4;
			pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
			float px = x + 0.5f, py = y + 0.5f;
			const Color white = {1, 1, 1};
			const Color dark = {0.2f, 0.2f, 0.2f};
			switch (type) {
			case B_STOP_ALERT: {
				Blend(pixel, dark, Coverage(Octagon(px, py) - 1));
				Blend(pixel, {0.85f, 0.1f, 0.1f}, Coverage(Octagon(px, py)));
				Blend(pixel, white, Coverage(Box(px, py, 7, 13.5f, 25, 18.5f)));
				break;
			}
			case B_WARNING_ALERT: {
				Blend(pixel, dark, Coverage(Triangle(px, py) - 1));
				Blend(pixel, {1.0f, 0.8f, 0.1f}, Coverage(Triangle(px, py)));
				Blend(pixel, dark, Coverage(Box(px, py, 14.5f, 10, 17.5f, 21)));
				Blend(pixel, dark, Coverage(Circle(px, py, 16, 25, 1.8f)));
				break;
			}
			case B_INFO_ALERT: {
				Blend(pixel, dark, Coverage(Circle(px, py, 16, 16, 15)));
				Blend(pixel, {0.2f, 0.4f, 0.85f}, Coverage(Circle(px, py, 16, 16, 14)));
				Blend(pixel, white, Coverage(Circle(px, py, 16, 9, 2.2f)));
				Blend(pixel, white, Coverage(Box(px, py, 14, 13, 18, 25)));
				break;
			}
			case B_IDEA_ALERT:
			default: {
				// A light bulb: a glass ball over a grey base.
				Blend(pixel, dark, Coverage(Circle(px, py, 16, 12, 11)));
				Blend(pixel, {1.0f, 0.95f, 0.4f}, Coverage(Circle(px, py, 16, 12, 10)));
				Blend(pixel, {0.55f, 0.55f, 0.55f}, Coverage(Box(px, py, 11, 22, 21, 29)));
				Blend(pixel, dark, Coverage(Box(px, py, 11, 25, 21, 26)));
				Blend(pixel, white, Coverage(Circle(px, py, 12.5f, 9, 2.5f)));
				break;
			}
			}
		}
	}
	return icon;
}

} // namespace BPrivate
