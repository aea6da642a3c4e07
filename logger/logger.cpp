#include "logger.h"

#include <FindDirectory.h>
#include <Message.h>
#include <Messenger.h>

#include <stdio.h>

#include "IMClient.h"
#include "IMEvents.h"
#include "LogStore.h"

static BMessage
SettingsTemplate()
{
	BMessage autoStart;
	autoStart.AddString("name", "auto_start");
	autoStart.AddString("description", "Auto-start");
	autoStart.AddInt32("type", B_BOOL_TYPE);
	autoStart.AddBool("default", true);

	BMessage appSignature;
	appSignature.AddString("name", "app_sig");
	appSignature.AddString("description", "Application signature");
	appSignature.AddInt32("type", B_STRING_TYPE);
	appSignature.AddBool("default", true);

	BMessage settingsTemplate(kIMSettingsTemplate);
	settingsTemplate.AddMessage("setting", &autoStart);
	settingsTemplate.AddMessage("setting", &appSignature);
	return settingsTemplate;
}

LoggerApp::LoggerApp() : BApplication(kLoggerSignature), fManager(NULL)
{
	fManager = new IM::Manager(BMessenger(this));
	fManager->StartListening();

	BMessage settingsTemplate = SettingsTemplate();
	im_save_client_template(kLoggerClientName, &settingsTemplate);

	BMessage settings;
	im_load_client_settings(kLoggerClientName, &settings);
	const char* signature;
	if (settings.FindString("app_sig", 0, &signature) != B_OK)
		settings.AddString("app_sig", kLoggerSignature);
	bool autoStart;
	if (settings.FindBool("auto_start", &autoStart) != B_OK)
		settings.AddBool("auto_start", true);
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
	if (message->what != kIMEvent && message->what != kIMEventNewc) {
		BApplication::MessageReceived(message);
		return;
	}

	int32 kind = 0;
	message->FindInt32(kIMWhatField, &kind);
	if (kind != kIMMessageSent && kind != kIMMessageReceived && kind != kIMStatusChanged)
		return;

	entry_ref contact;
	if (message->FindRef(kIMContactField, &contact) != B_OK) {
		fprintf(stderr, "quillet: (no contact): event of kind %d not logged: %s\n", (int)kind,
				"it names no People file");
		return;
	}

	fStore.Append(message, contact, fBasePath.String());
}
