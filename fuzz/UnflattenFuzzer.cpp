// Feeds arbitrary bytes to BMessage::Unflatten from a buffer and from a stream, then reads
// every item of what was accepted and checks that writing it again reads back the same.
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <String.h>

#include <string.h>

#include <vector>

namespace {

// Bounds the recursion on input that nests messages in messages: with the outermost at depth 0,
// those down to depth 8 have their items read, and a message found inside one at depth 8 is not
// opened.
const int kMaxDepth = 8;

void
ReadEveryItem(const BMessage& message, int depth)
{
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 index = 0; index < count; index++) {
			const void* data;
			ssize_t size;
			if (message.FindData(name, type, index, &data, &size) != B_OK || size < 0)
				__builtin_trap();
			// Volatile keeps the compiler from dropping the reads, so each byte that FindData
			// promised is really touched.
			volatile uint8 sink = 0;
			for (ssize_t k = 0; k < size; k++)
				sink = sink ^ ((const uint8*)data)[k];
			if (type == B_STRING_TYPE) {
				BString string;
				message.FindString(name, index, &string);
			} else if (type == B_REF_TYPE) {
				entry_ref ref;
				message.FindRef(name, index, &ref);
			} else if (type == B_MESSAGE_TYPE && depth < kMaxDepth) {
				BMessage nested;
				if (message.FindMessage(name, index, &nested) == B_OK)
					ReadEveryItem(nested, depth + 1);
			}
		}
	}
}

std::vector<char>
Flattened(const BMessage& message)
{
	std::vector<char> bytes(message.FlattenedSize());
	if (message.Flatten(bytes.data(), bytes.size()) != B_OK)
		__builtin_trap();
	return bytes;
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	size_t used = 0;
	if (message.Unflatten((const char*)data, size, &used) == B_OK) {
		if (used == 0 || used > size)
			__builtin_trap();
		ReadEveryItem(message, 0);
		std::vector<char> first = Flattened(message);
		BMessage again;
		// The two flattenings are compared with each other, not with the input, whose bytes may be
		// laid out differently.
		if (again.Unflatten(first.data(), first.size()) != B_OK || Flattened(again) != first)
			__builtin_trap();
	} else if (!message.IsEmpty() || message.what != 0) {
		// A refused buffer must leave the message as newly made, with no half-read fields.
		__builtin_trap();
	}

	BMemoryIO stream(data, size);
	BMessage streamed;
	// Starting at kMaxDepth reads each message's own items without descending. The object is
	// reused, so the failed read that ends the loop must also clear the previous message.
	while (streamed.Unflatten(&stream) == B_OK)
		ReadEveryItem(streamed, kMaxDepth);
	if (!streamed.IsEmpty())
		__builtin_trap();
	return 0;
}
