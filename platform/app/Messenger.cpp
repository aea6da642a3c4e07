/*
 * Names a looper or handler by team, port and handler token, and delivers messages to it. A target
 * in this process is reached through the LooperState found for its port and gets its own copy of
 * the message; another team's target goes through the transport. The BMessage forms of
 * SendMessage() end in _Send(), which picks between the two. The forms that wait for an answer
 * first set up a temporary reply port, pass it as the reply address and take it down again
 * whatever the outcome.
 */
#include <Messenger.h>

#include <AppDefs.h>
#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <unistd.h>

#include "app/MessagePrivate.h"
#include "app/RunningApps.h"
#include "app/Tokens.h"
#include "app/Transport.h"

using BPrivate::LooperState;

BMessenger::BMessenger() : fTeam(-1), fPort(-1), fHandlerToken(B_NULL_TOKEN) {}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result) : BMessenger()
{
	status_t status = B_BAD_VALUE;
	BPrivate::RunningApp app;
	// Without a signature the team alone picks the application, so it must not be negative. When
	// nothing is found, the messenger keeps the unset values of the default constructor.
	if (signature != NULL ? BPrivate::FindRunningApp(signature, team, &app)
						  : team >= 0 && BPrivate::FindRunningTeam(team, &app)) {
		SetTo(app.team, app.port, B_PREFERRED_TOKEN);
		status = B_OK;
	}
	if (result != NULL)
		*result = status;
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: BMessenger()
{
	status_t status = B_OK;
	if (handler == NULL && looper == NULL)
		status = B_BAD_VALUE;
	else if (handler != NULL) {
		// A looper's token serves as its port, so the port comes from the handler's owner. A
		// handler without a looper has no address yet, and a looper passed along must be that
		// owner.
		const BLooper* owner = handler->Looper();
		if (owner == NULL || (looper != NULL && looper != owner))
			status = B_MISMATCHED_VALUES;
		else
			SetTo(current_team(), BPrivate::TokenAccess::Token(owner),
				  BPrivate::TokenAccess::Token(handler));
	} else
		SetTo(current_team(), BPrivate::TokenAccess::Token(looper), B_PREFERRED_TOKEN);
	if (result != NULL)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;

BMessenger::~BMessenger() {}

BMessenger& BMessenger::operator=(const BMessenger& other) = default;

bool
BMessenger::operator==(const BMessenger& other) const
{
	// Compares addresses, not what they resolve to: port 7 with token 7 and port 7 with the
	// preferred token are unequal, although both lead to the same looper.
	return fTeam == other.fTeam && fPort == other.fPort && fHandlerToken == other.fHandlerToken;
}

void
BMessenger::SetTo(team_id team, port_id port, int32 token)
{
	fTeam = team;
	fPort = port;
	fHandlerToken = token;
}

bool
BMessenger::IsTargetLocal() const
{
	return fTeam == current_team();
}

// The looper is reported even when the result is NULL, which happens for the preferred token or a
// handler not found in that looper. A remote target gives NULL for both.
BHandler*
BMessenger::Target(BLooper** looper) const
{
	BLooper* targetLooper = NULL;
	BHandler* handler = NULL;
	if (IsTargetLocal()) {
		std::shared_ptr<LooperState> state = BPrivate::StateForPort(fPort);
		if (state != nullptr && state->Looper() != NULL) {
			targetLooper = state->Looper();
			// With port 7, token 7 is the looper itself, while token 9 is looked up among that
			// looper's handlers.
			if (fHandlerToken == fPort)
				handler = targetLooper;
			else if (fHandlerToken != B_PREFERRED_TOKEN)
				handler = BPrivate::HandlerOfLooper(fHandlerToken, targetLooper);
		}
	}
	if (looper != NULL)
		*looper = targetLooper;
	return handler;
}

bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	BLooper* looper = NULL;
	Target(&looper);
	// Covers remote targets too, since Target() finds no looper for them.
	if (looper == NULL)
		return B_BAD_VALUE;
	return looper->LockWithTimeout(timeout);
}

bool
BMessenger::IsValid() const
{
	// Only the port is checked, not the handler token: a valid messenger may still name a handler
	// that is gone.
	if (fPort < 0)
		return false;
	if (IsTargetLocal()) {
		std::shared_ptr<LooperState> state = BPrivate::StateForPort(fPort);
		return state != nullptr && !state->Queue().IsClosed();
	}
	return BPrivate::IsRemotePortValid(fTeam, fPort);
}

// Replies without an explicit target go to the application, as on the platform.
static BMessenger
ReplyMessengerFor(BHandler* replyTo)
{
	// A handler outside any looper cannot be addressed, so it is treated like no handler at all.
	if (replyTo != NULL && replyTo->Looper() != NULL)
		return BMessenger(replyTo, replyTo->Looper());
	if (be_app != NULL)
		return be_app_messenger;
	// With no application either, the reply address stays unset, and _Send() leaves it out of a
	// local delivery.
	return BMessenger();
}

status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	return SendMessage(message, ReplyMessengerFor(replyTo), timeout);
}

status_t
BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	return _Send(message, replyTo, timeout, false);
}

status_t
BMessenger::_Send(const BMessage* message, const BMessenger& replyTo, bigtime_t timeout,
				  bool waiting) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (fPort < 0)
		return B_BAD_PORT_ID;
	if (!IsTargetLocal()) {
		// A local delivery sets these two marks on the copy; across processes they travel as frame
		// flags.
		uint32 flags = waiting ? BPrivate::kFrameFlagSourceWaiting : 0;
		if (message->IsReply())
			flags |= BPrivate::kFrameFlagIsReply;
		return BPrivate::SendRemote(fTeam, fPort, fHandlerToken, *message, replyTo, flags, timeout);
	}
	std::shared_ptr<LooperState> state = BPrivate::StateForPort(fPort);
	if (state == nullptr)
		return B_BAD_PORT_ID;
	// The target gets a copy, so the caller keeps its message and may change or delete it after
	// the call.
	BMessage* copy = state->Queue().NewCopy(*message);
	BMessage::Private delivery(copy);
	// A message passed on may still hold details of its earlier delivery. They are cleared and set
	// anew for this target; only the reply mark is carried over, read from the original.
	bool isReply = message->IsReply();
	delivery.ClearDelivery();
	delivery.SetTarget(fHandlerToken, fHandlerToken == B_PREFERRED_TOKEN);
	if (replyTo.Port() >= 0)
		delivery.SetReplyTo(replyTo);
	delivery.SetSourceWaiting(waiting);
	delivery.SetIsReply(isReply);
	// The queue owns the copy only after B_OK; on any other status it is still ours to delete.
	status_t status = state->Queue().Push(copy, timeout);
	if (status != B_OK)
		delete copy;
	return status;
}

// B_OK does not mean that all messages went: a local target takes just the first per call. With a
// count of 3, *sent is then 1 and the other two are left to the caller.
status_t
BPrivate::SendFlattened(const BMessenger& target, const FlatMessage* messages, size_t count,
						const BMessenger& replyTo, bigtime_t timeout, size_t* sent)
{
	*sent = 0;
	if (count == 0)
		return B_OK;
	if (target.Port() < 0)
		return B_BAD_PORT_ID;
	if (!target.IsTargetLocal()) {
		return SendFlatRemote(target.Team(), target.Port(), target.Token(), messages, count,
							  replyTo, timeout, sent);
	}
	// A queue of this process takes messages, not their bytes.
	BMessage message;
	status_t status = message.Unflatten(messages[0].data, messages[0].size);
	if (status == B_OK)
		status = target.SendMessage(&message, replyTo, timeout);
	if (status == B_OK)
		*sent = 1;
	return status;
}

status_t
BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t
BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
						bigtime_t replyTimeout) const
{
	if (message == NULL || reply == NULL)
		return B_BAD_VALUE;
	if (IsTargetLocal()) {
		BLooper* looper = NULL;
		Target(&looper);
		// Waiting on our own queue would never end.
		if (looper != NULL && looper->Thread() == find_thread(NULL))
			return B_MESSAGE_TO_SELF;
	}
	// The answer arrives in the queue of this temporary port, apart from the caller's own looper
	// queue.
	std::shared_ptr<LooperState> slot = BPrivate::NewReplySlot();
	BMessenger replyTo;
	replyTo.SetTo(current_team(), slot->Port(), B_PREFERRED_TOKEN);
	bool remote = !IsTargetLocal();
	// Watching begins before the send, so there is no gap in which the peer could go away
	// unnoticed while we wait.
	if (remote)
		BPrivate::WatchPeerForSlot(fTeam, slot->Port());
	status_t status = _Send(message, replyTo, deliveryTimeout, true);
	if (status == B_OK) {
		// Without an answer, a closed queue is reported as a lost target and an open one as a
		// timeout.
		BMessage* answer = slot->Queue().Pop(replyTimeout);
		if (answer != NULL) {
			*reply = *answer;
			// A reply that waits for an answer in turn is answered through the caller's copy.
			BMessage::Private(reply).SetSourceWaiting(BMessage::Private(answer).IsSourceWaiting());
			// Just one of the two copies may owe an answer. The mark now sits on the caller's
			// copy, so it is taken off this one before the delete.
			BMessage::Private(answer).SetSourceWaiting(false);
			delete answer;
		} else
			status = slot->Queue().IsClosed() ? B_BAD_PORT_ID : B_TIMED_OUT;
	}
	if (remote)
		BPrivate::UnwatchPeerForSlot(fTeam, slot->Port());
	// Unregistered before it is closed: a late answer from this process then finds no port and
	// fails instead of landing in a queue nobody reads.
	BPrivate::UnregisterPort(slot->Port());
	slot->Queue().Close();
	return status;
}
