// The roster: which applications run, and launching them by signature, type or file.
#ifndef _ROSTER_H
#define _ROSTER_H

#include <Entry.h>
#include <Messenger.h>
#include <OS.h>
#include <StorageDefs.h>

#include <vector>

class BMessage;

// Launch flags, from the application's resources.
#define B_SINGLE_LAUNCH (0x0)
#define B_MULTIPLE_LAUNCH (0x1)
#define B_EXCLUSIVE_LAUNCH (0x2)
#define B_LAUNCH_MASK (0x3)
#define B_BACKGROUND_APP (0x4)
#define B_ARGV_ONLY (0x8)

struct app_info
{
	app_info();
	~app_info();

	thread_id thread;
	team_id team;
	port_id port;
	uint32 flags;
	entry_ref ref;
	char signature[B_MIME_TYPE_LENGTH];
};

class BRoster
{
public:
	BRoster();
	~BRoster();

	bool IsRunning(const char* signature) const;
	bool IsRunning(const entry_ref* ref) const;
	team_id TeamFor(const char* signature) const;

	// The layer keeps team ids in a vector where the platform uses a BList.
	void GetAppList(std::vector<team_id>* teams) const;
	void GetAppList(const char* signature, std::vector<team_id>* teams) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetAppInfo(const entry_ref* ref, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;

	// The application for a type (its preferred application when it is not an app
	// signature itself) or for a file (by its "BEOS:TYPE").
	status_t FindApp(const char* type, entry_ref* app) const;
	status_t FindApp(const entry_ref* ref, entry_ref* app) const;

	// A new process receives the initial messages (or the refs), then B_READY_TO_RUN;
	// a running single or exclusive instance receives them and the result is
	// B_ALREADY_RUNNING. *team is -1 unless a process was started.
	status_t Launch(const char* type, BMessage* initialMessage = NULL, team_id* team = NULL) const;
	status_t Launch(const char* type, std::vector<BMessage*>* messages, team_id* team = NULL) const;
	status_t Launch(const char* type, int argc, const char* const* args,
					team_id* team = NULL) const;
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = NULL,
					team_id* team = NULL) const;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
					team_id* team = NULL) const;
};

extern const BRoster* be_roster;

#endif // _ROSTER_H
