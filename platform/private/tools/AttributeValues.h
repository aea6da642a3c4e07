// What the attribute tools share: type names, values as text, and error texts.
#ifndef _ATTRIBUTE_VALUES_H
#define _ATTRIBUTE_VALUES_H

#include <fs_attr.h>
#include <SupportDefs.h>

#include <string>

class BNode;

namespace BPrivate {

// "string", "mime", "int32", "int64", "bool", "float", "double", "raw"; false when unknown.
bool AttributeTypeByName(const char* name, type_code& type);
// The tools' name of a type code, or the code itself quoted ('MSGG').
std::string AttributeTypeName(type_code type);

// The bytes stored for a value given as text; false with a reason when it does not parse.
bool ParseAttributeValue(type_code type, const std::string& text, std::string& data,
						 std::string& error);
// A stored value as text: strings without their NUL and with control characters escaped
// (PrintableText), numbers in decimal, others in hex.
std::string FormatAttributeValue(type_code type, const std::string& data);

// The stored bytes of the attribute NAME, whose info was read.
status_t ReadAttributeData(BNode& node, const char* name, const attr_info& info, std::string& data);

// A status as a user reads it, saying so when the file system refuses attributes.
std::string AttributeErrorText(status_t status);

} // namespace BPrivate

#endif // _ATTRIBUTE_VALUES_H
