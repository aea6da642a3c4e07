// Whether two messages say the same: the same code and the same fields with the same items.
// Delivery leaves its own marks in a message's flattened form, so the bytes are not compared.
// Header-only, for the tests and the fuzz targets alike.
#ifndef SAME_CONTENT_H
#define SAME_CONTENT_H

#include <Message.h>

#include <string.h>

namespace test {

inline bool
SameContent(const BMessage& a, const BMessage& b)
{
	if (a.what != b.what || a.CountNames(B_ANY_TYPE) != b.CountNames(B_ANY_TYPE))
		return false;
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; a.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		type_code otherType;
		int32 otherCount;
		if (b.GetInfo(name, &otherType, &otherCount) != B_OK || otherType != type ||
			otherCount != count)
			return false;
		for (int32 item = 0; item < count; item++) {
			const void *data, *otherData;
			ssize_t size, otherSize;
			if (a.FindData(name, type, item, &data, &size) != B_OK ||
				b.FindData(name, type, item, &otherData, &otherSize) != B_OK || size != otherSize ||
				memcmp(data, otherData, size) != 0)
				return false;
		}
	}
	return true;
}

} // namespace test

#endif // SAME_CONTENT_H
