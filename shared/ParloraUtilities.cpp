#include "ParloraUtilities.h"

#include <stdlib.h>

char*
ReadAttribute(BNode node, const char* attribute, int32* length)
{
	attr_info info;
	if (node.GetAttrInfo(attribute, &info) != B_OK) {
		node.Unset();
		return NULL;
	}

	// Lengths cross this interface as 32-bit values: a size that does not fit reads short
	// and is refused below.
	uint32 size = (uint32)info.size;
	char* buffer = (char*)calloc(size, 1);
	if (buffer != NULL || size == 0) {
		int64 count = (int32)node.ReadAttr(attribute, info.type, 0, buffer, size);
		if (count != info.size) {
			free(buffer);
			buffer = NULL;
		}
	}

	if (length != NULL)
		*length = (int32)size;
	node.Unset();
	return buffer;
}

int32
WriteAttribute(BNode node, const char* attribute, const char* value, uint32 length, uint32 type)
{
	status_t status = node.InitCheck();
	int32 result = status;
	if (status == B_OK)
		result = (int32)node.WriteAttr(attribute, type, 0, value, length);
	node.Unset();
	return result;
}
