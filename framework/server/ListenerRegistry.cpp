#include "ListenerRegistry.h"

#include <Message.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>

#include "ServerProtocol.h"
#include "SettingsStore.h"

using namespace IM;

// Listeners one process may register (each costs the server a thread).
static const size_t kMaxListenersPerTeam = 64;
// Where the listeners are kept, so that a server started after this one posts to them too.
static const char* kListenersFile = "server.listeners";
static const char* kBootIdField = "boot_id";

// Pids are reused after a reboot: listeners kept from another boot are not restored.
static BString
BootId()
{
	std::ifstream file("/proc/sys/kernel/random/boot_id");
	std::string id;
	std::getline(file, id);
	return BString(id.c_str());
}

ListenerRegistry::ListenerRegistry(SettingsStore& store, Listener::RoomHandler onRoom)
	: fStore(store), fOnRoom(std::move(onRoom))
{
}

void
ListenerRegistry::Restore()
{
	BMessage kept;
	if (fStore.LoadFile(kListenersFile, &kept) != B_OK ||
		BootId() != kept.GetString(kBootIdField, ""))
		return;
	BMessenger target;
	for (int32 i = 0; kept.FindMessenger(kTargetField, i, &target) == B_OK; i++) {
		BString error;
		// Those whose process ended meanwhile are left behind. A process that is only slow
		// is not asked anything here: it would hold up the start.
		if (kill(target.Team(), 0) == 0 && _Add(target, &error) != B_OK) {
			fprintf(stderr, "parlora-server: team %d: listener not restored: %s\n",
					(int)target.Team(), error.String());
		}
	}
	_Save();
}

status_t
ListenerRegistry::Add(const BMessenger& target, BString* error)
{
	// Clients tell the server again every few seconds that they listen: only a new one
	// costs a write of the kept list.
	bool known = std::any_of(fListeners.begin(), fListeners.end(), [&](const auto& listener) {
		return listener->Target() == target && !listener->IsGone();
	});
	status_t status = _Add(target, error);
	if (status == B_OK && !known)
		_Save();
	return status;
}

status_t
ListenerRegistry::_Add(const BMessenger& target, BString* error)
{
	_Prune();
	size_t ofTeam = 0;
	for (const auto& listener : fListeners) {
		if (listener->Target() == target)
			return B_OK;
		if (listener->Target().Team() == target.Team())
			ofTeam++;
	}
	if (ofTeam >= kMaxListenersPerTeam) {
		error->SetToFormat("one process may have at most %zu listeners", kMaxListenersPerTeam);
		return B_NO_MORE_THREADS;
	}
	status_t status;
	std::unique_ptr<Listener> listener = Listener::Create(target, fOnRoom, &status);
	if (listener == nullptr) {
		error->SetToFormat("cannot start its delivery: %s", strerror(status));
		return status;
	}
	fListeners.push_back(std::move(listener));
	return B_OK;
}

void
ListenerRegistry::Remove(const BMessenger& target)
{
	std::erase_if(fListeners, [&](const auto& listener) { return listener->Target() == target; });
	_Save();
}

bool
ListenerRegistry::_Prune()
{
	return std::erase_if(fListeners, [](const auto& listener) { return listener->IsGone(); }) > 0;
}

void
ListenerRegistry::_Save()
{
	BMessage kept;
	kept.AddString(kBootIdField, BootId());
	for (const auto& listener : fListeners) {
		if (!listener->IsGone())
			kept.AddMessenger(kTargetField, listener->Target());
	}
	status_t status = fStore.SaveFile(kListenersFile, &kept);
	if (status != B_OK) {
		fprintf(stderr, "parlora-server: listeners: cannot keep them for the next server: %s\n",
				strerror(status));
	}
}

void
ListenerRegistry::Deliver(const std::vector<FlatEvent>& events)
{
	if (_Prune())
		_Save();
	for (const auto& listener : fListeners)
		listener->Enqueue(events);
}

bool
ListenerRegistry::DeliverToTeam(team_id team, const FlatEvent& event)
{
	bool told = false;
	for (const auto& listener : fListeners) {
		if (listener->Target().Team() == team)
			told = listener->Enqueue({event}) || told;
	}
	return told;
}

const Listener*
ListenerRegistry::FullListener() const
{
	auto full = std::find_if(fListeners.begin(), fListeners.end(),
							 [](const auto& listener) { return listener->IsFull(); });
	return full != fListeners.end() ? full->get() : NULL;
}

void
ListenerRegistry::Drain(bigtime_t deadline)
{
	for (const auto& listener : fListeners) {
		listener->Drain(deadline);
		if (listener->CountWaiting() > 0)
			listener->Abandon(B_TIMED_OUT);
	}
}
