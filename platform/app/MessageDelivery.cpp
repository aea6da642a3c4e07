// What a received message knows about its sender: the return address and the replies,
// and messenger fields, which need the messenger's three numbers.
#include <Message.h>

#include <Handler.h>
#include <Looper.h>
#include <Messenger.h>

#include "app/MessagePrivate.h"

#include "MessageFormat.h"

using namespace BPrivate;

// What every reply to the message checks and records around its sending.
template <typename Send>
static status_t
SendReplyWith(BMessage* message, BMessage* reply, Send send)
{
	// The reply state belongs to the received message, not to the reply, so it is read and
	// recorded through this accessor.
	BMessage::Private delivery(message);
	if (!delivery.HasReplyTo())
		return B_BAD_REPLY;
	// A waiting sender takes exactly one reply.
	if (delivery.IsSourceWaiting() && delivery.ReplyDone())
		return B_DUPLICATE_REPLY;
	// Set before sending, so that the message already carries the mark when it goes out. It stays
	// set if the send fails.
	BMessage::Private(reply).SetIsReply(true);
	status_t status = send();
	// Only a successful send uses up the reply: after a timeout or other error the caller may try
	// again.
	if (status == B_OK)
		delivery.SetReplyDone(true);
	return status;
}

BMessenger
BMessage::ReturnAddress() const
{
	// The accessor takes a non-const message, hence the cast; only the address is read here.
	return BMessage::Private(const_cast<BMessage*>(this)).ReplyTo();
}

status_t
BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t
BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	// Without a handler the messenger stays default-constructed and names no target for an answer
	// to the reply.
	BMessenger messenger;
	if (replyTo != NULL)
		messenger = BMessenger(replyTo, replyTo->Looper());
	return SendReply(reply, messenger, timeout);
}

status_t
BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	// Capturing by reference is fine because SendReplyWith calls the lambda before it returns.
	return SendReplyWith(this, reply,
						 [&] { return ReturnAddress().SendMessage(reply, replyTo, timeout); });
}

status_t
BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

// The form that waits: the answer to the reply is received into replyToReply, with separate limits
// for sending and for waiting.
status_t
BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
					bigtime_t replyTimeout)
{
	if (reply == NULL || replyToReply == NULL)
		return B_BAD_VALUE;
	return SendReplyWith(this, reply, [&] {
		return ReturnAddress().SendMessage(reply, replyToReply, sendTimeout, replyTimeout);
	});
}

// #pragma mark - messenger fields: port, token, team, then 12 reserved zero bytes

static void
FlattenMessenger(const BMessenger& messenger, uint8* item)
{
	// Callers pass an uninitialized stack array; without this, the 12 reserved bytes would carry
	// stray stack contents into the message.
	memset(item, 0, kMessengerSize);
	WriteRaw<int32>(item, messenger.Port());
	WriteRaw<int32>(item + 4, messenger.Token());
	WriteRaw<int32>(item + 8, messenger.Team());
}

status_t
BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	uint8 item[kMessengerSize];
	FlattenMessenger(messenger, item);
	return AddData(name, B_MESSENGER_TYPE, item, sizeof(item), true);
}

status_t
BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t
BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == NULL)
		return B_BAD_VALUE;
	*messenger = BMessenger();
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSENGER_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The size must be exactly 24 before offsets 0, 4 and 8 are read.
	if (size != (ssize_t)kMessengerSize)
		return B_BAD_DATA;
	const uint8* item = (const uint8*)data;
	// SetTo takes team, port, token while the item holds port, token, team, hence the offsets 8,
	// 0, 4.
	messenger->SetTo(ReadRaw<int32>(item + 8), ReadRaw<int32>(item), ReadRaw<int32>(item + 4));
	return B_OK;
}

status_t
BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t
BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	uint8 item[kMessengerSize];
	FlattenMessenger(messenger, item);
	return ReplaceData(name, B_MESSENGER_TYPE, index, item, sizeof(item));
}

bool
BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}
