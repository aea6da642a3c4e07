// The queue behind a looper (or a one-shot reply slot). Other threads wait for room up to
// their timeout; the owning thread never waits. Wakeups happen only when someone sleeps.
#ifndef _MESSAGE_QUEUE_PRIVATE_H
#define _MESSAGE_QUEUE_PRIVATE_H

#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class BMessage;

namespace BPrivate {

// One thread takes messages (the looper's, or the one waiting for a reply): it takes all
// that wait in one go and hands them out from its own batch, which still counts toward
// the capacity.
class MessageQueue
{
	static constexpr size_t kCacheLine = 64;

public:
	explicit MessageQueue(int32 capacity);
	~MessageQueue();

	// Takes the message on B_OK. Errors: B_WOULD_BLOCK (full, timeout 0), B_TIMED_OUT,
	// B_BAD_PORT_ID (closed). `force` skips the capacity check.
	status_t Push(BMessage* message, bigtime_t timeout, bool force = false);
	// Takes the messages in order, each as Push with no timeout would, under one lock and
	// with one wake-up for as many as there is room for; how many it took, fewer only when
	// the queue is closed.
	size_t PushAll(BMessage* const* messages, size_t count);
	// Waits up to `timeout`; NULL when closed or timed out. Only the taking thread calls it.
	BMessage* Pop(bigtime_t timeout = B_INFINITE_TIMEOUT);

	// Pop has a message at hand, taken already, that it hands out without waiting. Only the
	// taking thread calls it.
	bool HasTaken() const { return fBatchNext < fBatch.size(); }

	// Refuses further messages and deletes the waiting ones; wakes every waiter.
	void Close();
	// Refuses further messages but leaves the waiting ones to the taker; wakes every waiter.
	void Seal();
	bool IsClosed() const;
	int32 Count() const;
	// The message Pop handed out last has not begun to be handled (its taker waits for the
	// looper's lock). Asked after Count(): a message gone from the count is in hand already.
	bool InHand() const { return fInHand.load(); }
	void BeginHandling() { fInHand.store(false, std::memory_order_relaxed); }

	// The thread whose own posts never wait (the looper's thread).
	void SetOwner(thread_id owner);

	// Handled messages come back emptied for the next send to copy into: their buffers
	// spare the sender its allocations and the taker its frees into the sender's arena.
	// Moves up to `most` spares to `into`, for a thread that fills many messages in a row
	// (a connection reading them off its socket).
	void TakeSpares(std::vector<BMessage*>& into, size_t most);
	// A copy of `message` to push, in a spare when one waits; a sending thread takes spares
	// a run at a time and keeps them for its next sends, to whichever queue they go.
	BMessage* NewCopy(const BMessage& message);
	// Empties the message (answering a sender still owed a reply) and keeps or deletes it.
	// Only the taking thread calls it; its spares reach the senders with its next take.
	void GiveSpare(BMessage* message);

private:
	// Waits up to `timeout` until the queue has room; how many it takes now in `room`.
	status_t _WaitForRoom(std::unique_lock<std::mutex>& locker, bigtime_t timeout, bool force,
						  size_t* room);
	// Publishes what was just added and wakes the taker if it sleeps.
	void _Added();
	BMessage* _TakeFromBatch();
	// Wakes a sender that waits for room, after the taker freed some.
	void _WakeSender();

	// The members are grouped by the thread that writes them for each message, each group on
	// cache lines of its own, so that the senders' pushes and the taker's takes do not
	// steal each other's lines at every message.

	// The senders', written at each push (the taker's, under the lock, once a batch).
	alignas(kCacheLine) mutable std::mutex fLock;
	// Vectors swapped back and forth keep their room, so a steady stream allocates nothing.
	std::vector<BMessage*> fMessages;
	std::atomic<int32> fSize{0};	// of fMessages, read without the lock to spin on
	std::vector<BMessage*> fSpares; // for the senders, under fLock

	// The taking thread's own, written at each take.
	alignas(kCacheLine) std::vector<BMessage*> fBatch; // handed out from fBatchNext
	size_t fBatchNext = 0;
	std::atomic<int32> fBatchSize{0}; // not yet handed out
	std::atomic<bool> fInHand{false}; // handed out, its handling not yet begun
	std::vector<BMessage*> fTakerSpares;

	// Written only when a thread starts or stops waiting, or the queue changes state.
	alignas(kCacheLine) std::condition_variable fNotEmpty;
	std::condition_variable fNotFull;
	int32 fCapacity;
	int32 fReceiversWaiting;
	std::atomic<int32> fSendersWaiting{0};
	thread_id fOwner;
	bool fClosed;
};

} // namespace BPrivate

#endif // _MESSAGE_QUEUE_PRIVATE_H
