// The queue behind a looper (or a one-shot reply slot). Other threads wait for room up to
// their timeout; the owning thread never waits. Wakeups happen only when someone sleeps.
#ifndef _MESSAGE_QUEUE_PRIVATE_H
#define _MESSAGE_QUEUE_PRIVATE_H

#include <OS.h>

#include <condition_variable>
#include <deque>
#include <mutex>

class BMessage;

namespace BPrivate {

// A synchronous sender whose message ends without a reply gets B_NO_REPLY.
void AnswerUnreplied(BMessage* message);

class MessageQueue
{
public:
	explicit MessageQueue(int32 capacity);
	~MessageQueue();

	// Takes the message on B_OK. Errors: B_WOULD_BLOCK (full, timeout 0), B_TIMED_OUT,
	// B_BAD_PORT_ID (closed). `force` skips the capacity check.
	status_t Push(BMessage* message, bigtime_t timeout, bool force = false);
	// Waits up to `timeout`; NULL when closed (and drained of nothing) or timed out.
	BMessage* Pop(bigtime_t timeout = B_INFINITE_TIMEOUT);

	// Refuses further messages and deletes the queued ones; wakes every waiter.
	void Close();
	bool IsClosed() const;
	int32 Count() const;

	// The thread whose own posts never wait (the looper's thread).
	void SetOwner(thread_id owner);

private:
	mutable std::mutex fLock;
	std::condition_variable fNotEmpty;
	std::condition_variable fNotFull;
	std::deque<BMessage*> fMessages;
	int32 fCapacity;
	int32 fReceiversWaiting;
	int32 fSendersWaiting;
	thread_id fOwner;
	bool fClosed;
};

} // namespace BPrivate

#endif // _MESSAGE_QUEUE_PRIVATE_H
