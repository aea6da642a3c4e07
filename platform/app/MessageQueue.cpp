#include "app/MessageQueue.h"

#include <Message.h>

#include <chrono>

namespace BPrivate {

static const bigtime_t kSpinTime = 20;
static const int32 kGatherSpins = 200;
static const int32 kGatherCount = 32;

// Tells the processor that this is a busy wait (it eases off and lets a sibling thread
// run); a plain compiler barrier where the processor has no such hint.
static inline void
SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
	__asm__ __volatile__("yield" ::: "memory");
#else
	__asm__ __volatile__("" ::: "memory");
#endif
}

// Large messages are not kept, so spares (at most the capacity on each side) never hold
// much memory.
static const ssize_t kMaxSpareSize = 512;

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

MessageQueue::MessageQueue(int32 capacity)
	: fCapacity(capacity > 0 ? capacity : 1), fReceiversWaiting(0), fOwner(-1), fClosed(false)
{
}

MessageQueue::~MessageQueue()
{
	for (size_t i = fBatchNext; i < fBatch.size(); i++)
		delete fBatch[i];
	for (BMessage* message : fMessages)
		delete message;
	for (std::vector<BMessage*>* spares : {&fSpares, &fTakerSpares}) {
		for (BMessage* message : *spares)
			delete message;
	}
}

status_t
MessageQueue::Push(BMessage* message, bigtime_t timeout, bool force)
{
	std::unique_lock<std::mutex> locker(fLock);
	if (fClosed)
		return B_BAD_PORT_ID;
	auto full = [&] { return (int32)fMessages.size() + fBatchSize.load() >= fCapacity; };
	if (!force && full() && find_thread(NULL) != fOwner) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		// Counted before looking again, so the taker either sees us or we see its room.
		fSendersWaiting++;
		bool room = WaitWithTimeout(fNotFull, locker, timeout, [&] { return fClosed || !full(); });
		fSendersWaiting--;
		if (fClosed)
			return B_BAD_PORT_ID;
		if (!room)
			return B_TIMED_OUT;
	}
	fMessages.push_back(message);
	fSize.store((int32)fMessages.size(), std::memory_order_relaxed);
	if (fReceiversWaiting > 0)
		fNotEmpty.notify_one();
	return B_OK;
}

BMessage*
MessageQueue::_TakeFromBatch()
{
	BMessage* message = fBatch[fBatchNext++];
	int32 left = fBatchSize.fetch_sub(1) - 1;
	// A sender waiting for room is woken once half the queue is free, not at each message
	// taken: it then sends a run of messages in one go, rather than sender and taker
	// waking each other for every one.
	if (fSendersWaiting.load() > 0 &&
		left + fSize.load(std::memory_order_relaxed) <= fCapacity / 2) {
		std::lock_guard<std::mutex> locker(fLock);
		fNotFull.notify_one();
	}
	return message;
}

BMessage*
MessageQueue::Pop(bigtime_t timeout)
{
	if (fBatchNext < fBatch.size())
		return _TakeFromBatch();
	fBatch.clear();
	fBatchNext = 0;
	// A busy sender usually has the next message ready within microseconds: looking a
	// little while before sleeping saves it a wakeup per message.
	if (fSize.load(std::memory_order_relaxed) == 0 && timeout > 0) {
		bigtime_t until = system_time() + kSpinTime;
		while (fSize.load(std::memory_order_relaxed) == 0 && system_time() < until)
			SpinPause();
		// Taking each message the moment it lands makes the sender and us fight over the
		// lock; letting a few gather costs a microsecond or two.
		for (int32 spins = 0; spins < kGatherSpins; spins++) {
			int32 size = fSize.load(std::memory_order_relaxed);
			if (size == 0 || size >= kGatherCount)
				break;
			SpinPause();
		}
	}
	{
		std::unique_lock<std::mutex> locker(fLock);
		while (!fTakerSpares.empty() && (int32)fSpares.size() < fCapacity) {
			fSpares.push_back(fTakerSpares.back());
			fTakerSpares.pop_back();
		}
		if (fMessages.empty() && !fClosed) {
			if (timeout <= 0)
				return NULL;
			fReceiversWaiting++;
			WaitWithTimeout(fNotEmpty, locker, timeout,
							[&] { return fClosed || !fMessages.empty(); });
			fReceiversWaiting--;
		}
		if (fMessages.empty())
			return NULL;
		fBatch.swap(fMessages);
		fBatchSize.store((int32)fBatch.size());
		fSize.store(0, std::memory_order_relaxed);
	}
	return _TakeFromBatch();
}

void
MessageQueue::Close()
{
	std::vector<BMessage*> dropped;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fClosed = true;
		dropped.swap(fMessages);
		fSize.store(0, std::memory_order_relaxed);
		fNotEmpty.notify_all();
		fNotFull.notify_all();
	}
	// Outside the lock: a message that a sender waits for answers it as it goes.
	for (BMessage* message : dropped)
		delete message;
}

void
MessageQueue::Seal()
{
	std::lock_guard<std::mutex> locker(fLock);
	fClosed = true;
	fNotEmpty.notify_all();
	fNotFull.notify_all();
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
	return (int32)fMessages.size() + fBatchSize.load();
}

void
MessageQueue::SetOwner(thread_id owner)
{
	std::lock_guard<std::mutex> locker(fLock);
	fOwner = owner;
}

BMessage*
MessageQueue::NewCopy(const BMessage& message)
{
	BMessage* copy = NULL;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fSpares.empty()) {
			copy = fSpares.back();
			fSpares.pop_back();
		}
	}
	if (copy == NULL)
		return new BMessage(message);
	*copy = message;
	return copy;
}

void
MessageQueue::GiveSpare(BMessage* message)
{
	if (message->FlattenedSize() > kMaxSpareSize || (int32)fTakerSpares.size() >= fCapacity) {
		delete message;
		return;
	}
	*message = BMessage();
	fTakerSpares.push_back(message);
}

} // namespace BPrivate
