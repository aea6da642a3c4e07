#include "Listener.h"

#include <Message.h>

#include <stdio.h>

// A send waits this long for room in the client's queue before checking that the client is
// still there and trying again.
static const bigtime_t kSendTimeout = 1000000;
// Events waiting for one client beyond which it is taken for hung and dropped.
static const size_t kMaxBacklog = 1000000;

Listener::Listener(const BMessenger& target) : fTarget(target), fStopping(false), fGone(false)
{
	fThread = std::thread(&Listener::_DeliverAll, this);
}

Listener::~Listener()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStopping = true;
		fQueue.clear();
	}
	fWake.notify_one();
	fThread.join();
}

bool
Listener::Enqueue(const std::vector<FlatEvent>& events)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fGone)
			return false;
		if (fQueue.size() + events.size() > kMaxBacklog) {
			fQueue.clear();
			fGone = true;
			fprintf(stderr,
					"parlora-server: dropped the listener of team %d: %zu events "
					"behind\n",
					(int)fTarget.Team(), kMaxBacklog);
			return false;
		}
		fQueue.insert(fQueue.end(), events.begin(), events.end());
	}
	fWake.notify_one();
	return true;
}

bool
Listener::IsGone() const
{
	return fGone;
}

void
Listener::_DeliverAll()
{
	std::deque<FlatEvent> batch;
	while (true) {
		{
			std::unique_lock<std::mutex> guard(fLock);
			fWake.wait(guard, [this] { return fStopping || fGone || !fQueue.empty(); });
			if (fStopping || fGone)
				return;
			batch.swap(fQueue);
		}
		for (const FlatEvent& event : batch) {
			if (!_Deliver(event))
				return;
		}
		batch.clear();
	}
}

// False when delivery to this client is over.
bool
Listener::_Deliver(const FlatEvent& event)
{
	BMessage message;
	if (message.Unflatten(event->data(), event->size()) != B_OK)
		return true;
	while (true) {
		if (fStopping || fGone)
			return false;
		status_t status = fTarget.SendMessage(&message, (BHandler*)NULL, kSendTimeout);
		if (status == B_OK)
			return true;
		if ((status != B_TIMED_OUT && status != B_WOULD_BLOCK) || !fTarget.IsValid()) {
			_SetGone("its process is gone");
			return false;
		}
	}
}

void
Listener::_SetGone(const char* reason)
{
	std::lock_guard<std::mutex> guard(fLock);
	fGone = true;
	fQueue.clear();
	fprintf(stderr, "parlora-server: dropped the listener of team %d: %s\n", (int)fTarget.Team(),
			reason);
}
