// The roster is the runtime folder itself: apps/<pid> describes each running application
// (a flattened message: "signature", "flags", "team", "port", "path"). The application
// holds a lock on its own entry for its whole life, so an entry whose lock is free belongs
// to a process that is gone, and is removed by whoever finds it.
#ifndef _RUNNING_APPS_H
#define _RUNNING_APPS_H

#include <OS.h>

#include <string>
#include <vector>

namespace BPrivate {

struct RunningApp
{
	std::string signature;
	uint32 flags = 0;
	team_id team = -1;
	int32 port = -1;  // the application looper's port in its process
	std::string path; // its executable (host path)
};

// The live entries, oldest first.
std::vector<RunningApp> RunningApps();
// Removes the entries of processes that are gone.
void RemoveGoneApps();
// The first live entry with this signature (case ignored) and, unless team < 0, this team.
bool FindRunningApp(const char* signature, team_id team, RunningApp* app);
bool FindRunningTeam(team_id team, RunningApp* app);

// Writes this process's entry and keeps it locked; returns the held descriptor or an error.
int RegisterRunningApp(const RunningApp& app);
void UnregisterRunningApp(int descriptor);

// A lock in the runtime folder (locks/<name>), blocking; returns the descriptor or < 0.
int AcquireLaunchLock(const std::string& name);
// A lock held for the whole life of a single/exclusive instance; -1 when another holds it.
int TryRunningLock(const std::string& name);
void ReleaseLock(int descriptor);

} // namespace BPrivate

#endif // _RUNNING_APPS_H
