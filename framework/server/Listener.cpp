#include "Listener.h"

#include <Application.h>
#include <Message.h>
#include <String.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include "app/Transport.h"
#include "Codes.h"
#include "IMDefs.h"
#include "ServerProtocol.h"

// A send waits this long for room in the client's queue before trying again. A client that
// takes nothing for a while (stopped, busy) is only slow: it is waited for, never dropped.
static const bigtime_t kSendTimeout = 1000000;
// Events handed to the client's connection at a time, and counted off as delivered.
static const size_t kDeliveryGroup = 64;

// The event in its flattened form, when it flattens and parses back.
status_t
FlattenEvent(const BMessage& event, FlatEvent* flat)
{
	ssize_t size = event.FlattenedSize();
	if (size <= 0)
		return size < 0 ? (status_t)size : B_BAD_DATA;
	auto buffer = std::make_shared<std::string>((size_t)size, '\0');
	status_t status = event.Flatten(buffer->data(), size);
	if (status == B_OK) {
		BMessage check;
		size_t used = 0;
		status = check.Unflatten(buffer->data(), buffer->size(), &used);
		if (status == B_OK && used != buffer->size())
			status = B_BAD_DATA;
	}
	if (status == B_OK)
		*flat = buffer;
	return status;
}

std::unique_ptr<Listener>
Listener::Create(const BMessenger& target, RoomHandler onRoom, bool kept, status_t* status)
{
	std::unique_ptr<Listener> listener(new Listener(target, std::move(onRoom), kept));
	thread_id thread =
		spawn_thread(_DeliveryThread, "listener delivery", B_NORMAL_PRIORITY, listener.get());
	if (thread < 0) {
		*status = thread;
		return nullptr;
	}
	listener->fThread = thread;
	resume_thread(thread);
	*status = B_OK;
	return listener;
}

Listener::Listener(const BMessenger& target, RoomHandler onRoom, bool kept)
	: fTarget(target), fOnRoom(std::move(onRoom)), fKept(kept), fBacklogCount(0), fBacklogBytes(0),
	  fStopping(false), fAbandoned(B_OK), fGone(false)
{
}

Listener::~Listener()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStopping = true;
		fQueue.clear();
	}
	fWake.notify_one();
	if (fThread >= 0)
		wait_for_thread(fThread, NULL);
}

static size_t
CountBytes(const std::vector<FlatEvent>& events)
{
	size_t bytes = 0;
	for (const FlatEvent& event : events)
		bytes += event->size();
	return bytes;
}

EventRun::EventRun(std::vector<FlatEvent> events)
	: events(std::move(events)), bytes(CountBytes(this->events))
{
}

bool
Listener::Enqueue(const SharedEventRun& run)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fGone)
			return false;
		if (run->events.empty())
			return true;
		fBacklogBytes += run->bytes;
		fBacklogCount += run->events.size();
		fQueue.push_back(run);
	}
	fWake.notify_one();
	return true;
}

bool
Listener::IsGone() const
{
	return fGone;
}

bool
Listener::IsFull() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return !fGone && fBacklogBytes >= kMaxBacklogBytes;
}

size_t
Listener::CountWaiting() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fBacklogCount;
}

void
Listener::Drain(bigtime_t deadline)
{
	std::unique_lock<std::mutex> guard(fLock);
	bigtime_t left = deadline - system_time();
	if (left > 0) {
		fDrained.wait_for(guard, std::chrono::microseconds(left),
						  [this] { return fGone || fBacklogCount == 0; });
	}
}

void
Listener::Abandon(status_t why)
{
	fAbandoned = why;
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStopping = true;
	}
	fWake.notify_one();
	wait_for_thread(fThread, NULL);
	fThread = -1;
}

int32
Listener::_DeliveryThread(void* listener)
{
	static_cast<Listener*>(listener)->_DeliverAll();
	return B_OK;
}

void
Listener::_DeliverAll()
{
	std::deque<SharedEventRun> batch;
	if (fKept) {
		status_t status = _WaitUntilTaking();
		if (status != B_OK) {
			if (status != B_INTERRUPTED)
				_SetGone(status, batch, 0);
			return;
		}
	}
	while (true) {
		{
			std::unique_lock<std::mutex> guard(fLock);
			fWake.wait(guard, [this] { return fStopping || fGone || !fQueue.empty(); });
			if (fStopping || fGone)
				break;
			batch.swap(fQueue);
		}
		// Each run is let go of once the client has it: a long backlog must not stay in
		// memory, beyond its bound, while the rest goes out.
		for (size_t first = 0; !batch.empty();) {
			const std::vector<FlatEvent>& events = batch.front()->events;
			if (first == events.size()) {
				batch.pop_front();
				first = 0;
				continue;
			}
			size_t sent;
			status_t status = _Deliver(events, first, &sent);
			if (status == B_INTERRUPTED) {
				if (fAbandoned != B_OK)
					_SayNotDelivered(batch, first, fAbandoned);
				return;
			}
			if (status != B_OK) {
				_SetGone(status, batch, first);
				return;
			}
			// Counted off a group at a time: a lock per event would cost the server's own
			// thread, which queues under the same lock.
			size_t bytes = 0;
			for (size_t i = first; i < first + sent; i++)
				bytes += events[i]->size();
			_Delivered(sent, bytes);
			first += sent;
		}
	}
	if (fAbandoned != B_OK)
		_SayNotDelivered(batch, 0, fAbandoned);
}

// A client that listens by name may be handed what was kept for it the moment it
// registers, before its looper runs (a logger registers in its application's constructor):
// the events would fill its queue, and the answers to its own requests behind them on the
// same connection could never come. The events go once the target answers a probe, which
// it drops as a message it does not know. B_INTERRUPTED when the listener is stopped.
status_t
Listener::_WaitUntilTaking()
{
	while (true) {
		if (fStopping || fGone)
			return B_INTERRUPTED;
		BMessage probe(IM::kListenerProbe);
		BMessage reply;
		status_t status = fTarget.SendMessage(&probe, &reply, kSendTimeout, kSendTimeout);
		if (status == B_OK)
			return B_OK;
		if (status != B_TIMED_OUT && status != B_WOULD_BLOCK)
			return status;
	}
}

// B_OK once the client has some of the `events` from `first` on (`*sent` of them),
// B_INTERRUPTED when the listener is stopped, else why the client cannot take them. The
// events go a group at a time: a lock of the client's connection and a wake-up of its writer
// per event would cost more than the sending itself.
status_t
Listener::_Deliver(const std::vector<FlatEvent>& events, size_t first, size_t* sent)
{
	BPrivate::FlatMessage group[kDeliveryGroup];
	size_t count = std::min(kDeliveryGroup, events.size() - first);
	for (size_t i = 0; i < count; i++)
		group[i] = {events[first + i]->data(), events[first + i]->size()};
	while (true) {
		if (fStopping || fGone)
			return B_INTERRUPTED;
		status_t status =
			BPrivate::SendFlattened(fTarget, group, count, be_app_messenger, kSendTimeout, sent);
		if (status != B_TIMED_OUT && status != B_WOULD_BLOCK)
			return status;
	}
}

void
Listener::_Delivered(size_t count, size_t bytes)
{
	bool room;
	{
		std::lock_guard<std::mutex> guard(fLock);
		room = fBacklogBytes >= kMaxBacklogBytes && fBacklogBytes - bytes < kMaxBacklogBytes;
		fBacklogBytes -= bytes;
		fBacklogCount -= count;
		if (fBacklogCount == 0)
			fDrained.notify_all();
	}
	if (room && fOnRoom)
		fOnRoom();
}

void
Listener::_SetGone(status_t why, const std::deque<SharedEventRun>& batch, size_t first)
{
	{
		// Under the lock, so that nothing is queued after the lines below.
		std::lock_guard<std::mutex> guard(fLock);
		fGone = true;
	}
	_SayNotDelivered(batch, first, why);
	{
		std::lock_guard<std::mutex> guard(fLock);
		fBacklogCount = 0;
		fBacklogBytes = 0;
		fDrained.notify_all();
	}
	if (fOnRoom)
		fOnRoom();
}

BString
EventText(const FlatEvent& event)
{
	BMessage message;
	int32 kind;
	if (message.Unflatten(event->data(), event->size()) == B_OK &&
		message.FindInt32(IM::kKindField, &kind) == B_OK)
		return BString().SetToFormat("event of kind %d", (int)kind);
	return BString("event '") << CodeText(message.what) << "'";
}

void
Listener::_SayNotDelivered(const std::deque<SharedEventRun>& batch, size_t first, status_t why)
{
	std::deque<SharedEventRun> queued;
	{
		std::lock_guard<std::mutex> guard(fLock);
		queued.swap(fQueue);
	}
	if (fKept)
		return;
	auto say = [&](const FlatEvent& event) {
		fprintf(stderr, "parlora-server: team %d: %s not delivered: %s\n", (int)fTarget.Team(),
				EventText(event).String(), strerror(why));
	};
	auto sayRun = [&](const SharedEventRun& run, size_t from) {
		for (size_t i = from; i < run->events.size(); i++)
			say(run->events[i]);
	};
	for (size_t i = 0; i < batch.size(); i++)
		sayRun(batch[i], i == 0 ? first : 0);
	for (const SharedEventRun& run : queued)
		sayRun(run, 0);
}
