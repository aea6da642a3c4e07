// A rectangle with inclusive edges: (0, 0, 9, 9) covers 10 x 10 pixels.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>
#include <Size.h>

// Stores four float edges and derives corners, width, height and size from them. The edges are
// public and neither the constructors nor the setters shown inline put them in order, so a
// rectangle can be inside out; IsValid tells. The InsetBy, OffsetBy and OffsetTo families come in
// three forms: the plain one returns nothing, the Self form returns a reference for chaining, and
// the Copy form is const and leaves this rectangle alone.
class BRect
{
public:
	float left;
	float top;
	float right;
	float bottom;

	// The default rectangle is invalid.
	BRect() : left(0), top(0), right(-1), bottom(-1) {}
	BRect(float left, float top, float right, float bottom)
		: left(left), top(top), right(right), bottom(bottom)
	{
	}
	BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}
	// Adds the size to the corner: (10, 20) with size (9, 4) gives right 19 and bottom 24, which
	// is 10 x 5 pixels. An unset BSize (-2, -2) gives an invalid rectangle.
	BRect(BPoint leftTop, BSize size)
		: left(leftTop.x), top(leftTop.y), right(leftTop.x + size.width),
		  bottom(leftTop.y + size.height)
	{
	}

	void Set(float newLeft, float newTop, float newRight, float newBottom)
	{
		left = newLeft;
		top = newTop;
		right = newRight;
		bottom = newBottom;
	}
	void PrintToStream() const;

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	// Moves two edges and keeps the other two, so the size changes; OffsetTo is the call for
	// moving the whole.
	void SetLeftTop(BPoint point)
	{
		left = point.x;
		top = point.y;
	}
	void SetRightBottom(BPoint point)
	{
		right = point.x;
		bottom = point.y;
	}
	void SetLeftBottom(BPoint point)
	{
		left = point.x;
		bottom = point.y;
	}
	void SetRightTop(BPoint point)
	{
		right = point.x;
		top = point.y;
	}

	// Shrinks by dx on the left and right and dy at the top and bottom; negative grows.
	void InsetBy(float dx, float dy);
	void InsetBy(BPoint delta) { InsetBy(delta.x, delta.y); }
	BRect& InsetBySelf(float dx, float dy);
	BRect InsetByCopy(float dx, float dy) const;
	void OffsetBy(float dx, float dy);
	void OffsetBy(BPoint delta) { OffsetBy(delta.x, delta.y); }
	BRect& OffsetBySelf(float dx, float dy);
	BRect OffsetByCopy(float dx, float dy) const;
	void OffsetTo(float x, float y);
	void OffsetTo(BPoint point) { OffsetTo(point.x, point.y); }
	BRect& OffsetToSelf(float x, float y);
	BRect OffsetToCopy(float x, float y) const;
	BRect& InsetBySelf(BPoint delta) { return InsetBySelf(delta.x, delta.y); }
	BRect InsetByCopy(BPoint delta) const { return InsetByCopy(delta.x, delta.y); }
	BRect& OffsetBySelf(BPoint delta) { return OffsetBySelf(delta.x, delta.y); }
	BRect OffsetByCopy(BPoint delta) const { return OffsetByCopy(delta.x, delta.y); }
	BRect& OffsetToSelf(BPoint point) { return OffsetToSelf(point.x, point.y); }
	BRect OffsetToCopy(BPoint point) const { return OffsetToCopy(point.x, point.y); }

	bool operator==(BRect other) const;
	bool operator!=(BRect other) const { return !(*this == other); }
	// Intersection and the smallest rectangle holding both.
	BRect operator&(BRect other) const;
	// Both operators bind looser than ==, so a comparison needs parentheses: (a | b) == c.
	BRect operator|(BRect other) const;

	// Equal edges are valid: they make a rectangle one pixel wide or high.
	bool IsValid() const { return left <= right && top <= bottom; }
	// One less than the pixels covered: edges 10 and 19 give 9. The default rectangle gives -1.
	float Width() const { return right - left; }
	int32 IntegerWidth() const;
	float Height() const { return bottom - top; }
	int32 IntegerHeight() const;
	BSize Size() const { return BSize(Width(), Height()); }

	bool Intersects(BRect other) const;
	bool Contains(BPoint point) const;
	bool Contains(BRect other) const;
};

#endif // _RECT_H
