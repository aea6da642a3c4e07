#include "EventSender.h"

#include "ServerLink.h"
#include "ServerProtocol.h"

#include <string.h>

using namespace IM;

// Big enough that the round trip per batch costs little, small enough to stay a modest
// message on the wire.
static const int32 kBatchEvents = 1000;
static const ssize_t kBatchBytes = 512 * 1024;

static status_t
SendBatch(BMessage* batch, int32 first, BString* error)
{
	BMessage reply;
	BString reason;
	status_t status = SendRequest(batch, &reply, false, &reason);
	if (status == B_OK)
		return B_OK;
	int32 index;
	if (reply.FindInt32(kIndexField, &index) == B_OK)
		error->SetToFormat("the server refused event %d: %s", (int)(first + index + 1),
						   reason.String());
	else
		*error = reason;
	return status;
}

status_t
SendEvents(const std::vector<BMessage>& events, int32* accepted, BString* error)
{
	*accepted = 0;
	BMessage batch(kPostEvents);
	int32 count = 0;
	ssize_t bytes = 0;
	auto flush = [&]() -> status_t {
		status_t status = SendBatch(&batch, *accepted, error);
		// A batch of one event that is too large: say which.
		if (status == B_BAD_VALUE && count == 1)
			error->Prepend(BString().SetToFormat("event %d: ", (int)(*accepted + 1)));
		if (status != B_OK)
			return status;
		*accepted += count;
		batch.MakeEmpty();
		batch.what = kPostEvents;
		count = 0;
		bytes = 0;
		return B_OK;
	};
	for (size_t i = 0; i < events.size(); i++) {
		ssize_t size = events[i].FlattenedSize();
		// A large event goes in a batch of its own.
		if (count > 0 && bytes + size > kBatchBytes) {
			status_t status = flush();
			if (status != B_OK)
				return status;
		}
		status_t status = batch.AddMessage(kEventField, &events[i]);
		if (status != B_OK) {
			error->SetToFormat("event %d cannot be sent: %s", (int)(i + 1), strerror(status));
			return status;
		}
		count++;
		bytes += size;
		if (count == kBatchEvents || bytes >= kBatchBytes || i + 1 == events.size()) {
			status = flush();
			if (status != B_OK)
				return status;
		}
	}
	return B_OK;
}
