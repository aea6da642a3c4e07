// Typed attributes as Linux user extended attributes: attribute NAME is the xattr
// "user.be.NAME", holding the type code big-endian and then the data.
#ifndef _ATTRIBUTES_H
#define _ATTRIBUTES_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The most data one attribute holds: Linux keeps at most 64 KiB in an xattr value, the type
// code included (a file system may keep less). More is B_DEVICE_FULL, as the platform says
// of an attribute that does not fit.
const size_t kMaxAttributeDataSize = 65536 - 4;

// The whole value of an attribute. A stored value too short for a type code (written by
// another tool) reads as raw data.
status_t ReadAttribute(int fd, const char* name, type_code& type, std::vector<uint8>& data);

// The same for the node at a host path, without opening it (a link at the leaf is the node,
// which holds none): B_ENTRY_NOT_FOUND when it has no such attribute, B_ERROR for anything
// that only the open node can tell.
status_t ReadAttributeAt(const std::string& hostPath, const char* name, type_code& type,
						 std::vector<uint8>& data);

// Replaces the whole value and type of an attribute. The type attribute "BEOS:TYPE" is also
// written as the freedesktop attribute "user.mime_type" (its text up to the NUL), which Linux
// desktop tools read; removing it removes that too.
status_t WriteAttribute(int fd, const char* name, type_code type, const void* data, size_t length);

status_t RemoveAttribute(int fd, const char* name);

// The names of the node's typed attributes, in the file system's order.
status_t ListAttributes(int fd, std::vector<std::string>& names);

} // namespace BPrivate

#endif // _ATTRIBUTES_H
