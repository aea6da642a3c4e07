// One listening client: its own queue and delivery thread, so a slow or stuck client never
// holds up the server or the other clients.
#ifndef LISTENER_H
#define LISTENER_H

#include <Messenger.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An event in its flattened form, shared by every listener's queue.
typedef std::shared_ptr<const std::string> FlatEvent;

class Listener
{
public:
	Listener(const BMessenger& target);
	// Stops delivery; what is still queued is not delivered.
	~Listener();

	const BMessenger& Target() const { return fTarget; }

	// Queues the events for delivery, in order. False once the listener is gone: its
	// process ended, or it fell so far behind that it must be hung.
	bool Enqueue(const std::vector<FlatEvent>& events);
	bool IsGone() const;

private:
	Listener(const Listener&) = delete;
	Listener& operator=(const Listener&) = delete;

	void _DeliverAll();
	bool _Deliver(const FlatEvent& event);
	void _SetGone(const char* reason);

	BMessenger fTarget;
	mutable std::mutex fLock;
	std::condition_variable fWake;
	std::deque<FlatEvent> fQueue;
	std::atomic<bool> fStopping;
	std::atomic<bool> fGone;
	std::thread fThread;
};

#endif // LISTENER_H
