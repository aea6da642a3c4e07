// Regions of whole pixels.
#include "interface/PixelRegion.h"

#include <algorithm>
#include <math.h>

namespace BPrivate {

// Keeps an area as a list of rectangles that include their right and bottom edges and never
// overlap. Include first cuts the newcomer out of the list and then appends it; Exclude splits
// what it hits, and Intersection trims. Where two rectangles do not meet, this operator yields an
// empty one, and callers must test for that.
PixelRect
PixelRect::operator&(const PixelRect& other) const
{
	return PixelRect{std::max(left, other.left), std::max(top, other.top),
					 std::min(right, other.right), std::min(bottom, other.bottom)};
}

PixelRect
PixelRect::From(BRect rect)
{
	auto truncate = [](float value) -> int32 {
		// Huge coordinates are held to a thousand million either way, so the conversion is defined
		// and small additions later still fit. Fractions are cut toward zero: -0.5 becomes 0.
		return (int32)fmaxf(fminf(truncf(value), 1e9f), -1e9f);
	};
	return PixelRect{truncate(rect.left), truncate(rect.top), truncate(rect.right),
					 truncate(rect.bottom)};
}

PixelRect
PixelRegion::Bounds() const
{
	if (fRects.empty())
		return PixelRect{0, 0, -1, -1};
	PixelRect bounds = fRects[0];
	for (const PixelRect& rect : fRects) {
		bounds.left = std::min(bounds.left, rect.left);
		bounds.top = std::min(bounds.top, rect.top);
		bounds.right = std::max(bounds.right, rect.right);
		bounds.bottom = std::max(bounds.bottom, rect.bottom);
	}
	return bounds;
}

void
PixelRegion::Include(const PixelRect& rect)
{
	if (rect.IsEmpty())
		return;
	for (const PixelRect& existing : fRects) {
		// One rectangle already covers the new one, so the list need not be split up further.
		if (existing.left <= rect.left && existing.top <= rect.top &&
			existing.right >= rect.right && existing.bottom >= rect.bottom)
			return;
	}
	// Cutting first keeps the list free of overlaps.
	Exclude(rect);
	fRects.push_back(rect);
}

void
PixelRegion::Include(const PixelRegion& region)
{
	for (const PixelRect& rect : region.fRects)
		Include(rect);
}

void
PixelRegion::Exclude(const PixelRect& cut)
{
	if (cut.IsEmpty())
		return;
	std::vector<PixelRect> result;
	result.reserve(fRects.size() + 4);
	for (const PixelRect& rect : fRects) {
		// Cutting 3,3 to 5,5 from 0,0 to 9,9 leaves rows 0 to 2 and 6 to 9 whole, and columns 0 to
		// 2 and 6 to 9 of the rows between.
		PixelRect overlap = rect & cut;
		if (overlap.IsEmpty()) {
			result.push_back(rect);
			continue;
		}
		// Up to four pieces: the bands above and below, then left and right of the cut.
		if (rect.top < overlap.top)
			result.push_back(PixelRect{rect.left, rect.top, rect.right, overlap.top - 1});
		if (overlap.bottom < rect.bottom)
			result.push_back(PixelRect{rect.left, overlap.bottom + 1, rect.right, rect.bottom});
		if (rect.left < overlap.left)
			result.push_back(PixelRect{rect.left, overlap.top, overlap.left - 1, overlap.bottom});
		if (overlap.right < rect.right)
			result.push_back(PixelRect{overlap.right + 1, overlap.top, rect.right, overlap.bottom});
	}
	fRects.swap(result);
}

void
PixelRegion::IntersectWith(const PixelRect& clip)
{
	*this = Intersection(clip);
}

PixelRegion
PixelRegion::Intersection(const PixelRect& clip) const
{
	PixelRegion result;
	for (const PixelRect& rect : fRects) {
		PixelRect overlap = rect & clip;
		if (!overlap.IsEmpty())
			result.fRects.push_back(overlap);
	}
	return result;
}

} // namespace BPrivate
