/*
 * Turns message frames into BMessage objects and pushes them to a looper's queue in runs for one
 * port. Add() gathers a run and Deliver() pushes it, answering kFrameDeadPort for messages the
 * queue does not take. The caller has to end with Deliver(), since the destructor deletes what is
 * still gathered.
 */
#include "app/transport/FrameDelivery.h"

#include <Message.h>

#include <stdio.h>

#include "app/LooperState.h"
#include "app/MessagePrivate.h"
#include "app/Tokens.h"
#include "app/transport/FrameCodec.h"

namespace BPrivate {

// Messages in a run at most: enough to spare the locks and wake-ups, few enough that the
// looper starts on them while the rest of what was read is still being unflattened.
static const size_t kRunLength = 64;

FrameDelivery::~FrameDelivery()
{
	for (BMessage* message : fRun)
		delete message;
	for (BMessage* message : fSpares)
		delete message;
}

void
FrameDelivery::Add(const FrameHeader& header, const char* data, AnswerOutbox& answers)
{
	// The old run goes out before fPort changes, because its answers are addressed with fPort.
	if (fState == nullptr || header.port != fPort) {
		Deliver(answers);
		fPort = header.port;
		fState = StateForPort(fPort);
	}
	BMessage* message = _NewMessage();
	size_t used = 0;
	// Bytes left over after the message also make the frame malformed; it is dropped without an
	// answer.
	if (message->Unflatten(data, header.size, &used) != B_OK || used != header.size) {
		fprintf(stderr, "be: dropped a malformed message frame (%u bytes)\n", header.size);
		delete message;
		return;
	}
	BMessage::Private delivery(message);
	delivery.ClearDelivery();
	delivery.SetTarget(header.token, header.token == B_PREFERRED_TOKEN);
	if (header.replyPort >= 0)
		delivery.SetReplyTo(header.replyTeam, header.replyPort, header.replyToken);
	delivery.SetRemote(true);
	delivery.SetSourceWaiting((header.flags & kFrameFlagSourceWaiting) != 0);
	delivery.SetIsReply((header.flags & kFrameFlagIsReply) != 0);
	if (fState == nullptr) {
		delete message;
		answers.Add(kFrameDeadPort, header.port, header.token, 0);
		return;
	}
	fRun.push_back(message);
	fTokens.push_back(header.token);
	if (fRun.size() >= kRunLength)
		Deliver(answers);
}

void
FrameDelivery::Deliver(AnswerOutbox& answers)
{
	// A run is only gathered with a state, so fState is set here. If 3 of 5 are taken, messages 3
	// and 4 are still owned here.
	size_t taken = fRun.empty() ? 0 : fState->Queue().PushAll(fRun.data(), fRun.size());
	for (size_t i = taken; i < fRun.size(); i++) {
		delete fRun[i];
		answers.Add(kFrameDeadPort, fPort, fTokens[i], 0);
	}
	fRun.clear();
	fTokens.clear();
	// Makes the next Add() look the port up again.
	fState = nullptr;
}

BMessage*
FrameDelivery::_NewMessage()
{
	if (fSpares.empty() && fState != nullptr)
		fState->Queue().TakeSpares(fSpares, kRunLength);
	if (fSpares.empty())
		return new BMessage;
	BMessage* message = fSpares.back();
	fSpares.pop_back();
	return message;
}

} // namespace BPrivate
