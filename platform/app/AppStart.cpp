/*
 * Decides whether a starting process becomes the running application or passes its launch to one
 * that already runs. Begin() gathers the executable, arguments, working folder and launch
 * messages, then reads the launch mode from the resources. Unless the mode is B_MULTIPLE_LAUNCH,
 * two named locks settle who runs: the winner listens and registers, while a loser sends its
 * messages and arguments to the registered process and gets B_ALREADY_RUNNING. The caller sets
 * signature and port before Begin(), and takes the registration and running lock from the object
 * afterwards.
 */
#include "app/AppStart.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>

#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "app/AppRegistration.h"
#include "app/AppResources.h"
#include "app/RunningApps.h"
#include "app/Transport.h"

namespace BPrivate {

namespace {

const bigtime_t kHandOverTimeout = 2000000;

void
AddArgv(BMessage* message, const char* argv0, std::span<const std::string> arguments,
		const std::string& cwd)
{
	// argc counts argv0 too: two arguments give 3, matching the three "argv" strings.
	message->AddInt32("argc", (int32)arguments.size() + 1);
	message->AddString("argv", argv0);
	for (const std::string& argument : arguments)
		message->AddString("argv", argument.c_str());
	if (!cwd.empty())
		message->AddString("cwd", cwd.c_str());
}

std::span<const std::string>
AfterArgv0(const std::vector<std::string>& argv)
{
	// subspan(1) is undefined on an empty range, so an empty argv is handled apart.
	return argv.empty() ? std::span<const std::string>() : std::span(argv).subspan(1);
}

std::vector<std::string>
OwnArguments()
{
	std::ifstream file("/proc/self/cmdline", std::ios::binary);
	std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::vector<std::string> arguments;
	size_t start = 0;
	// Each argument ends in a NUL, and empty ones are kept: "a\0\0b\0" gives "a", "" and "b".
	while (start < content.size()) {
		size_t end = content.find('\0', start);
		if (end == std::string::npos)
			end = content.size();
		arguments.push_back(content.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

std::string
OwnExecutable()
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return std::string();
	// readlink() writes no terminating NUL, so the length has to bound the string.
	return std::string(path, length);
}

} // namespace

AppStart::~AppStart()
{
	for (BMessage* message : messages)
		delete message;
}

void
AppStart::_ReadLaunchMessages()
{
	const char* variable = getenv(BE_LAUNCH_FD_VARIABLE);
	if (variable == NULL)
		return;
	int fd = atoi(variable);
	// Removed so that processes started from here don't inherit a descriptor number that means
	// nothing to them.
	unsetenv(BE_LAUNCH_FD_VARIABLE);
	// Standard streams are refused, and so is text that isn't a number, which atoi() turns into 0.
	if (fd <= 2)
		return;
	std::string content;
	char buffer[65536];
	ssize_t count;
	// pread() takes its position from what is already collected, so the shared file offset neither
	// matters nor moves.
	while ((count = pread(fd, buffer, sizeof(buffer), content.size())) > 0)
		content.append(buffer, count);
	close(fd);
	size_t offset = 0;
	while (offset < content.size()) {
		BMessage* message = new BMessage;
		size_t used = 0;
		// Messages lie back to back. A bad one ends the reading but keeps those before it; a used
		// size of 0 would loop forever.
		if (message->Unflatten(content.data() + offset, content.size() - offset, &used) != B_OK ||
			used == 0) {
			delete message;
			break;
		}
		messages.push_back(message);
		offset += used;
	}
}

std::string
AppStart::_LockName() const
{
	// Exclusive launch is one process per signature, so "application/x-Foo" locks
	// "sig-application_x-foo". Lower case makes the name agree with the strcasecmp() in
	// _HandOver(). The other modes lock per executable path.
	if ((flags & B_LAUNCH_MASK) == B_EXCLUSIVE_LAUNCH) {
		std::string name = "sig-";
		for (char c : signature)
			name += c == '/' ? '_' : (char)tolower((unsigned char)c);
		return name;
	}
	return "exe-" + std::to_string(std::hash<std::string>()(executable));
}

void
AppStart::FillArgv(BMessage* message, const char* argv0) const
{
	AddArgv(message, argv0, AfterArgv0(argv), cwd);
}

status_t
HandOverLaunch(const RunningApp& running, const std::vector<const BMessage*>& messages,
			   std::span<const std::string> arguments, const std::string& cwd)
{
	BMessenger target;
	target.SetTo(running.team, running.port, running.port);
	for (const BMessage* message : messages)
		target.SendMessage(const_cast<BMessage*>(message));
	if (!arguments.empty()) {
		BMessage argv(B_ARGV_RECEIVED);
		AddArgv(&argv, running.path.c_str(), arguments, cwd);
		target.SendMessage(&argv);
	} else if (messages.empty())
		target.SendMessage(B_SILENT_RELAUNCH);
	if (running.team != getpid())
		WaitUntilDelivered(running.team, kHandOverTimeout);
	return B_ALREADY_RUNNING;
}

status_t
AppStart::_HandOver()
{
	RunningApp running;
	bool found = false;
	for (const RunningApp& app : RunningApps()) {
		bool same = (flags & B_LAUNCH_MASK) == B_EXCLUSIVE_LAUNCH
						? strcasecmp(app.signature.c_str(), signature.c_str()) == 0
						: app.path == executable;
		if (same && app.team != getpid()) {
			running = app;
			found = true;
			break;
		}
	}
	if (!found)
		return B_ERROR;
	return HandOverLaunch(running, std::vector<const BMessage*>(messages.begin(), messages.end()),
						  AfterArgv0(argv), cwd);
}

status_t
AppStart::Begin()
{
	executable = OwnExecutable();
	argv = OwnArguments();
	char folder[PATH_MAX];
	if (getcwd(folder, sizeof(folder)) != NULL)
		cwd = folder;
	_ReadLaunchMessages();

	AppResources resources;
	flags = B_MULTIPLE_LAUNCH;
	if (ReadOwnResources(&resources) == B_OK && resources.hasFlags)
		flags = resources.flags;

	int launchLock = -1;
	if ((flags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH) {
		// The launch lock orders starts: whoever holds the running lock has registered
		// before it let the launch lock go.
		std::string name = _LockName();
		// Held until registration is done, so a process that fails to get the running lock can
		// find its holder in RunningApps().
		launchLock = AcquireLaunchLock(name + ".launch");
		runningLock = TryRunningLock(name + ".run");
		if (runningLock < 0) {
			status_t status = _HandOver();
			ReleaseLock(launchLock);
			return status == B_ALREADY_RUNNING ? status : B_LAUNCH_FAILED;
		}
	}

	// Listening comes before registering, because others may send to the port as soon as they see
	// the entry.
	status_t status = StartListening();
	if (status == B_OK) {
		RunningApp app;
		app.signature = signature;
		app.flags = flags;
		app.team = getpid();
		app.port = port;
		app.path = executable;
		registration = RegisterRunningApp(app);
		if (registration < 0)
			status = registration;
	}
	ReleaseLock(launchLock);
	if (status != B_OK) {
		ReleaseLock(runningLock);
		runningLock = -1;
		return status;
	}
	// Each run tells the MIME database where the application is; a failure there does
	// not keep it from running.
	if (!executable.empty())
		RegisterApplication(executable.c_str());
	return B_OK;
}

} // namespace BPrivate
