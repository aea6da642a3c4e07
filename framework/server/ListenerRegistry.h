// The clients that listen, each with its own delivery. A client that listens by name (the
// logger) has its events kept in a journal until it says it has handled them, across
// restarts of the server and of the client. The registrations are kept in the settings
// folder, so that a server started after this one posts to them too.
#ifndef LISTENER_REGISTRY_H
#define LISTENER_REGISTRY_H

#include <Message.h>
#include <Messenger.h>
#include <String.h>

#include <memory>
#include <vector>

#include "Journal.h"
#include "Listener.h"

class SettingsStore;

class ListenerRegistry
{
public:
	ListenerRegistry(SettingsStore& store, Listener::RoomHandler onRoom);

	// Takes back what the last server kept: the clients that listen by name with their
	// journals, and the listeners of this boot whose process still runs.
	void Restore();

	// Registers the target (again: a known one costs nothing), by the client's name when
	// `client` is not NULL. The reason in `error` when it is refused.
	status_t Add(const BMessenger& target, const char* client, BString* error);
	// With `keep`, a client that listens by name keeps its journal for its next target;
	// without, it is forgotten and its journal dropped.
	void Remove(const BMessenger& target, bool keep);

	// Gives each event its serial, keeps it for every client that listens by name and
	// queues it for every listener, in order. When a journal cannot keep them, nothing is
	// posted and `error` says why.
	status_t Deliver(std::vector<BMessage>& events, BString* error);
	// Queues the event for the listeners in `team`; false when it has none.
	bool DeliverToTeam(team_id team, const FlatEvent& event);
	// The target has handled every event up to `serial`.
	void Acknowledge(const BMessenger& target, int64 serial);

	// A listener whose backlog fills its share of the server's memory, or NULL.
	const Listener* FullListener() const;
	// Hands what is queued to the listeners until the deadline; says what is left.
	void Drain(bigtime_t deadline);

private:
	struct Named
	{
		BString client;
		BMessenger target;
		// NULL while no process of the client listens.
		std::unique_ptr<Listener> listener;
		std::unique_ptr<Journal> journal;
	};

	status_t _Add(const BMessenger& target, BString* error);
	status_t _AddNamed(const BMessenger& target, const char* client, BString* error);
	status_t _OpenNamed(const char* client, BString* error);
	// Posts to `target` from now on, first what the journal holds.
	status_t _Attach(Named& named, const BMessenger& target, BString* error);
	size_t _CountOfTeam(team_id team) const;
	// Forgets the listeners that are gone; true when there were any.
	bool _Prune();
	int64 _NextSerial();
	void _Save();

	SettingsStore& fStore;
	Listener::RoomHandler fOnRoom;
	std::vector<std::unique_ptr<Listener>> fListeners;
	std::vector<std::unique_ptr<Named>> fNamed;
	// Serials are this server's generation, larger than any earlier one's, and a count.
	int64 fGeneration;
	uint32 fCount;
};

#endif // LISTENER_REGISTRY_H
