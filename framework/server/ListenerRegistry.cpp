/*
 * Stamps events with growing serials and hands them to the listening processes, for named clients
 * through a journal first. An unnamed registration is just a Listener; a named client has an entry
 * that outlives its listener, so its journal goes on collecting while nobody listens. Deliver
 * works in three passes, serials, journals, then queues, so a failure in the first two leaves
 * nothing queued. Restore must run before the first Deliver, because it sets the generation the
 * serials are built on. The lists have no lock of their own, so calls into the registry must not
 * overlap.
 */
#include "ListenerRegistry.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <fstream>

#include "EventIntake.h"
#include "ServerProtocol.h"
#include "SettingsStore.h"

using namespace IM;

// Listeners one process may register (each costs the server a thread).
static const size_t kMaxListenersPerTeam = 64;
// Where the listeners are kept, so that a server started after this one posts to them too.
static const char* kListenersFile = "server.listeners";
static const char* kBootIdField = "boot_id";
static const char* kGenerationField = "generation";
static const char* kClientTargetField = "client_target";
static const char* kJournalSuffix = ".journal";
// Generations count seconds from here at least, so that serials still grow when the kept
// registrations are lost.
static const time_t kGenerationEpoch = 1577836800; // 2020-01-01

// Pids are reused after a reboot: listeners kept from another boot are not restored.
static BString
BootId()
{
	std::ifstream file("/proc/sys/kernel/random/boot_id");
	std::string id;
	std::getline(file, id);
	return BString(id.c_str());
}

// Signal 0 delivers nothing and only checks that the process exists. A negative id has to be
// refused first: kill() would take -1 as every process, and an empty messenger has team -1.
static bool
IsRunning(team_id team)
{
	return team >= 0 && kill(team, 0) == 0;
}

// Each listener gets the handler and calls it from its own delivery thread. Dropping a listener
// waits for that thread, so the handler must not itself wait for the caller of the registry: both
// would hang.
ListenerRegistry::ListenerRegistry(SettingsStore& store, Listener::RoomHandler onRoom)
	: fStore(store), fOnRoom(std::move(onRoom)), fGeneration(0), fCount(0)
{
}

void
ListenerRegistry::Restore()
{
	BMessage kept;
	bool found = fStore.LoadFile(kListenersFile, &kept) == B_OK;
	// The larger of the two wins, so a clock set back cannot make serials shrink: with 210000000
	// kept and a clock that gives 209999990, the generation is 210000001. With nothing kept, the
	// clock alone decides.
	fGeneration = std::max<int64>(kept.GetInt64(kGenerationField, 0) + 1,
								  (int64)(time(NULL) - kGenerationEpoch));
	bool thisBoot = found && BootId() == kept.GetString(kBootIdField, "");
	BMessenger target;
	for (int32 i = 0; thisBoot && kept.FindMessenger(kTargetField, i, &target) == B_OK; i++) {
		BString error;
		// Those whose process ended meanwhile are left behind. A process that is only slow
		// is not asked anything here: it would hold up the start.
		if (IsRunning(target.Team()) && _Add(target, &error) != B_OK) {
			fprintf(stderr, "parlora-server: team %d: listener not restored: %s\n",
					(int)target.Team(), error.String());
		}
	}
	// Journals outlive a reboot, so named clients are reopened whatever the boot; only their
	// targets depend on it.
	const char* client;
	for (int32 i = 0; kept.FindString(kClientField, i, &client) == B_OK; i++) {
		BString error;
		if (_OpenNamed(client, &error) != B_OK) {
			fprintf(stderr, "parlora-server: %s: listener not restored: %s\n", client,
					error.String());
			// Without an entry of its own, fNamed.back() below would be another client's, or there
			// would be none.
			continue;
		}
		if (thisBoot && kept.FindMessenger(kClientTargetField, i, &target) == B_OK &&
			IsRunning(target.Team()) && _Attach(*fNamed.back(), target, &error) != B_OK) {
			fprintf(stderr, "parlora-server: %s: team %d: listener not restored: %s\n", client,
					(int)target.Team(), error.String());
		}
	}
	// Writes the new generation before any serial is given out, so that a server started after a
	// crash of this one begins above it.
	_Save();
}

status_t
ListenerRegistry::Add(const BMessenger& target, const char* client, BString* error)
{
	if (client != NULL)
		return _AddNamed(target, client, error);
	// Clients tell the server again every few seconds that they listen: only a new one
	// costs a write of the kept list.
	bool known = std::any_of(fListeners.begin(), fListeners.end(), [&](const auto& listener) {
		// A gone listener does not count as known: _Add prunes it and makes a new one for the same
		// target, which is then saved.
		return listener->Target() == target && !listener->IsGone();
	});
	status_t status = _Add(target, error);
	if (status == B_OK && !known)
		_Save();
	return status;
}

size_t
ListenerRegistry::_CountOfTeam(team_id team) const
{
	size_t count = 0;
	for (const auto& listener : fListeners)
		count += listener->Target().Team() == team ? 1 : 0;
	for (const auto& named : fNamed)
		count += named->listener != nullptr && named->target.Team() == team ? 1 : 0;
	return count;
}

status_t
ListenerRegistry::_Add(const BMessenger& target, BString* error)
{
	// Pruned first, or a gone listener with this target would pass for a live one and the client
	// would get nothing.
	_Prune();
	for (const auto& listener : fListeners) {
		if (listener->Target() == target)
			return B_OK;
	}
	if (_CountOfTeam(target.Team()) >= kMaxListenersPerTeam) {
		error->SetToFormat("one process may have at most %zu listeners", kMaxListenersPerTeam);
		return B_NO_MORE_THREADS;
	}
	status_t status;
	std::unique_ptr<Listener> listener = Listener::Create(target, fOnRoom, false, &status);
	if (listener == nullptr) {
		error->SetToFormat("cannot start its delivery: %s", strerror(status));
		return status;
	}
	fListeners.push_back(std::move(listener));
	return B_OK;
}

status_t
ListenerRegistry::_AddNamed(const BMessenger& target, const char* client, BString* error)
{
	// The name becomes part of the journal's file name.
	if (!SettingsStore::IsValidClientName(client)) {
		error->SetTo("the client name must be one plain file name");
		return B_BAD_VALUE;
	}
	// Frees the place of a client whose listener is gone, so that its next process is not refused
	// as busy.
	_Prune();
	auto found = std::find_if(fNamed.begin(), fNamed.end(),
							  [&](const auto& named) { return named->client == client; });
	if (found != fNamed.end() && (*found)->listener != nullptr) {
		const BMessenger& current = (*found)->target;
		if (current == target)
			return B_OK;
		// Another process of the same client that still runs keeps its place.
		if (IsRunning(current.Team()) && current.IsValid()) {
			error->SetToFormat("%s listens already, in team %d", client, (int)current.Team());
			return B_BUSY;
		}
	}
	if (_CountOfTeam(target.Team()) >= kMaxListenersPerTeam) {
		error->SetToFormat("one process may have at most %zu listeners", kMaxListenersPerTeam);
		return B_NO_MORE_THREADS;
	}
	if (found == fNamed.end()) {
		status_t status = _OpenNamed(client, error);
		if (status != B_OK)
			return status;
		// The push in _OpenNamed may have moved the vector's storage, so the iterator is taken
		// anew.
		found = fNamed.end() - 1;
	}
	status_t status = _Attach(**found, target, error);
	// Saved even when attaching failed: the client's entry and journal are there by now, and
	// Deliver keeps events for it from here on.
	_Save();
	return status;
}

status_t
ListenerRegistry::_OpenNamed(const char* client, BString* error)
{
	BString path;
	status_t status = fStore.FilePath((BString(client) << kJournalSuffix).String(), &path);
	std::unique_ptr<Journal> journal;
	if (status == B_OK)
		journal = Journal::Open(path, &status);
	if (journal == nullptr) {
		error->SetToFormat("cannot open its journal: %s", strerror(status));
		return status;
	}
	// An entry is made only once its journal is open, so the other methods use the journal without
	// checking it. The listener stays NULL until _Attach.
	auto named = std::make_unique<Named>();
	named->client = client;
	named->journal = std::move(journal);
	fNamed.push_back(std::move(named));
	return B_OK;
}

status_t
ListenerRegistry::_Attach(Named& named, const BMessenger& target, BString* error)
{
	// Waits for the old delivery thread to end before the journal is read. If a later step fails,
	// the client is left without a listener but its journal goes on collecting.
	named.listener.reset();
	std::vector<FlatEvent> pending;
	status_t status = named.journal->ReadPending(&pending);
	if (status != B_OK) {
		error->SetToFormat("cannot read its journal: %s", strerror(status));
		return status;
	}
	named.listener = Listener::Create(target, fOnRoom, true, &status);
	if (named.listener == nullptr) {
		error->SetToFormat("cannot start its delivery: %s", strerror(status));
		return status;
	}
	named.target = target;
	// Queued before any later Deliver can add newer events, so the client gets the old ones first.
	// An empty run is accepted and adds nothing.
	named.listener->Enqueue(std::make_shared<const EventRun>(std::move(pending)));
	return B_OK;
}

void
ListenerRegistry::Remove(const BMessenger& target, bool keep)
{
	std::erase_if(fListeners, [&](const auto& listener) { return listener->Target() == target; });
	std::erase_if(fNamed, [&](const auto& named) {
		if (named->listener == nullptr || named->target != target)
			return false;
		// With `keep` the entry stays with no listener, which is the state _Attach starts from
		// when the client returns.
		named->listener.reset();
		if (!keep)
			named->journal->Remove();
		return !keep;
	});
	_Save();
}

bool
ListenerRegistry::_Prune()
{
	bool pruned =
		std::erase_if(fListeners, [](const auto& listener) { return listener->IsGone(); }) > 0;
	// Only the listener is dropped here; the entry and its journal wait for the client's next
	// process.
	for (const auto& named : fNamed) {
		if (named->listener != nullptr && named->listener->IsGone()) {
			named->listener.reset();
			pruned = true;
		}
	}
	return pruned;
}

void
ListenerRegistry::_Save()
{
	BMessage kept;
	kept.AddString(kBootIdField, BootId());
	kept.AddInt64(kGenerationField, fGeneration);
	for (const auto& listener : fListeners) {
		if (!listener->IsGone())
			kept.AddMessenger(kTargetField, listener->Target());
	}
	for (const auto& named : fNamed) {
		kept.AddString(kClientField, named->client);
		// An empty messenger holds the place when nobody listens: Restore pairs names and targets
		// by index, and a gap would give a client its neighbour's target.
		kept.AddMessenger(kClientTargetField,
						  named->listener != nullptr ? named->target : BMessenger());
	}
	status_t status = fStore.SaveFile(kListenersFile, &kept);
	if (status != B_OK) {
		fprintf(stderr, "parlora-server: listeners: cannot keep them for the next server: %s\n",
				strerror(status));
	}
}

int64
ListenerRegistry::_NextSerial()
{
	// The count must not wrap to 0 within a generation, or serials would repeat. The new
	// generation is saved before its first serial is used.
	if (fCount == UINT32_MAX) {
		fGeneration++;
		fCount = 0;
		_Save();
	}
	// Generation in the high 32 bits, count in the low: generation 5 gives 21474836481 first, then
	// 21474836482. Any serial of generation 6 is larger than all of these.
	return fGeneration << 32 | (int64)++fCount;
}

status_t
ListenerRegistry::Deliver(std::vector<BMessage>& events, BString* error)
{
	if (_Prune())
		_Save();
	std::vector<SerialEvent> serialEvents;
	std::vector<FlatEvent> flat;
	serialEvents.reserve(events.size());
	flat.reserve(events.size());
	for (BMessage& event : events) {
		// A serial is used up even when the call fails later, so serials may have gaps.
		int64 serial = _NextSerial();
		FlatEvent bytes;
		status_t status = StampEvent(event, serial, &bytes);
		if (status != B_OK) {
			error->SetToFormat("an event cannot be given its serial: %s", strerror(status));
			return status;
		}
		serialEvents.push_back({serial, bytes});
		flat.push_back(bytes);
	}

	// The journals that took this batch. One that was skipped must stay out: UndoAppend on it
	// would take back an earlier batch.
	std::vector<Journal*> kept;
	for (const auto& named : fNamed) {
		Journal& journal = *named->journal;
		// No process listens and its journal holds the most it may: these are lost to it.
		if (named->listener == nullptr && journal.PendingBytes() >= Listener::kMaxBacklogBytes) {
			for (const FlatEvent& event : flat) {
				fprintf(stderr,
						"parlora-server: %s: %s not kept: it does not listen now and its journal "
						"holds the most it may\n",
						named->client.String(), EventText(event).String());
			}
			continue;
		}
		// The limit above is checked before the batch is added, so a journal just under it still
		// takes the whole batch and may end up beyond it.
		status_t status = journal.Append(serialEvents);
		if (status != B_OK) {
			for (Journal* done : kept)
				done->UndoAppend();
			error->SetToFormat("cannot keep the events for %s: %s", named->client.String(),
							   strerror(status));
			return status;
		}
		kept.push_back(&journal);
	}

	// Moved only now, as the lines above still read `flat`.
	auto run = std::make_shared<const EventRun>(std::move(flat));
	for (const auto& listener : fListeners)
		listener->Enqueue(run);
	for (const auto& named : fNamed) {
		if (named->listener != nullptr)
			named->listener->Enqueue(run);
	}
	return B_OK;
}

// The event gets no serial and goes into no journal, so it is not handed over again after a crash.
bool
ListenerRegistry::DeliverToTeam(team_id team, const FlatEvent& event)
{
	bool told = false;
	auto run = std::make_shared<const EventRun>(std::vector<FlatEvent>{event});
	for (const auto& listener : fListeners) {
		// Enqueue stands first so that it runs for each listener of the team; with `told` first,
		// the rest would be skipped after one success.
		if (listener->Target().Team() == team)
			told = listener->Enqueue(run) || told;
	}
	for (const auto& named : fNamed) {
		if (named->listener != nullptr && named->target.Team() == team)
			told = named->listener->Enqueue(run) || told;
	}
	return told;
}

void
ListenerRegistry::Acknowledge(const BMessenger& target, int64 serial)
{
	// Only the target attached now can acknowledge; a serial from one that has been replaced
	// changes nothing.
	for (const auto& named : fNamed) {
		if (named->listener != nullptr && named->target == target)
			named->journal->Acknowledge(serial);
	}
}

const Listener*
ListenerRegistry::FullListener() const
{
	for (const auto& listener : fListeners) {
		if (listener->IsFull())
			return listener.get();
	}
	// Named clients are measured by what they have not acknowledged, not by what waits in memory:
	// one that takes events without acknowledging them still counts as full. Those with no
	// listener are passed over, since Deliver drops events for them instead of holding posters
	// back.
	for (const auto& named : fNamed) {
		if (named->listener != nullptr && !named->listener->IsGone() &&
			named->journal->PendingBytes() >= Listener::kMaxBacklogBytes)
			return named->listener.get();
	}
	return NULL;
}

void
ListenerRegistry::Drain(bigtime_t deadline)
{
	// The deadline is one moment shared by all: if the first listener uses it up, the next ones
	// are not waited for. Abandon ends the delivery thread, so nothing queued afterwards is sent.
	// For a named client it prints no loss, as the events are still in the journal.
	auto drain = [&](Listener& listener) {
		listener.Drain(deadline);
		if (listener.CountWaiting() > 0)
			listener.Abandon(B_TIMED_OUT);
	};
	for (const auto& listener : fListeners)
		drain(*listener);
	for (const auto& named : fNamed) {
		if (named->listener != nullptr)
			drain(*named->listener);
	}
}
