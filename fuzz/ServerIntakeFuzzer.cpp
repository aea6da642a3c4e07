// The IM server's intake on arbitrary bytes, as a post request and as an event sent to it
// directly: what it would hand its listeners reads back whole, is an IM event, carries the
// serial it was given and otherwise the event as posted, and takes no more memory than the
// request did, but for the serials.
#include <Message.h>
#include <String.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "EventIntake.h"
#include "IMDefs.h"
#include "SameContent.h"

namespace {

// What a serial adds to a flattened event at most: its field's header, name and value.
const size_t kSerialBytes = 64;

// What a listener gets for `event` with `serial` reads as the event did, with that serial;
// its size is added to `total`.
void
CheckHandedOn(const BMessage& event, int64 serial, size_t* total)
{
	BMessage stamped(event);
	FlatEvent flat;
	if (StampEvent(stamped, serial, &flat) != B_OK)
		return;
	BMessage received;
	size_t used = 0;
	if (received.Unflatten(flat->data(), flat->size(), &used) != B_OK || used != flat->size() ||
		!IsEventCode(received.what) || received.GetInt64(IM::kSerialField, 0) != serial)
		__builtin_trap();
	BMessage posted(event);
	posted.RemoveName(IM::kSerialField);
	received.RemoveName(IM::kSerialField);
	if (!test::SameContent(posted, received))
		__builtin_trap();
	*total += flat->size();
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten(reinterpret_cast<const char*>(data), size) != B_OK)
		return 0;

	std::vector<BMessage> events;
	int32 refused;
	BString error;
	if (ReadPostedEvents(message, &events, &refused, &error) == B_OK) {
		size_t total = 0;
		int64 serial = 1;
		for (const BMessage& event : events)
			CheckHandedOn(event, serial++, &total);
		if (total > size + events.size() * kSerialBytes)
			__builtin_trap();
	} else if (error.IsEmpty() || !events.empty())
		__builtin_trap();

	// The same bytes as an event sent to the server directly.
	if (IsEventCode(message.what)) {
		size_t total = 0;
		CheckHandedOn(message, INT64_MAX, &total);
		if (total > size + kSerialBytes)
			__builtin_trap();
	}
	return 0;
}
