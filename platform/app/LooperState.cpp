#include "app/LooperState.h"

#include <chrono>

namespace BPrivate {

status_t
LooperLock::Acquire(bigtime_t timeout)
{
	thread_id self = find_thread(NULL);
	std::unique_lock<std::mutex> locker(fMutex);
	if (fGone)
		return B_BAD_VALUE;
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	if (fCount > 0) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		auto ready = [&] { return fGone || fCount == 0; };
		fWaiting++;
		bool released = true;
		if (timeout == B_INFINITE_TIMEOUT)
			fReleased.wait(locker, ready);
		else
			released = fReleased.wait_for(locker, std::chrono::microseconds(timeout), ready);
		fWaiting--;
		if (!released)
			return B_TIMED_OUT;
		if (fGone)
			return B_BAD_VALUE;
	}
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void
LooperLock::Release()
{
	std::lock_guard<std::mutex> locker(fMutex);
	if (fOwner != find_thread(NULL) || fCount == 0)
		return;
	if (--fCount == 0) {
		fOwner = -1;
		fReleased.notify_one();
	}
}

int32
LooperLock::ReleaseAll()
{
	std::lock_guard<std::mutex> locker(fMutex);
	if (fOwner != find_thread(NULL))
		return 0;
	int32 count = fCount;
	fCount = 0;
	fOwner = -1;
	fReleased.notify_one();
	return count;
}

void
LooperLock::MarkGone()
{
	std::lock_guard<std::mutex> locker(fMutex);
	fGone = true;
	fCount = 0;
	fOwner = -1;
	fReleased.notify_all();
}

thread_id
LooperLock::Owner() const
{
	std::lock_guard<std::mutex> locker(fMutex);
	return fOwner;
}

int32
LooperLock::Count() const
{
	std::lock_guard<std::mutex> locker(fMutex);
	return fCount;
}

} // namespace BPrivate
