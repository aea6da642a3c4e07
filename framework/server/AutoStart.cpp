#include "AutoStart.h"

#include <Message.h>
#include <Roster.h>
#include <String.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "IMDefs.h"
#include "SettingsStore.h"

static void
Launch(std::vector<BString> signatures)
{
	for (const BString& signature : signatures) {
		status_t status = be_roster->Launch(signature.String());
		if (status != B_OK && status != B_ALREADY_RUNNING)
			fprintf(stderr, "parlora-server: cannot start %s: %s\n", signature.String(),
					strerror(status));
	}
}

AutoStarter::~AutoStarter()
{
	if (fThread.joinable())
		fThread.join();
}

void
AutoStarter::Start(const SettingsStore& store)
{
	std::vector<BString> signatures;
	for (const BString& client : store.Clients(SettingsStore::kSettings)) {
		BMessage settings;
		const char* signature;
		if (store.Load(SettingsStore::kSettings, client.String(), &settings) == B_OK &&
			settings.GetBool(IM::kAutoStartSetting, false) &&
			settings.FindString(IM::kAppSignatureSetting, &signature) == B_OK)
			signatures.push_back(BString(signature));
	}
	if (!signatures.empty())
		fThread = std::thread(Launch, signatures);
}
