// Feeds arbitrary bytes to both of be-msg's printers: what unflattens is printed as text
// (BMessage::PrintToStream) and as JSON. The text must be safe for a terminal (well-formed
// UTF-8, no control character but the line ends) and the JSON must be valid JSON.
#include <Message.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "Json.h"
#include "support/Utf8.h"
#include "tools/MessageJson.h"

namespace {

bool
SafeForATerminal(const char* text, size_t length)
{
	for (size_t i = 0; i < length;) {
		uint32_t code;
		size_t sequence = BPrivate::Utf8SequenceLength(text + i, length - i, &code);
		if (sequence == 0 || (code < 0x20 && code != '\n') || (code >= 0x7f && code < 0xa0))
			return false;
		i += sequence;
	}
	return true;
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten((const char*)data, size) != B_OK)
		return 0;

	char* text = NULL;
	size_t length = 0;
	FILE* memory = open_memstream(&text, &length);
	if (memory == NULL)
		return 0;
	FILE* console = stdout;
	stdout = memory;
	message.PrintToStream();
	stdout = console;
	fclose(memory);
	if (!SafeForATerminal(text, length))
		__builtin_trap();
	free(text);

	std::string json;
	BPrivate::AppendMessageJson(json, message);
	JsonValue value;
	std::string error;
	if (!ParseJson(json, &value, &error))
		__builtin_trap();
	return 0;
}
