/*
 * Passes a client's settings and settings template to the server and fetches the settings back,
 * each call one request whose failure is returned to the caller.
 */
#include "ClientSettings.h"

#include <Message.h>

#include "ServerLink.h"
#include "ServerProtocol.h"

using namespace IM;

static status_t
Store(uint32 command, const char* client, const char* field, const BMessage* message)
{
	if (client == NULL || message == NULL)
		return B_BAD_VALUE;
	BMessage request(command);
	request.AddString(kClientField, client);
	request.AddMessage(field, message);
	// No reply is asked for, so the status alone tells whether the save went through.
	return SendRequest(&request, NULL, true);
}

status_t
im_save_client_template(const char* client, const BMessage* settingsTemplate)
{
	return Store(kSaveTemplate, client, kTemplateField, settingsTemplate);
}

status_t
im_save_client_settings(const char* client, const BMessage* settings)
{
	return Store(kSaveSettings, client, kSettingsField, settings);
}

status_t
im_load_client_settings(const char* client, BMessage* settings)
{
	if (client == NULL || settings == NULL)
		return B_BAD_VALUE;
	// Emptied before the request, so that a failed load leaves no stale settings behind.
	settings->MakeEmpty();
	BMessage request(kLoadSettings);
	request.AddString(kClientField, client);
	BMessage reply;
	status_t status = SendRequest(&request, &reply, true);
	if (status != B_OK)
		return status;
	return reply.FindMessage(kSettingsField, settings);
}
