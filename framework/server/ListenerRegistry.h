// The clients that listen: each with its own delivery, kept in the settings folder so that a
// server started after this one posts to them too.
#ifndef LISTENER_REGISTRY_H
#define LISTENER_REGISTRY_H

#include <Messenger.h>
#include <String.h>

#include <memory>
#include <vector>

#include "Listener.h"

class SettingsStore;

class ListenerRegistry
{
public:
	ListenerRegistry(SettingsStore& store, Listener::RoomHandler onRoom);

	// Takes back the listeners that the last server kept, those of this boot whose process
	// still runs.
	void Restore();

	// Registers the target (again: a known one costs nothing). The reason in `error` when
	// the target is refused.
	status_t Add(const BMessenger& target, BString* error);
	void Remove(const BMessenger& target);

	// Queues the events for every listener, in order.
	void Deliver(const std::vector<FlatEvent>& events);
	// Queues the event for the listeners in `team`; false when it has none.
	bool DeliverToTeam(team_id team, const FlatEvent& event);

	// A listener whose backlog fills its share of the server's memory, or NULL.
	const Listener* FullListener() const;
	// Hands what is queued to the listeners until the deadline; says what is left.
	void Drain(bigtime_t deadline);

private:
	status_t _Add(const BMessenger& target, BString* error);
	// Forgets the listeners that are gone; true when there were any.
	bool _Prune();
	void _Save();

	SettingsStore& fStore;
	Listener::RoomHandler fOnRoom;
	std::vector<std::unique_ptr<Listener>> fListeners;
};

#endif // LISTENER_REGISTRY_H
