// The IM server: posts every event it is given to every listening client, in order, and
// keeps the clients' settings.
#ifndef PARLORA_SERVER_H
#define PARLORA_SERVER_H

#include <Application.h>

#include <memory>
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

private:
	void _StartListening(BMessage* request);
	void _StopListening(BMessage* request);
	void _PostEvents(BMessage* request);
	void _PostEvent(BMessage* event);
	void _Deliver(const std::vector<FlatEvent>& events);

	void _SaveMessage(BMessage* request, SettingsStore::Kind kind, const char* field);
	void _LoadMessage(BMessage* request, SettingsStore::Kind kind, const char* field);
	void _SetSetting(BMessage* request);
	void _NotifyClient(const BMessage& settings);
	void _LaunchAutoStartClients(std::vector<BString> signatures);

	static void _Reply(BMessage* request, status_t result, const BString& error = BString(),
					   BMessage* reply = NULL);

	SettingsStore fStore;
	std::vector<std::unique_ptr<Listener>> fListeners;
	std::thread fAutoStarter;
};

#endif // PARLORA_SERVER_H
