// Helpers for the tests that read and write flattened messages.
#ifndef MESSAGE_SUPPORT_H
#define MESSAGE_SUPPORT_H

#include <Message.h>

#include <string>
#include <vector>

namespace test {

// The message's flattened bytes (a failing Flatten fails the test).
std::string Flattened(const BMessage& message);

// The messages of a file of flattened messages, read one after another as a reader does;
// `clean` tells whether the reads ended exactly at the end of the file. The file must
// open.
std::vector<BMessage> ReadMessages(const std::string& path, bool* clean = NULL);

} // namespace test

#endif // MESSAGE_SUPPORT_H
