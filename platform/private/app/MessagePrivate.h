// The delivery information of a message, for the loopers and the transport: the target
// handler, the reply messenger and the flags the receiving side reads.
#ifndef _MESSAGE_PRIVATE_H
#define _MESSAGE_PRIVATE_H

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include <algorithm>
#include <functional>

class BMessage::Private
{
public:
	Private(BMessage* message) : fMessage(message) {}
	Private(BMessage& message) : fMessage(&message) {}

	// The handler token the message is for (B_NULL_TOKEN when none), or the preferred handler.
	int32 Target() const { return fMessage->fTarget; }
	bool UsePreferredTarget() const { return fMessage->fPreferred; }
	bool HasTarget() const { return fMessage->fPreferred || fMessage->fTarget != B_NULL_TOKEN; }
	void SetTarget(int32 token, bool preferred = false)
	{
		fMessage->fTarget = preferred ? B_PREFERRED_TOKEN : token;
		fMessage->fPreferred = preferred || token == B_PREFERRED_TOKEN;
	}

	// Where replies go; an unset reply messenger has team, port and token -1.
	bool HasReplyTo() const { return fMessage->fReplyPort >= 0; }
	BMessenger ReplyTo() const
	{
		BMessenger messenger;
		if (HasReplyTo())
			messenger.SetTo(fMessage->fReplyTeam, fMessage->fReplyPort, fMessage->fReplyToken);
		return messenger;
	}
	void SetReplyTo(const BMessenger& replyTo)
	{
		SetReplyTo(replyTo.Team(), replyTo.Port(), replyTo.Token());
	}
	void SetReplyTo(team_id team, port_id port, int32 token)
	{
		fMessage->fReplyTeam = team;
		fMessage->fReplyPort = port;
		fMessage->fReplyToken = token;
	}
	void ClearReplyTo() { SetReplyTo(-1, -1, B_NULL_TOKEN); }

	bool WasDelivered() const { return _Flag(kWasDelivered); }
	void SetWasDelivered(bool set) { _SetFlag(kWasDelivered, set); }
	bool IsReply() const { return _Flag(kIsReply); }
	void SetIsReply(bool set) { _SetFlag(kIsReply, set); }
	// A synchronous sender waits for the reply. Set on the message as it is delivered, which
	// then owes the sender an answer: B_NO_REPLY when it ends without a reply.
	bool IsSourceWaiting() const { return _Flag(kSourceWaiting); }
	void SetSourceWaiting(bool set)
	{
		_SetFlag(kSourceWaiting, set);
		_SetFlag(kReplyOwed, set);
	}
	// Called as the message is deleted, emptied or overwritten; copies owe nothing.
	void AnswerIfOwed()
	{
		if (!_Flag(kReplyOwed))
			return;
		_SetFlag(kReplyOwed, false);
		if (ReplyDone() || !HasReplyTo())
			return;
		BMessage noReply(B_NO_REPLY);
		fMessage->SendReply(&noReply, BMessenger(), 0);
	}
	// The message came from another process.
	bool IsRemote() const { return _Flag(kRemote); }
	void SetRemote(bool set) { _SetFlag(kRemote, set); }
	bool WasDropped() const { return _Flag(kWasDropped); }
	// A reply was sent already (a second one is B_DUPLICATE_REPLY).
	bool ReplyDone() const { return _Flag(kReplyDone); }
	void SetReplyDone(bool set) { _SetFlag(kReplyDone, set); }

	// The message this one replies to; the message takes ownership (NULL clears it).
	void SetPrevious(BMessage* previous)
	{
		if (fMessage->fPrevious != previous)
			delete fMessage->fPrevious;
		fMessage->fPrevious = previous;
	}

	// Hands each item of the field to `visit`, in order, until it returns an error, which is
	// then returned: FindData by index walks a field of variable-size items from its first
	// item each time. B_BAD_VALUE, B_NAME_NOT_FOUND or B_BAD_TYPE as FindData says them.
	status_t
	ForEachData(const char* name, type_code type,
				const std::function<status_t(const void* data, ssize_t size)>& visit) const;

	// The memory the message holds for its fields, whether they are in use or only room.
	size_t HeldBytes() const { return fMessage->fData.capacity() + fMessage->fTable.capacity(); }

	// Asks the processor for what a handler reads first, the table of names and fields and
	// the start of the items, ahead of handling the message.
	void Prefetch() const
	{
		const char* table = (const char*)fMessage->fTable.data();
		size_t fieldBytes = fMessage->fFieldCount * sizeof(BMessage::Field);
		for (size_t at = 0; at < fieldBytes; at += 64)
			__builtin_prefetch(table + at);
		const char* names = table + fMessage->fTable.size() - fMessage->fNamesSize;
		for (size_t at = 0; at < fMessage->fNamesSize; at += 64)
			__builtin_prefetch(names + at);
		const char* data = (const char*)fMessage->fData.data();
		size_t dataBytes = std::min<size_t>(fMessage->fData.size(), 256);
		for (size_t at = 0; at < dataBytes; at += 64)
			__builtin_prefetch(data + at);
	}

	// Empties the message as a new one is, keeping its buffers for the next fill.
	void Clear() { fMessage->_Clear(); }

	// Forgets every piece of delivery information, keeping what and the fields.
	void ClearDelivery()
	{
		AnswerIfOwed();
		fMessage->fTarget = B_NULL_TOKEN;
		fMessage->fPreferred = false;
		ClearReplyTo();
		fMessage->fFlags = 0;
		SetPrevious(NULL);
	}

	enum {
		kWasDelivered = 0x01,
		kIsReply = 0x02,
		kSourceWaiting = 0x04,
		kRemote = 0x08,
		kWasDropped = 0x10,
		kReplyDone = 0x20,
		kReplyOwed = 0x40, // never flattened nor copied
	};

private:
	bool _Flag(uint32 flag) const { return (fMessage->fFlags & flag) != 0; }
	void _SetFlag(uint32 flag, bool set)
	{
		if (set)
			fMessage->fFlags |= flag;
		else
			fMessage->fFlags &= ~flag;
	}

	BMessage* fMessage;
};

namespace BPrivate {

// Whether a message as BMessage::Flatten wrote it says it is a reply.
bool IsFlattenedReply(const char* data, size_t size);

} // namespace BPrivate

#endif // _MESSAGE_PRIVATE_H
