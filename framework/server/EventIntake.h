// What the server takes from posters: the events of a post request, read and checked, and
// an event in the form it is handed to every listener, with its serial.
#ifndef EVENT_INTAKE_H
#define EVENT_INTAKE_H

#include <Message.h>
#include <String.h>

#include <vector>

#include "Listener.h"

// The only codes the server passes on to its listeners: the IM events.
bool IsEventCode(uint32 code);

// The events of a post request, in order, each exactly one flattened message that parses
// and is an IM event. All or nothing: otherwise why in `error`, and in `refused` the index of
// the first event refused (-1 when the request itself is wrong).
status_t ReadPostedEvents(const BMessage& request, std::vector<BMessage>* events, int32* refused,
						  BString* error);

// The event with `serial` as its kSerialField (replacing one it came with), flattened.
status_t StampEvent(BMessage& event, int64 serial, FlatEvent* flat);

#endif // EVENT_INTAKE_H
