// The IM server: posts every event it is given to every listening client, in order, and
// keeps the clients' settings.
#ifndef PARLORA_SERVER_H
#define PARLORA_SERVER_H

#include <Application.h>

#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Listener.h"
#include "SettingsStore.h"

class ParloraServer : public BApplication
{
public:
	ParloraServer();
	virtual ~ParloraServer();

	virtual void ReadyToRun();
	virtual void MessageReceived(BMessage* message);
	// Hands what is queued to the listeners, for a bounded time, before the server ends.
	virtual bool QuitRequested();

private:
	void _StartListening(BMessage* request);
	status_t _AddListener(const BMessenger& target, BString* error);
	void _StopListening(BMessage* request);
	void _RestoreListeners();
	void _SaveListeners();

	void _PostEvents(BMessage* request);
	void _PostEvent(BMessage* event);
	void _Deliver(const std::vector<FlatEvent>& events);
	// Accepts the posted events: at once, or once no listener's backlog is full.
	void _Accept(BMessage* request);
	void _ReleaseHeldPosters();
	// A listener whose backlog fills its share of the server's memory, or NULL.
	const Listener* _FullListener() const;

	const char* _RequestedClient(BMessage* request);
	void _SaveMessage(BMessage* request, SettingsStore::Kind kind, const char* field);
	void _LoadMessage(BMessage* request, SettingsStore::Kind kind, const char* field);
	void _SetSetting(BMessage* request);
	void _ListClients(BMessage* request);
	void _NotifyClient(const BMessage& settings);
	void _LaunchAutoStartClients(std::vector<BString> signatures);

	void _Reply(BMessage* request, status_t result, const BString& error = BString(),
				BMessage* reply = NULL);

	SettingsStore fStore;
	std::vector<std::unique_ptr<Listener>> fListeners;
	// Post requests whose acceptance waits for room behind a slow listener, oldest first.
	std::deque<std::unique_ptr<BMessage>> fHeldPosters;
	// Processes that left an answer untaken: until they take one again, answers to them
	// are not waited for at all.
	std::set<team_id> fDeafTeams;
	std::thread fAutoStarter;
};

#endif // PARLORA_SERVER_H
