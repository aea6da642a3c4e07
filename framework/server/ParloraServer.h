// The IM server: posts every event it is given to every listening client, in order, and
// keeps the clients' settings.
#ifndef PARLORA_SERVER_H
#define PARLORA_SERVER_H

#include <Application.h>

#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "AutoStart.h"
#include "ListenerRegistry.h"
#include "SettingsStore.h"

class ParloraServer : public BApplication
{
public:
	ParloraServer();

	virtual void ReadyToRun();
	virtual void MessageReceived(BMessage* message);
	// Hands what is queued to the listeners, for a bounded time, before the server ends.
	virtual bool QuitRequested();

private:
	void _StartListening(BMessage* request);
	void _StopListening(BMessage* request);

	void _PostEvents(BMessage* request);
	void _PostEvent(BMessage* event);
	// Posts the events, kept first for the clients that listen by name, and accepts them.
	void _Deliver(BMessage* request, std::vector<BMessage>& events);
	void _Acknowledge(BMessage* request);
	// Accepts the posted events: at once, or once no listener's backlog is full.
	void _Accept(BMessage* request);
	void _ReleaseHeldPosters();

	// The settings requests (SettingsRequests.cpp).
	const char* _RequestedClient(BMessage* request);
	void _SaveMessage(BMessage* request, SettingsStore::Kind kind, const char* field);
	void _LoadMessage(BMessage* request, SettingsStore::Kind kind, const char* field);
	void _SetSetting(BMessage* request);
	void _ListClients(BMessage* request);
	void _NotifyClient(const BMessage& settings);

	void _Reply(BMessage* request, status_t result, const BString& error = BString(),
				BMessage* reply = NULL);

	SettingsStore fStore;
	ListenerRegistry fListeners;
	// Post requests whose acceptance waits for room behind a slow listener, oldest first.
	std::deque<std::unique_ptr<BMessage>> fHeldPosters;
	// Processes that left an answer untaken: until they take one again, answers to them
	// are not waited for at all.
	std::set<team_id> fDeafTeams;
	AutoStarter fAutoStarter;
};

#endif // PARLORA_SERVER_H
