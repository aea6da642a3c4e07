// One listening client: its own queue and delivery thread, so a slow or stuck client never
// holds up the server or the other clients.
#ifndef LISTENER_H
#define LISTENER_H

#include <Messenger.h>
#include <String.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An event in its flattened form, shared by every listener's queue.
typedef std::shared_ptr<const std::string> FlatEvent;

// Events in their flattened form, in order, with their bytes. One run is shared by every
// listener's queue: queuing it costs a listener one reference, not one per event.
struct EventRun
{
	explicit EventRun(std::vector<FlatEvent> events);

	const std::vector<FlatEvent> events;
	const size_t bytes;
};
typedef std::shared_ptr<const EventRun> SharedEventRun;

class BMessage;

// The event in its flattened form, when it flattens and parses back.
status_t FlattenEvent(const BMessage& event, FlatEvent* flat);
// How the server's lines name an event: by its kind, or by its code when it has none.
BString EventText(const FlatEvent& event);

class Listener
{
public:
	// Told from the delivery thread when a full backlog has room again.
	typedef std::function<void()> RoomHandler;
	// The bytes of events that may wait for one client; beyond them posters are held back.
	static constexpr size_t kMaxBacklogBytes = 64 * 1024 * 1024;

	// A listener whose delivery runs, or NULL with the reason in `status` (no thread can be
	// made). With `kept`, what it does not deliver is kept elsewhere (a journal): it is not
	// said to be lost.
	static std::unique_ptr<Listener> Create(const BMessenger& target, RoomHandler onRoom, bool kept,
											status_t* status);
	// Stops delivery; what is still queued is not delivered.
	~Listener();

	const BMessenger& Target() const { return fTarget; }

	// Queues the events for delivery, in order. False once the listener is gone: its
	// process (or its looper) has ended.
	bool Enqueue(const SharedEventRun& run);
	bool IsGone() const;
	// Whether the events waiting for this client fill its share of the server's memory;
	// posters are then held back until it has room.
	bool IsFull() const;
	// The events queued or being delivered.
	size_t CountWaiting() const;
	// Waits until everything queued is delivered, the listener is gone, or the deadline.
	void Drain(bigtime_t deadline);
	// Stops delivery, saying of each event not delivered that it is lost for `why`.
	void Abandon(status_t why);

private:
	Listener(const BMessenger& target, RoomHandler onRoom, bool kept);
	Listener(const Listener&) = delete;
	Listener& operator=(const Listener&) = delete;

	void _DeliverAll();
	static int32 _DeliveryThread(void* listener);
	status_t _WaitUntilTaking();
	status_t _Deliver(const std::vector<FlatEvent>& events, size_t first, size_t* sent);
	void _Delivered(size_t count, size_t bytes);
	// The client did not get `batch` from the event `first` of its first run on, nor what is
	// queued.
	void _SetGone(status_t why, const std::deque<SharedEventRun>& batch, size_t first);
	// One line for each event of `batch` from the event `first` of its first run on and then
	// of the queue, which it empties.
	void _SayNotDelivered(const std::deque<SharedEventRun>& batch, size_t first, status_t why);

	BMessenger fTarget;
	RoomHandler fOnRoom;
	const bool fKept;
	mutable std::mutex fLock;
	std::condition_variable fWake;
	std::condition_variable fDrained;
	std::deque<SharedEventRun> fQueue;
	// The events queued or being delivered, and their bytes.
	size_t fBacklogCount;
	size_t fBacklogBytes;
	std::atomic<bool> fStopping;
	// Why delivery was abandoned; B_OK when the listener is only being removed.
	std::atomic<status_t> fAbandoned;
	std::atomic<bool> fGone;
	thread_id fThread = -1;
};

#endif // LISTENER_H
