// Hands events to the IM server in batches and waits until it has accepted them.
#ifndef EVENT_SENDER_H
#define EVENT_SENDER_H

#include <Message.h>
#include <String.h>

#include <vector>

// B_OK once the server has taken every event, in order. Otherwise `error` says why; the
// events of the batches already accepted stay posted (`accepted` of them).
status_t SendEvents(const std::vector<BMessage>& events, int32* accepted, BString* error);

#endif // EVENT_SENDER_H
