#include "app/MessageQueue.h"

#include <Message.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "app/MessagePrivate.h"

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

// Messages that hold much are not kept, so spares (at most the capacity on each side, and a
// run in each sending thread) never hold much memory.
static const size_t kMaxSpareBytes = 2048;
// How many spares a sending thread takes at once.
static const size_t kSpareRun = 32;
// How long a thread tries for the lock before it sleeps on it: it is held for a few steps.
static const int32 kLockSpins = 100;

namespace {

// A sending thread's own spares, taken from a queue a run at a time, so that most sends
// lock the queue only to push.
struct SenderSpares
{
	~SenderSpares()
	{
		for (BMessage* message : messages)
			delete message;
	}
	std::vector<BMessage*> messages;
};

thread_local SenderSpares sSenderSpares;

} // namespace

// Takes the lock, spinning a moment before sleeping on it: the other side holds it only for
// a few steps, and a sleep would cost both a system call.
static void
LockSoon(std::mutex& lock)
{
	for (int32 i = 0; i < kLockSpins; i++) {
		if (lock.try_lock())
			return;
		SpinPause();
	}
	lock.lock();
}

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
MessageQueue::_WaitForRoom(std::unique_lock<std::mutex>& locker, bigtime_t timeout, bool force,
						   size_t* room)
{
	if (fClosed)
		return B_BAD_PORT_ID;
	auto free = [&] { return fCapacity - ((int32)fMessages.size() + fBatchSize.load()); };
	if (free() > 0) {
		*room = free();
		return B_OK;
	}
	if (force || find_thread(NULL) == fOwner) {
		*room = SIZE_MAX;
		return B_OK;
	}
	if (timeout <= 0)
		return B_WOULD_BLOCK;
	// Counted before looking again, so the taker either sees us or we see its room.
	fSendersWaiting++;
	bool freed = WaitWithTimeout(fNotFull, locker, timeout, [&] { return fClosed || free() > 0; });
	fSendersWaiting--;
	if (fClosed)
		return B_BAD_PORT_ID;
	if (!freed)
		return B_TIMED_OUT;
	*room = free();
	return B_OK;
}

void
MessageQueue::_Added()
{
	fSize.store((int32)fMessages.size(), std::memory_order_relaxed);
	if (fReceiversWaiting > 0)
		fNotEmpty.notify_one();
}

status_t
MessageQueue::Push(BMessage* message, bigtime_t timeout, bool force)
{
	LockSoon(fLock);
	std::unique_lock<std::mutex> locker(fLock, std::adopt_lock);
	size_t room;
	status_t status = _WaitForRoom(locker, timeout, force, &room);
	if (status != B_OK)
		return status;
	fMessages.push_back(message);
	_Added();
	return B_OK;
}

size_t
MessageQueue::PushAll(BMessage* const* messages, size_t count)
{
	LockSoon(fLock);
	std::unique_lock<std::mutex> locker(fLock, std::adopt_lock);
	size_t taken = 0;
	while (taken < count) {
		size_t room;
		if (_WaitForRoom(locker, B_INFINITE_TIMEOUT, false, &room) != B_OK)
			break;
		size_t now = std::min(room, count - taken);
		fMessages.insert(fMessages.end(), messages + taken, messages + taken + now);
		taken += now;
		_Added();
	}
	return taken;
}

BMessage*
MessageQueue::_TakeFromBatch()
{
	BMessage* message = fBatch[fBatchNext++];
	// Counted as waiting before it leaves the batch's count, so that it is never seen in
	// neither.
	fInHand.store(true, std::memory_order_relaxed);
	// Only this thread changes the count: a plain store spares the processor a locked
	// instruction per message (a sender that missed it is woken by the next take, or by
	// Pop when the batch is done).
	int32 left = fBatchSize.load(std::memory_order_relaxed) - 1;
	fBatchSize.store(left, std::memory_order_release);
	// What the handler reads first, fetched while it handles this one.
	if (fBatchNext < fBatch.size())
		BMessage::Private(fBatch[fBatchNext]).Prefetch();
	if (fBatchNext + 1 < fBatch.size())
		__builtin_prefetch(fBatch[fBatchNext + 1]);
	// A sender waiting for room is woken once half the queue is free, not at each message
	// taken: it then sends a run of messages in one go, rather than sender and taker
	// waking each other for every one.
	if (fSendersWaiting.load() > 0 && left + fSize.load(std::memory_order_relaxed) <= fCapacity / 2)
		_WakeSender();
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
	bool wake;
	{
		LockSoon(fLock);
		std::unique_lock<std::mutex> locker(fLock, std::adopt_lock);
		// The whole batch is taken: a sender that waits for room has it.
		wake = fSendersWaiting.load() > 0;
		// The senders' spares for ours: either side holds at most the capacity.
		if (fSpares.size() < fTakerSpares.size())
			fSpares.swap(fTakerSpares);
		if (fMessages.empty() && !fClosed) {
			if (wake) {
				fNotFull.notify_one();
				wake = false;
			}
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
	// Woken once the lock is free again, so that the sender does not wake only to wait for it.
	if (wake)
		fNotFull.notify_one();
	return _TakeFromBatch();
}

void
MessageQueue::_WakeSender()
{
	// Taking the lock once orders this after a sender's last look at the room: it either saw
	// the room or sleeps already. Woken outside it, it does not wait for the lock at once.
	{
		std::lock_guard<std::mutex> locker(fLock);
	}
	fNotFull.notify_one();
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

void
MessageQueue::TakeSpares(std::vector<BMessage*>& into, size_t most)
{
	LockSoon(fLock);
	std::lock_guard<std::mutex> locker(fLock, std::adopt_lock);
	size_t count = std::min(most, fSpares.size());
	into.insert(into.end(), fSpares.end() - count, fSpares.end());
	fSpares.resize(fSpares.size() - count);
}

BMessage*
MessageQueue::NewCopy(const BMessage& message)
{
	std::vector<BMessage*>& own = sSenderSpares.messages;
	if (own.empty())
		TakeSpares(own, kSpareRun);
	if (own.empty())
		return new BMessage(message);
	BMessage* copy = own.back();
	own.pop_back();
	*copy = message;
	return copy;
}

void
MessageQueue::GiveSpare(BMessage* message)
{
	if (BMessage::Private(message).HeldBytes() > kMaxSpareBytes ||
		(int32)fTakerSpares.size() >= fCapacity) {
		delete message;
		return;
	}
	BMessage::Private(message).Clear();
	fTakerSpares.push_back(message);
}

} // namespace BPrivate
