// A width and a height, for layout hints.
#ifndef _SIZE_H
#define _SIZE_H

#include <SupportDefs.h>

// Keeps a width and a height that can be unset separately: a new BSize holds this value in both,
// and IsWidthSet and IsHeightSet compare with it.
const float B_SIZE_UNSET = -2;
// 1073741824, a power of two, which a float holds exactly.
const float B_SIZE_UNLIMITED = 1024 * 1024 * 1024;

class BSize
{
public:
	float width;
	float height;

	BSize() : width(B_SIZE_UNSET), height(B_SIZE_UNSET) {}
	BSize(float width, float height) : width(width), height(height) {}

	float Width() const { return width; }
	float Height() const { return height; }
	void SetWidth(float newWidth) { width = newWidth; }
	void SetHeight(float newHeight) { height = newHeight; }
	void Set(float newWidth, float newHeight)
	{
		width = newWidth;
		height = newHeight;
	}
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;
	// The comparison is exact, so a width calculated as -2 also counts as unset.
	bool IsWidthSet() const { return width != B_SIZE_UNSET; }
	bool IsHeightSet() const { return height != B_SIZE_UNSET; }

	bool operator==(const BSize& other) const
	{
		return width == other.width && height == other.height;
	}
	bool operator!=(const BSize& other) const { return !(*this == other); }
};

#endif // _SIZE_H
