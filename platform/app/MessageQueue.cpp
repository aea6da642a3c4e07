#include "MessageQueue.h"

#include <Message.h>

#include <AppDefs.h>

#include <chrono>

#include "MessagePrivate.h"

namespace BPrivate {

// Waits on `condition` until `ready` holds or the relative timeout passes.
template <typename Predicate>
static bool
WaitWithTimeout(std::condition_variable& condition, std::unique_lock<std::mutex>& locker,
				bigtime_t timeout, Predicate ready)
{
	if (timeout == B_INFINITE_TIMEOUT) {
		condition.wait(locker, ready);
		return true;
	}
	auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
	return condition.wait_until(locker, deadline, ready);
}

void
AnswerUnreplied(BMessage* message)
{
	BMessage::Private delivery(message);
	if (delivery.IsSourceWaiting() && !delivery.ReplyDone() && delivery.HasReplyTo()) {
		BMessage noReply(B_NO_REPLY);
		message->SendReply(&noReply, BMessenger(), 0);
	}
}

MessageQueue::MessageQueue(int32 capacity)
	: fCapacity(capacity > 0 ? capacity : 1), fReceiversWaiting(0), fSendersWaiting(0), fOwner(-1),
	  fClosed(false)
{
}

MessageQueue::~MessageQueue()
{
	for (BMessage* message : fMessages)
		delete message;
}

status_t
MessageQueue::Push(BMessage* message, bigtime_t timeout, bool force)
{
	std::unique_lock<std::mutex> locker(fLock);
	if (fClosed)
		return B_BAD_PORT_ID;
	if (!force && (int32)fMessages.size() >= fCapacity && find_thread(NULL) != fOwner) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		fSendersWaiting++;
		bool room = WaitWithTimeout(fNotFull, locker, timeout,
									[&] { return fClosed || (int32)fMessages.size() < fCapacity; });
		fSendersWaiting--;
		if (fClosed)
			return B_BAD_PORT_ID;
		if (!room)
			return B_TIMED_OUT;
	}
	fMessages.push_back(message);
	if (fReceiversWaiting > 0)
		fNotEmpty.notify_one();
	return B_OK;
}

BMessage*
MessageQueue::Pop(bigtime_t timeout)
{
	std::unique_lock<std::mutex> locker(fLock);
	if (fMessages.empty() && !fClosed) {
		if (timeout <= 0)
			return NULL;
		fReceiversWaiting++;
		WaitWithTimeout(fNotEmpty, locker, timeout, [&] { return fClosed || !fMessages.empty(); });
		fReceiversWaiting--;
	}
	if (fMessages.empty())
		return NULL;
	BMessage* message = fMessages.front();
	fMessages.pop_front();
	if (fSendersWaiting > 0)
		fNotFull.notify_one();
	return message;
}

void
MessageQueue::Close()
{
	std::deque<BMessage*> dropped;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fClosed = true;
		dropped.swap(fMessages);
		fNotEmpty.notify_all();
		fNotFull.notify_all();
	}
	// A waiting sender learns that no reply comes; outside the lock, it sends.
	for (BMessage* message : dropped) {
		AnswerUnreplied(message);
		delete message;
	}
}

bool
MessageQueue::IsClosed() const
{
	std::lock_guard<std::mutex> locker(fLock);
	return fClosed;
}

int32
MessageQueue::Count() const
{
	std::lock_guard<std::mutex> locker(fLock);
	return (int32)fMessages.size();
}

void
MessageQueue::SetOwner(thread_id owner)
{
	std::lock_guard<std::mutex> locker(fLock);
	fOwner = owner;
}

} // namespace BPrivate
