/*
 * Launches the application of every stored client that has auto-start on and a signature. Start()
 * reads the settings on the caller's thread, so the new thread never touches the store, only its
 * own list of signatures. A launch that fails is reported and the rest still go ahead.
 */
#include "AutoStart.h"

#include <Message.h>
#include <Roster.h>
#include <String.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

#include "IMDefs.h"
#include "SettingsStore.h"

// A thread's: `data` is the signatures, which it deletes.
static int32
Launch(void* data)
{
	std::unique_ptr<std::vector<BString>> signatures(static_cast<std::vector<BString>*>(data));
	for (const BString& signature : *signatures) {
		status_t status = be_roster->Launch(signature.String());
		if (status != B_OK && status != B_ALREADY_RUNNING)
			fprintf(stderr, "parlora-server: cannot start %s: %s\n", signature.String(),
					strerror(status));
	}
	return B_OK;
}

AutoStarter::~AutoStarter()
{
	if (fThread >= 0)
		wait_for_thread(fThread, NULL);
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
	if (signatures.empty())
		return;
	// The list must outlive Start(), so it lives on the heap; once the thread runs, Launch() owns
	// it.
	auto* launching = new std::vector<BString>(std::move(signatures));
	thread_id thread = spawn_thread(Launch, "auto-start", B_NORMAL_PRIORITY, launching);
	if (thread < 0) {
		fprintf(stderr, "parlora-server: cannot start the clients set to start: %s\n",
				strerror(thread));
		// No thread exists to take the list over, so it is freed here.
		delete launching;
		return;
	}
	fThread = thread;
	resume_thread(thread);
}
