// What outlives a looper object for as long as anyone refers to it: its lock and its queue.
// A messenger or a Lock() call on a looper that is being deleted finds them marked gone
// instead of touching freed memory.
#ifndef _LOOPER_STATE_H
#define _LOOPER_STATE_H

#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/MessageQueue.h"

class BLooper;

namespace BPrivate {

// Queued by Quit() from another thread: ends the loop behind the waiting messages.
const uint32 kQuitMessage = '_QIT';

// Recursive per thread, with timeouts; fails once the looper is gone.
class LooperLock
{
public:
	// B_OK, B_WOULD_BLOCK (timeout 0 and held elsewhere), B_TIMED_OUT, B_BAD_VALUE (gone).
	status_t Acquire(bigtime_t timeout = B_INFINITE_TIMEOUT);
	void Release();
	// Drops every level the calling thread holds; returns how many it held.
	int32 ReleaseAll();
	void MarkGone();

	thread_id Owner() const;
	int32 Count() const;
	// Another thread waits for the lock.
	bool Wanted() const { return fWaiting.load(std::memory_order_relaxed) > 0; }

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	std::atomic<int32> fWaiting{0};
	thread_id fOwner = -1;
	int32 fCount = 0;
	bool fGone = false;
};

class LooperState
{
public:
	LooperState(BLooper* looper, int32 port, int32 capacity)
		: fLooper(looper), fPort(port), fQueue(capacity)
	{
	}

	BLooper* Looper() const { return fLooper; }
	int32 Port() const { return fPort; }
	LooperLock& Lock() { return fLock; }
	MessageQueue& Queue() { return fQueue; }

private:
	BLooper* fLooper; // null for a reply slot
	int32 fPort;
	LooperLock fLock;
	MessageQueue fQueue;
};

} // namespace BPrivate

#endif // _LOOPER_STATE_H
