// A message in the `be-msg --json` form: {"what": W, "fields": [{"name": N, "type": T,
// "values": [...]}, ...]}, W and T as four-character text or a number. Values as be-msg
// writes them: numbers, true and false, strings ('CSTR'), refs, nested messages in the same
// form, and every other type as base64 of its bytes.
#ifndef JSON_MESSAGE_H
#define JSON_MESSAGE_H

#include <Entry.h>
#include <Message.h>
#include <String.h>

#include <set>
#include <string>

#include "Json.h"

// Builds messages from their descriptions. A ref must name an existing file; one found
// is not looked up again for the reader's later messages, so a stream of events about a few
// contacts costs a lookup per contact, not per event.
class JsonMessageReader
{
public:
	// Builds the message that `value` describes; `error` says what is wrong with it.
	status_t Read(const JsonValue& value, BMessage* message, BString* error);

private:
	status_t _AddField(BMessage* message, const JsonValue& field, BString* error);
	status_t _AddValue(BMessage* message, const char* name, type_code type, const JsonValue& value,
					   BString* error);
	status_t _RefFromJson(const JsonValue& value, entry_ref* ref, BString* error);

	std::set<std::string> fExistingFiles;
};

#endif // JSON_MESSAGE_H
