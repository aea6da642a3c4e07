// Feeds arbitrary lines to the reader of parlora-post --from: the strict JSON parser, then
// the message built from each value. A message it builds must flatten and read back, and its
// JSON form (be-msg --json) must parse again.
#include <Message.h>
#include <String.h>

#include <string>
#include <string_view>
#include <vector>

#include "Json.h"
#include "JsonMessage.h"
#include "tools/MessageJson.h"

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string_view input((const char*)data, size);
	while (!input.empty()) {
		size_t end = input.find('\n');
		std::string_view line = input.substr(0, end);
		input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

		JsonValue value;
		std::string error;
		if (!ParseJson(line, &value, &error)) {
			if (error.empty())
				__builtin_trap();
			continue;
		}
		BMessage message;
		BString why;
		if (JsonMessageReader().Read(value, &message, &why) != B_OK)
			continue;
		std::vector<char> flat(message.FlattenedSize());
		BMessage again;
		if (message.Flatten(flat.data(), flat.size()) != B_OK ||
			again.Unflatten(flat.data(), flat.size()) != B_OK)
			__builtin_trap();
		std::string json;
		BPrivate::AppendMessageJson(json, again);
		if (!ParseJson(json, &value, &error))
			__builtin_trap();
	}
	return 0;
}
