#include "EventIntake.h"

#include <string.h>

#include "app/MessagePrivate.h"
#include "Codes.h"
#include "IMDefs.h"
#include "ServerProtocol.h"

using namespace IM;

// Programs may also send these to the server directly rather than through kPostEvents.
static const uint32 kEventCodes[] = {kEvent, kEventNewc, kErrorReport, kSettingsChanged};

bool
IsEventCode(uint32 code)
{
	for (uint32 event : kEventCodes) {
		if (code == event)
			return true;
	}
	return false;
}

// B_OK, with the event in `event`, when the bytes are exactly one flattened message that
// parses and is an IM event.
static status_t
ReadFlatEvent(const char* data, size_t size, BMessage* event, BString* error)
{
	size_t used = 0;
	status_t status = event->Unflatten(data, size, &used);
	if (status == B_OK && used != size)
		status = B_BAD_DATA;
	if (status != B_OK) {
		*error << "not a valid message (" << strerror(status) << ")";
		return B_BAD_DATA;
	}
	if (!IsEventCode(event->what)) {
		*error << "the code " << CodeText(event->what) << " is not an IM event";
		return B_BAD_VALUE;
	}
	return B_OK;
}

status_t
ReadPostedEvents(const BMessage& request, std::vector<BMessage>* events, int32* refused,
				 BString* error)
{
	*refused = -1;
	events->clear();
	type_code type;
	int32 count = 0;
	if (request.GetInfo(kEventField, &type, &count) != B_OK)
		return B_OK;
	if (type != B_MESSAGE_TYPE) {
		error->SetTo("the events are not messages");
		return B_BAD_TYPE;
	}
	events->resize(count);
	// Found in one walk: FindData by index walks the field from its first event each time,
	// and a request holds a thousand.
	int32 index = 0;
	status_t status =
		BMessage::Private(const_cast<BMessage&>(request))
			.ForEachData(kEventField, B_MESSAGE_TYPE, [&](const void* data, ssize_t size) {
				status_t read =
					ReadFlatEvent((const char*)data, (size_t)size, &(*events)[index], error);
				if (read == B_OK)
					index++;
				return read;
			});
	if (status != B_OK) {
		*refused = index;
		events->clear();
	}
	return status;
}

status_t
StampEvent(BMessage& event, int64 serial, FlatEvent* flat)
{
	// A record posted again (from a log) gets a serial of its own.
	event.RemoveName(kSerialField);
	status_t status = event.AddInt64(kSerialField, serial);
	ssize_t size = event.FlattenedSize();
	if (status == B_OK && size <= 0)
		status = size < 0 ? (status_t)size : B_BAD_DATA;
	if (status != B_OK)
		return status;
	auto bytes = std::make_shared<std::string>((size_t)size, '\0');
	status = event.Flatten(bytes->data(), size);
	if (status == B_OK)
		*flat = bytes;
	return status;
}
