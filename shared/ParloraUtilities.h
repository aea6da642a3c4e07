// Attribute access shared by the logger and the viewer.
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

#endif // PARLORA_UTILITIES_H
