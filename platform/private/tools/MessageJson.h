// The JSON form of a message, one line: {"what": W, "fields": [{"name": N, "type": T,
// "values": [...]}, ...]}. W and T as four-character text when printable, else the number;
// numbers, true and false, strings (ill-formed UTF-8 as U+FFFD), refs, nested messages in the
// same form, and every other type, or an item without its type's size, as base64 of its bytes.
#ifndef _TOOLS_MESSAGE_JSON_H
#define _TOOLS_MESSAGE_JSON_H

#include <Message.h>

#include <string>

namespace BPrivate {

void AppendMessageJson(std::string& out, const BMessage& message);

// A JSON string of text: quotes, backslashes and control characters escaped, ill-formed
// UTF-8 as one U+FFFD per byte, so the output is always valid JSON.
void AppendJsonString(std::string& out, const char* text, size_t length);

} // namespace BPrivate

#endif // _TOOLS_MESSAGE_JSON_H
