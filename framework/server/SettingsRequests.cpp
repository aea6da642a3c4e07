// The requests for the clients' settings templates and settings.
#include "ParloraServer.h"

#include <Message.h>

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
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

// The template row of the setting `name`, or an error.
static status_t
FindTemplateRow(const BMessage& settingsTemplate, const char* name, BMessage* row)
{
	for (int32 i = 0; settingsTemplate.FindMessage(kTemplateRowField, i, row) == B_OK; i++) {
		const char* rowName;
		if (row->FindString(kRowNameField, &rowName) == B_OK && strcmp(rowName, name) == 0)
			return B_OK;
	}
	return B_NAME_NOT_FOUND;
}

// Adds `text` to `settings` as the setting `name` of type `type`, replacing what was there.
static status_t
SetTypedValue(BMessage* settings, const char* name, type_code type, const char* text,
			  BString* error)
{
	settings->RemoveName(name);
	switch (type) {
	case B_BOOL_TYPE:
		if (strcmp(text, "true") == 0 || strcmp(text, "false") == 0)
			return settings->AddBool(name, strcmp(text, "true") == 0);
		*error << "the setting " << name << " is a bool: give true or false";
		return B_BAD_VALUE;
	case B_STRING_TYPE:
		return settings->AddString(name, text);
	case B_INT32_TYPE: {
		char* end;
		errno = 0;
		long value = strtol(text, &end, 10);
		if (text[0] != '\0' && *end == '\0' && errno == 0 && value >= INT32_MIN &&
			value <= INT32_MAX)
			return settings->AddInt32(name, (int32)value);
		*error << "the setting " << name << " is an integer: give a number";
		return B_BAD_VALUE;
	}
	}
	*error << "the setting " << name << " has a type that cannot be set from text";
	return B_BAD_TYPE;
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

	BMessage settingsTemplate;
	BMessage row;
	BString error;
	if (fStore.Load(SettingsStore::kTemplate, client, &settingsTemplate) != B_OK) {
		error << "unknown client " << client << ": it has published no settings template";
		_Reply(request, B_ENTRY_NOT_FOUND, error);
		return;
	}
	if (FindTemplateRow(settingsTemplate, name, &row) != B_OK) {
		error << client << " has no setting " << name;
		_Reply(request, B_NAME_NOT_FOUND, error);
		return;
	}

	BMessage settings;
	status_t status = fStore.Load(SettingsStore::kSettings, client, &settings);
	if (status == B_ENTRY_NOT_FOUND)
		status = B_OK;
	if (status == B_OK)
		status = SetTypedValue(&settings, name, (type_code)row.GetInt32(kRowTypeField, 0), value,
							   &error);
	if (status == B_OK) {
		status = fStore.Save(SettingsStore::kSettings, client, &settings);
		if (status != B_OK)
			error << "cannot store the settings of " << client << ": " << strerror(status);
	} else if (error.IsEmpty())
		error << "cannot read the settings of " << client << ": " << strerror(status);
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
