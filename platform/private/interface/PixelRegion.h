// A set of whole pixels as non-overlapping rectangles, for dirty areas and clipping.
#ifndef _PIXEL_REGION_H
#define _PIXEL_REGION_H

#include <Rect.h>
#include <SupportDefs.h>

#include <vector>

namespace BPrivate {

// Inclusive pixel edges.
struct PixelRect
{
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;

	bool IsEmpty() const { return left > right || top > bottom; }
	PixelRect operator&(const PixelRect& other) const;
	// The pixels a rectangle covers: each edge truncated toward zero.
	static PixelRect From(BRect rect);
	BRect ToRect() const { return BRect(left, top, right, bottom); }
};

class PixelRegion
{
public:
	PixelRegion() {}
	explicit PixelRegion(const PixelRect& rect) { Include(rect); }

	bool IsEmpty() const { return fRects.empty(); }
	const std::vector<PixelRect>& Rects() const { return fRects; }
	// Empty (left > right) when the region is.
	PixelRect Bounds() const;

	void Include(const PixelRect& rect);
	void Include(const PixelRegion& region);
	void Exclude(const PixelRect& rect);
	void IntersectWith(const PixelRect& rect);
	// The part within the rectangle, as a new region.
	PixelRegion Intersection(const PixelRect& rect) const;
	void MakeEmpty() { fRects.clear(); }

private:
	std::vector<PixelRect> fRects;
};

} // namespace BPrivate

#endif // _PIXEL_REGION_H
