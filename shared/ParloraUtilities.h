// Attribute access and icons shared by the logger and the viewer.
#ifndef PARLORA_UTILITIES_H
#define PARLORA_UTILITIES_H

#include <Node.h>
#include <SupportDefs.h>

// The whole value of an attribute in a new calloc'd buffer of exactly its size (no byte added),
// which the caller releases with free(); null when it cannot be read whole. Whenever the
// attribute's info could be read, its size (low 32 bits) is stored through length, if given.
// Works on its own copy of node and closes it.
char* ReadAttribute(BNode node, const char* attribute, int32* length);

// Stores length bytes of value as the whole value of attribute, with the given type code.
// The node copy's InitCheck error when it is not usable, else what BNode::WriteAttr returned.
int32 WriteAttribute(BNode node, const char* attribute, const char* value, uint32 length,
					 uint32 type);

class BBitmap;

// Icon sizes in pixels.
const int32 kSmallIcon = 16;
const int32 kLargeIcon = 32;

// The icon of a file: size 16 reads "BEOS:M:STD_ICON" ('MICN'), any other size
// "BEOS:L:STD_ICON" ('ICON'). With followLink a symbolic link gives its target's icon.
BBitmap* ReadNodeIcon(const char* path, int32 size, bool followLink);

// An attribute's bytes as a new square B_CMAP8 bitmap, its side the square root of the
// length; null on any failure. The caller deletes the bitmap.
BBitmap* GetBitmapFromAttribute(const char* path, const char* attribute, uint32 type,
								bool followLink);

#endif // PARLORA_UTILITIES_H
