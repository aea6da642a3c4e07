/*
 * Flattens messages to bytes and reads them back from files, reporting a failed flatten or open as
 * a test failure.
 */
#include "MessageSupport.h"

#include <gtest/gtest.h>

#include <File.h>

namespace test {

std::string
Flattened(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
	return bytes;
}

std::vector<BMessage>
ReadMessages(const std::string& path, bool* clean)
{
	std::vector<BMessage> messages;
	BFile file(path.c_str(), B_READ_ONLY);
	EXPECT_EQ(file.InitCheck(), B_OK) << path;
	BMessage message;
	while (message.Unflatten(&file) == B_OK)
		messages.push_back(message);
	off_t size = 0;
	file.GetSize(&size);
	// The loop ends alike on bad data and at the end, so the position tells them apart.
	if (clean != NULL)
		*clean = file.Position() == size;
	return messages;
}

} // namespace test
