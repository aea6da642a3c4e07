// BPoint, BRect and BSize.
#include <Point.h>
#include <Rect.h>
#include <Size.h>

#include <math.h>
#include <stdio.h>

const BPoint B_ORIGIN(0, 0);

// The maximum is applied last, so in a rectangle with right < left the point lands on left, and
// likewise on top.
void
BPoint::ConstrainTo(BRect rect)
{
	x = fmaxf(fminf(x, rect.right), rect.left);
	y = fmaxf(fminf(y, rect.bottom), rect.top);
}

void
BPoint::PrintToStream() const
{
	printf("BPoint(x:%.0f, y:%.0f)\n", x, y);
}

// Rounds up, so a width of 10.2 gives 11.
int32
BSize::IntegerWidth() const
{
	return (int32)ceilf(width);
}

int32
BSize::IntegerHeight() const
{
	return (int32)ceilf(height);
}

void
BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}

// Positive values shrink and negative ones grow the rectangle. Nothing stops the edges from
// crossing: 0 to 10 inset by 6 becomes 6 to 4.
void
BRect::InsetBy(float dx, float dy)
{
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
}

BRect&
BRect::InsetBySelf(float dx, float dy)
{
	InsetBy(dx, dy);
	return *this;
}

BRect
BRect::InsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	copy.InsetBy(dx, dy);
	return copy;
}

void
BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
}

BRect&
BRect::OffsetBySelf(float dx, float dy)
{
	OffsetBy(dx, dy);
	return *this;
}

BRect
BRect::OffsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	copy.OffsetBy(dx, dy);
	return copy;
}

void
BRect::OffsetTo(float x, float y)
{
	// The far edges come first because they need the old left and top. Moving 10 to 30 to x = 5
	// gives right 25, then left 5.
	right = x + right - left;
	bottom = y + bottom - top;
	left = x;
	top = y;
}

BRect&
BRect::OffsetToSelf(float x, float y)
{
	OffsetTo(x, y);
	return *this;
}

BRect
BRect::OffsetToCopy(float x, float y) const
{
	BRect copy(*this);
	copy.OffsetTo(x, y);
	return copy;
}

bool
BRect::operator==(BRect other) const
{
	return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

// Without overlap the result has crossed edges: 0 to 10 and 20 to 30 give left 20 and right 10.
BRect
BRect::operator&(BRect other) const
{
	return BRect(fmaxf(left, other.left), fmaxf(top, other.top), fminf(right, other.right),
				 fminf(bottom, other.bottom));
}

BRect
BRect::operator|(BRect other) const
{
	return BRect(fminf(left, other.left), fminf(top, other.top), fmaxf(right, other.right),
				 fmaxf(bottom, other.bottom));
}

// This is the distance between the edges, not the number of pixels they enclose: 0 to 9 gives 9.
int32
BRect::IntegerWidth() const
{
	return (int32)ceilf(right - left);
}

int32
BRect::IntegerHeight() const
{
	return (int32)ceilf(bottom - top);
}

bool
BRect::Intersects(BRect other) const
{
	if (!IsValid() || !other.IsValid())
		return false;
	// Shared edges count, so 0 to 10 and 10 to 20 intersect.
	return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
}

bool
BRect::Contains(BPoint point) const
{
	return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

// Edges may coincide, so a rectangle contains itself.
bool
BRect::Contains(BRect other) const
{
	return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
}
