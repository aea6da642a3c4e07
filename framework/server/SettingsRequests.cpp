// The requests for the clients' settings templates and settings.
#include "ParloraServer.h"

#include <Message.h>

#include <string.h>

#include "IMDefs.h"
#include "ServerProtocol.h"

using namespace IM;

static const bigtime_t kNotifyTimeout = 1000000;

// The request's client name; NULL, with the request refused, when it is not one plain file
// name (the name is a file of the settings store).
const char*
ParloraServer::_RequestedClient(BMessage* request)
{
	const char* client = NULL;
	request->FindString(kClientField, &client);
	if (SettingsStore::IsValidClientName(client))
		return client;
	_Reply(request, B_BAD_VALUE, "the client name must be one plain file name");
	return NULL;
}

void
ParloraServer::_SaveMessage(BMessage* request, SettingsStore::Kind kind, const char* field)
{
	const char* client = _RequestedClient(request);
	if (client == NULL)
		return;
	BMessage message;
	if (request->FindMessage(field, &message) != B_OK) {
		_Reply(request, B_BAD_VALUE, "nothing to store");
		return;
	}
	status_t status = fStore.Save(kind, client, &message);
	BString error;
	if (status != B_OK)
		error << "cannot store the " << field << " of " << client << ": " << strerror(status);
	_Reply(request, status, error);
}

void
ParloraServer::_LoadMessage(BMessage* request, SettingsStore::Kind kind, const char* field)
{
	const char* client = _RequestedClient(request);
	if (client == NULL)
		return;
	BMessage message;
	status_t status = fStore.Load(kind, client, &message);
	BString error;
	if (status == B_ENTRY_NOT_FOUND)
		error << "no " << field << " stored for " << client;
	else if (status != B_OK)
		error << "cannot read the " << field << " of " << client << ": " << strerror(status);
	BMessage reply(kReply);
	if (status == B_OK)
		reply.AddMessage(field, &message);
	_Reply(request, status, error, &reply);
}

void
ParloraServer::_ListClients(BMessage* request)
{
	BMessage reply(kReply);
	for (const BString& client : fStore.StoredClients())
		reply.AddString(kClientField, client);
	_Reply(request, B_OK, BString(), &reply);
}

void
ParloraServer::_SetSetting(BMessage* request)
{
	const char* client = _RequestedClient(request);
	if (client == NULL)
		return;
	const char* name = NULL;
	const char* value = NULL;
	request->FindString(kNameField, &name);
	request->FindString(kValueField, &value);
	if (name == NULL || value == NULL) {
		_Reply(request, B_BAD_VALUE, "a setting's name and value are needed");
		return;
	}

	BMessage settings;
	BString error;
	status_t status = fStore.SetValue(client, name, value, &settings, &error);
	_Reply(request, status, error);
	if (status == B_OK)
		_NotifyClient(settings);
}

// Tells the client, found by its application signature, that its settings changed: where
// it listens (the popper listens through its window), in order with the events, or its
// application when it does not listen.
void
ParloraServer::_NotifyClient(const BMessage& settings)
{
	const char* signature;
	if (settings.FindString(kAppSignatureSetting, &signature) != B_OK)
		return;
	BMessenger application(signature);
	if (!application.IsValid())
		return;
	BMessage notice(kSettingsChanged);
	FlatEvent flat;
	if (FlattenEvent(notice, &flat) != B_OK)
		return;
	if (!fListeners.DeliverToTeam(application.Team(), flat))
		application.SendMessage(&notice, (BHandler*)NULL, kNotifyTimeout);
}
