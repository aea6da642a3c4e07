// Point and rectangle fields: 'BPNT' is x, y and 'RECT' is left, top, right, bottom, as floats.
#include <Message.h>

#include <Point.h>
#include <Rect.h>

#include <string.h>

namespace {

// Taking the array by reference lets Count be deduced and makes sizeof(values) the whole array: 8
// bytes for a point, 16 for a rectangle. On failure the array is not touched, so callers fill it
// with zeros beforehand.
template <size_t Count>
status_t
FindFloats(const BMessage& message, const char* name, type_code type, int32 index,
		   float (&values)[Count])
{
	const void* data;
	ssize_t size;
	status_t status = message.FindData(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != (ssize_t)sizeof(values))
		return B_BAD_DATA;
	memcpy(values, data, sizeof(values));
	return B_OK;
}

} // namespace

status_t
BMessage::AddPoint(const char* name, BPoint point)
{
	// Copied into an array so that the item's layout is fixed here and does not depend on how
	// BPoint arranges its members.
	float values[2] = {point.x, point.y};
	return AddData(name, B_POINT_TYPE, values, sizeof(values), true);
}

status_t
BMessage::FindPoint(const char* name, BPoint* point) const
{
	return FindPoint(name, 0, point);
}

status_t
BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	if (point == NULL)
		return B_BAD_VALUE;
	float values[2] = {0, 0};
	status_t status = FindFloats(*this, name, B_POINT_TYPE, index, values);
	// Set even when the lookup failed, which then gives the point (0, 0); the status tells this
	// from a stored origin.
	point->Set(values[0], values[1]);
	return status;
}

status_t
BMessage::ReplacePoint(const char* name, BPoint point)
{
	return ReplacePoint(name, 0, point);
}

status_t
BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
	float values[2] = {point.x, point.y};
	return ReplaceData(name, B_POINT_TYPE, index, values, sizeof(values));
}

bool
BMessage::HasPoint(const char* name, int32 index) const
{
	return HasData(name, B_POINT_TYPE, index);
}

status_t
BMessage::AddRect(const char* name, BRect rect)
{
	// This order is the stored format: FindRect and ReplaceRect must keep to it.
	float values[4] = {rect.left, rect.top, rect.right, rect.bottom};
	return AddData(name, B_RECT_TYPE, values, sizeof(values), true);
}

status_t
BMessage::FindRect(const char* name, BRect* rect) const
{
	return FindRect(name, 0, rect);
}

status_t
BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	if (rect == NULL)
		return B_BAD_VALUE;
	// These zeros are the result of a failed lookup. BRect(0, 0, 0, 0) is a valid rectangle,
	// unlike a default-constructed BRect, so callers must go by the status and not by IsValid().
	float values[4] = {0, 0, 0, 0};
	status_t status = FindFloats(*this, name, B_RECT_TYPE, index, values);
	*rect = BRect(values[0], values[1], values[2], values[3]);
	return status;
}

status_t
BMessage::ReplaceRect(const char* name, BRect rect)
{
	return ReplaceRect(name, 0, rect);
}

status_t
BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
	float values[4] = {rect.left, rect.top, rect.right, rect.bottom};
	return ReplaceData(name, B_RECT_TYPE, index, values, sizeof(values));
}

bool
BMessage::HasRect(const char* name, int32 index) const
{
	return HasData(name, B_RECT_TYPE, index);
}
