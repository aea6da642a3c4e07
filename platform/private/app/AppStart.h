// What a starting application does before its constructor returns: read its resources and
// arguments and the messages its launcher left, take the launch lock of a single or
// exclusive application, hand everything to a running instance (B_ALREADY_RUNNING) or
// else listen, enter the roster and the MIME database.
#ifndef _APP_START_H
#define _APP_START_H

#include <SupportDefs.h>

#include <span>
#include <string>
#include <vector>

class BMessage;

namespace BPrivate {

struct RunningApp;

// The launcher passes its messages in a file descriptor named by this variable: flattened
// messages back to back.
#define BE_LAUNCH_FD_VARIABLE "BE_LAUNCH_FD"

struct AppStart
{
	~AppStart();

	status_t Begin();
	// "argc", "argv" (argv[0] replaced), "cwd", as B_ARGV_RECEIVED carries them.
	void FillArgv(BMessage* message, const char* argv0) const;

	std::string signature;
	int32 port = -1;

	uint32 flags = 0;
	int registration = -1;
	int runningLock = -1;
	std::vector<BMessage*> messages;
	std::vector<std::string> argv;
	std::string cwd;
	std::string executable;

private:
	void _ReadLaunchMessages();
	std::string _LockName() const;
	status_t _HandOver();
};

// Hands a launch to a running instance: the launcher's messages, then the arguments after
// argv[0] as B_ARGV_RECEIVED (its argv[0] the instance's path) or, with neither,
// B_SILENT_RELAUNCH. Returns B_ALREADY_RUNNING once they are in the instance's queue, as on
// the platform: whatever the caller makes happen next (another launch, say) comes after.
status_t HandOverLaunch(const RunningApp& running, const std::vector<const BMessage*>& messages,
						std::span<const std::string> arguments, const std::string& cwd);

} // namespace BPrivate

#endif // _APP_START_H
