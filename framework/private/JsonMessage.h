// A message in the `be-msg --json` form: {"what": W, "fields": [{"name": N, "type": T,
// "values": [...]}, ...]}, W and T as four-character text or a number. Values as be-msg
// writes them: numbers, true and false, strings ('CSTR'), refs, nested messages in the same
// form, and every other type as base64 of its bytes.
#ifndef JSON_MESSAGE_H
#define JSON_MESSAGE_H

#include <Message.h>
#include <String.h>

#include "Json.h"

// Builds the message that `value` describes; `error` says what is wrong with it.
status_t MessageFromJson(const JsonValue& value, BMessage* message, BString* error);

#endif // JSON_MESSAGE_H
