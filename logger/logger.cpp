/*
 * Takes the IM server's events through the application's message loop and passes sent and received
 * messages and status changes that name a contact to the log store. Construction starts the
 * listening, then saves the settings and makes the store's root folder. Each message is
 * acknowledged to the server only after the logging step has returned.
 */
#include "logger.h"

#include <FindDirectory.h>
#include <Message.h>
#include <Messenger.h>

#include <stdio.h>

#include "ClientTemplate.h"
#include "IMClient.h"
#include "IMEvents.h"
#include "LogStore.h"

LoggerApp::LoggerApp() : BApplication(kLoggerSignature), fManager(NULL)
{
	fManager = new IM::Manager(BMessenger(this));
	// By name: the server keeps each event until it is in the log, across restarts.
	fManager->StartListening(kLoggerClientName);

	BMessage settingsTemplate = ClientSettingsTemplate();
	im_save_client_template(kLoggerClientName, &settingsTemplate);

	BMessage settings;
	// The result is not checked: when nothing could be loaded, the defaults are filled into an
	// empty message.
	im_load_client_settings(kLoggerClientName, &settings);
	FillClientDefaults(&settings, kLoggerSignature);
	im_save_client_settings(kLoggerClientName, &settings);

	fBasePath = kLogStoreRoot;
	create_directory(fBasePath.String(), kLogFolderMode);
}

LoggerApp::~LoggerApp()
{
	fManager->Lock();
	fManager->Quit();
}

void
LoggerApp::MessageReceived(BMessage* message)
{
	_Log(message);
	// Logged, or not to be logged: the server may forget it.
	fManager->Handled(message);
}

void
LoggerApp::_Log(BMessage* message)
{
	if (message->what != kIMEvent && message->what != kIMEventNewc) {
		BApplication::MessageReceived(message);
		return;
	}

	int32 kind = 0;
	message->FindInt32(kIMWhatField, &kind);
	if (kind != kIMMessageSent && kind != kIMMessageReceived && kind != kIMStatusChanged)
		return;

	entry_ref contact;
	// Such an event is reported and dropped, yet MessageReceived still acknowledges it.
	if (message->FindRef(kIMContactField, &contact) != B_OK) {
		fprintf(stderr, "quillet: (no contact): event of kind %d not logged: %s\n", (int)kind,
				"it names no People file");
		return;
	}

	fStore.Append(message, contact, fBasePath.String());
}
