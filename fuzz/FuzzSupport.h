// What more than one fuzz target checks with.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <Message.h>

#include <string>

// The message's flattened form, to compare two messages; a message that does not flatten
// is itself a fault.
inline std::string
Flattened(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	if (message.Flatten(bytes.data(), bytes.size()) != B_OK)
		__builtin_trap();
	return bytes;
}

#endif // FUZZ_SUPPORT_H
