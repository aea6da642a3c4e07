// Icons read from file attributes: raw B_CMAP8 pixels in a square bitmap.
#include "ParloraUtilities.h"

#include <Bitmap.h>
#include <Entry.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include <math.h>
#include <stdlib.h>

BBitmap*
ReadNodeIcon(const char* path, int32 size, bool followLink)
{
	if (size == kSmallIcon)
		return GetBitmapFromAttribute(path, "BEOS:M:STD_ICON", B_MINI_ICON_TYPE, followLink);
	return GetBitmapFromAttribute(path, "BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, followLink);
}

BBitmap*
GetBitmapFromAttribute(const char* path, const char* attribute, uint32 type, bool followLink)
{
	if (path == NULL || attribute == NULL)
		return NULL;

	// A failure to resolve the entry shows as a node that does not open.
	BEntry entry(path, followLink);
	entry_ref ref;
	entry.GetRef(&ref);
	BPath nodePath(&ref);
	BNode node(nodePath.Path());
	if (node.InitCheck() != B_OK)
		return NULL;

	attr_info info;
	if (node.GetAttrInfo(attribute, &info) != B_OK)
		return NULL;
	int32 length = (int32)info.size;
	void* data = calloc(length, 1);
	if (data == NULL && length != 0)
		return NULL;
	if (node.ReadAttr(attribute, type, 0, data, length) != length) {
		free(data);
		return NULL;
	}

	// The side follows from the length alone: 256 bytes give 16 x 16, 1024 give 32 x 32.
	float side = (float)(sqrt((double)length) - 1);
	BBitmap* bitmap = new BBitmap(BRect(0, 0, side, side), B_CMAP8, false, false);
	bitmap->SetBits(data, length, 0, B_CMAP8);
	free(data);
	if (bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return NULL;
	}
	return bitmap;
}
