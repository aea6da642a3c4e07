// BRoster on the runtime folder: the running applications are its entries, launching is
// fork and exec with the initial messages in an inherited memory file.
#include <Roster.h>

#include <AppDefs.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <Path.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/AppResources.h"
#include "app/AppStart.h"
#include "app/RunningApps.h"
#include "app/Transport.h"
#include "storage/BootVolume.h"

extern char** environ;

namespace {

// Ten seconds, in the microseconds of system_time(). LaunchApp() waits at most about this long for
// a new instance to register.
const bigtime_t kRegistrationTimeout = 10000000;

BRoster sRoster;

status_t
FillInfo(const BPrivate::RunningApp& app, app_info* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	// On Linux the main thread's id equals the process id, so one number fills both fields.
	info->thread = app.team;
	info->team = app.team;
	info->port = app.port;
	info->flags = app.flags;
	snprintf(info->signature, sizeof(info->signature), "%s", app.signature.c_str());
	get_ref_for_path(app.path.c_str(), &info->ref);
	return B_OK;
}

// Returns an empty string when the ref gives no path. The result is a host path, fit for calls
// such as access() and realpath().
std::string
RefPath(const entry_ref* ref)
{
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return std::string();
	return BPrivate::HostPath(path.Path());
}

// Resolves symbolic links, so two names of one file compare equal. A path that cannot be resolved
// comes back unchanged.
std::string
RealPath(const std::string& path)
{
	char real[PATH_MAX];
	return realpath(path.c_str(), real) != NULL ? std::string(real) : path;
}

// The executable of an installed application signature, from its path hint.
status_t
AppPathForSignature(const char* signature, std::string* path)
{
	BMimeType type(signature);
	if (type.InitCheck() != B_OK)
		return B_BAD_VALUE;
	entry_ref ref;
	if (type.GetAppHint(&ref) == B_OK) {
		std::string hint = RefPath(&ref);
		// A hint can outlive its file. One that no longer names an executable is passed over, and
		// a running instance is asked for its path instead.
		if (!hint.empty() && access(hint.c_str(), X_OK) == 0) {
			*path = hint;
			return B_OK;
		}
	}
	BPrivate::RunningApp running;
	if (BPrivate::FindRunningApp(signature, -1, &running) && !running.path.empty()) {
		*path = running.path;
		return B_OK;
	}
	return B_LAUNCH_FAILED_APP_NOT_FOUND;
}

// An application signature names itself; any other type its preferred application.
status_t
AppPathForType(const char* typeName, std::string* path)
{
	if (typeName == NULL || !BMimeType::IsValid(typeName))
		return B_BAD_VALUE;
	// A failure here is not final: the name may be a document type, which is then tried through
	// its preferred application.
	if (AppPathForSignature(typeName, path) == B_OK)
		return B_OK;
	BMimeType type(typeName);
	char preferred[B_MIME_TYPE_LENGTH];
	if (type.GetPreferredApp(preferred) != B_OK)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	// The lookup goes one step only: the preferred application must be found by its own signature
	// and is not followed to a further preference.
	return AppPathForSignature(preferred, path);
}

status_t
FileType(const entry_ref* ref, std::string* type)
{
	BNode node(ref);
	if (node.InitCheck() != B_OK)
		return node.InitCheck();
	char buffer[B_MIME_TYPE_LENGTH];
	// One byte of the buffer is held back for the terminator, as the stored attribute need not end
	// in one.
	ssize_t size = node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
	// A missing or empty type leaves nothing to look up, so it is reported as no application
	// found.
	if (size <= 0)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	buffer[size] = '\0';
	*type = buffer;
	return B_OK;
}

// A file that is itself an application launches as one.
bool
IsApplication(const std::string& path)
{
	// The executable bit alone is not enough: an executable script without a signature in its
	// resources is handled as a document.
	BPrivate::AppResources resources;
	return access(path.c_str(), X_OK) == 0 &&
		   BPrivate::ReadResources(path.c_str(), &resources) == B_OK &&
		   !resources.signature.empty();
}

// The messages are borrowed, not copied. They must stay alive until LaunchApp() returns.
struct LaunchRequest
{
	std::string path;
	std::vector<const BMessage*> messages;
	std::vector<std::string> arguments; // without argv[0]
};

// An exclusive launch allows one instance per signature, a single launch one per executable file.
// With copies at /a/Edit and /b/Edit sharing a signature, the first finds the other copy running
// and the second does not. The path must already have gone through RealPath().
bool
SameApp(const BPrivate::RunningApp& running, const BPrivate::AppResources& resources, uint32 flags,
		const std::string& path)
{
	if ((flags & B_LAUNCH_MASK) == B_EXCLUSIVE_LAUNCH)
		return strcasecmp(running.signature.c_str(), resources.signature.c_str()) == 0;
	return RealPath(running.path) == path;
}

// Starts the program as a grandchild, so no zombie stays behind in this process.
status_t
Spawn(const LaunchRequest& request, team_id* team)
{
	// The flattened messages lie back to back: sizes 100 and 60 start at offsets 0 and 100 and
	// make 160 bytes. Without messages no memory file is made and the variable is not set.
	std::string blob;
	for (const BMessage* message : request.messages) {
		ssize_t size = message->FlattenedSize();
		if (size <= 0)
			return B_BAD_VALUE;
		size_t start = blob.size();
		blob.resize(start + size);
		if (message->Flatten(blob.data() + start, size) != B_OK)
			return B_BAD_VALUE;
	}
	int messagesFd = -1;
	if (!blob.empty()) {
		// Created without close-on-exec, because the descriptor has to survive execve() under the
		// number put into the environment.
		messagesFd = memfd_create("be-launch", 0);
		if (messagesFd < 0 || write(messagesFd, blob.data(), blob.size()) != (ssize_t)blob.size()) {
			if (messagesFd >= 0)
				close(messagesFd);
			return B_LAUNCH_FAILED;
		}
	}

	// This process may itself have been launched with the variable. Its old value is dropped,
	// since that descriptor number means nothing to the new program.
	std::vector<std::string> environment;
	for (char** variable = environ; *variable != NULL; variable++) {
		if (strncmp(*variable, BE_LAUNCH_FD_VARIABLE "=", strlen(BE_LAUNCH_FD_VARIABLE) + 1) != 0)
			environment.push_back(*variable);
	}
	if (messagesFd >= 0)
		environment.push_back(std::string(BE_LAUNCH_FD_VARIABLE "=") + std::to_string(messagesFd));
	// The pointers refer into the strings, so neither string vector may change from here on. All
	// of this is built before fork(): in a process with several threads the child should not
	// allocate memory, as another thread may have held the allocator's lock.
	std::vector<char*> envp;
	for (std::string& variable : environment)
		envp.push_back(variable.data());
	envp.push_back(NULL);
	std::vector<std::string> arguments{request.path};
	arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(NULL);

	// The grandchild's pid, then (only when exec fails) its errno.
	int report[2];
	// Close-on-exec makes success visible: a successful execve() closes the last write end, and
	// the parent reads end of file instead of an errno.
	if (pipe2(report, O_CLOEXEC) != 0) {
		if (messagesFd >= 0)
			close(messagesFd);
		return B_LAUNCH_FAILED;
	}
	pid_t child = fork();
	if (child == 0) {
		close(report[0]);
		pid_t grandchild = fork();
		// Also taken when the second fork fails; the -1 written then is refused by the parent's
		// test for a positive pid. _exit() skips the exit handlers and buffered output inherited
		// from the launcher.
		if (grandchild != 0) {
			write(report[1], &grandchild, sizeof(grandchild));
			_exit(0);
		}
		// A session of its own keeps signals from the launcher's terminal, such as an interrupt,
		// away from the application.
		setsid();
		// The application outlives the launcher: it must not hold the launcher's pipes
		// open (whoever reads them would wait for its end). A terminal or a file it keeps.
		int null = open("/dev/null", O_RDWR);
		if (null >= 0) {
			dup2(null, 0);
			for (int fd = 1; fd <= 2; fd++) {
				struct stat info;
				if (fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
					dup2(null, fd);
			}
			// If the launcher ran with a standard descriptor closed, open() may have returned that
			// very number, which then has to stay open.
			if (null > 2)
				close(null);
		}
		execve(argv[0], argv.data(), envp.data());
		// Saved at once, since write() may change errno.
		int error = errno;
		write(report[1], &error, sizeof(error));
		_exit(127);
	}
	// Our own write end has to go first: while it is open, the second read below would never see
	// end of file.
	close(report[1]);
	if (messagesFd >= 0)
		close(messagesFd);
	if (child < 0) {
		close(report[0]);
		return B_LAUNCH_FAILED;
	}
	// A short wait, as this child exits right after its fork; the application itself is not waited
	// for.
	waitpid(child, NULL, 0);
	pid_t grandchild = -1;
	int error = 0;
	// Started means a whole, positive pid followed by end of file. If a full errno follows
	// instead, exec failed, and ENOENT becomes "not found" below.
	bool started = read(report[0], &grandchild, sizeof(grandchild)) == sizeof(grandchild) &&
				   grandchild > 0 && read(report[0], &error, sizeof(error)) != sizeof(error);
	close(report[0]);
	if (!started)
		return error == ENOENT ? B_LAUNCH_FAILED_APP_NOT_FOUND : B_LAUNCH_FAILED;
	if (team != NULL)
		*team = grandchild;
	return B_OK;
}

status_t
LaunchApp(LaunchRequest& request, team_id* team)
{
	if (team != NULL)
		*team = -1;
	// Resolved first, because SameApp() compares against the real path and Spawn() uses it as
	// argv[0].
	request.path = RealPath(request.path);
	BPrivate::AppResources resources;
	// A program without launch flags in its resources may run any number of times.
	uint32 flags = B_MULTIPLE_LAUNCH;
	if (BPrivate::ReadResources(request.path.c_str(), &resources) == B_OK && resources.hasFlags)
		flags = resources.flags;
	bool single = (flags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH;
	if (single) {
		for (const BPrivate::RunningApp& running : BPrivate::RunningApps()) {
			// The running instance gets the messages and arguments instead of a second process,
			// along with our working directory, against which relative arguments can be read. No
			// process is started, so *team stays -1.
			if (SameApp(running, resources, flags, request.path)) {
				char cwd[PATH_MAX];
				return BPrivate::HandOverLaunch(running, request.messages, request.arguments,
												getcwd(cwd, sizeof(cwd)) != NULL ? cwd : "");
			}
		}
	}
	team_id started = -1;
	status_t status = Spawn(request, &started);
	if (status != B_OK)
		return status;
	if (team != NULL)
		*team = started;
	if (!single)
		return B_OK;
	// A later Launch must find this instance: wait until it is in the roster. One that
	// ends first has handed everything to an instance started meanwhile.
	bigtime_t deadline = system_time() + kRegistrationTimeout;
	while (system_time() < deadline) {
		if (BPrivate::FindRunningTeam(started, NULL))
			return B_OK;
		// Signal 0 only tests whether the process exists. It is not our child, so waitpid() cannot
		// report its end. Errors other than ESRCH count as still alive.
		if (kill(started, 0) != 0 && errno == ESRCH) {
			if (team != NULL)
				*team = -1;
			return B_ALREADY_RUNNING;
		}
		// Two milliseconds between looks, so at most about 5000 in the ten seconds.
		snooze(2000);
	}
	// Not registered in time, yet the process exists, so the launch still counts as done and *team
	// keeps its id.
	return B_OK;
}

} // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info() : thread(-1), team(-1), port(-1), flags(0)
{
	signature[0] = '\0';
}

app_info::~app_info() {}

BRoster::BRoster() {}

BRoster::~BRoster() {}

bool
BRoster::IsRunning(const char* signature) const
{
	return signature != NULL && BPrivate::FindRunningApp(signature, -1, NULL);
}

bool
BRoster::IsRunning(const entry_ref* ref) const
{
	app_info info;
	return GetAppInfo(ref, &info) == B_OK;
}

team_id
BRoster::TeamFor(const char* signature) const
{
	BPrivate::RunningApp app;
	if (signature == NULL || !BPrivate::FindRunningApp(signature, -1, &app))
		return B_ERROR;
	return app.team;
}

// Adds to the vector without emptying it, so the caller clears it when reusing one.
void
BRoster::GetAppList(std::vector<team_id>* teams) const
{
	if (teams == NULL)
		return;
	for (const BPrivate::RunningApp& app : BPrivate::RunningApps())
		teams->push_back(app.team);
}

void
BRoster::GetAppList(const char* signature, std::vector<team_id>* teams) const
{
	if (teams == NULL || signature == NULL)
		return;
	for (const BPrivate::RunningApp& app : BPrivate::RunningApps()) {
		// Signatures are MIME types, so upper and lower case do not matter.
		if (strcasecmp(app.signature.c_str(), signature) == 0)
			teams->push_back(app.team);
	}
}

status_t
BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == NULL || info == NULL)
		return B_BAD_VALUE;
	BPrivate::RunningApp app;
	if (!BPrivate::FindRunningApp(signature, -1, &app))
		return B_ERROR;
	return FillInfo(app, info);
}

status_t
BRoster::GetAppInfo(const entry_ref* ref, app_info* info) const
{
	if (ref == NULL || info == NULL)
		return B_BAD_VALUE;
	// Both sides are resolved, so a ref to a symbolic link also finds the application running from
	// the real file.
	std::string path = RealPath(RefPath(ref));
	for (const BPrivate::RunningApp& app : BPrivate::RunningApps()) {
		if (RealPath(app.path) == path)
			return FillInfo(app, info);
	}
	return B_ERROR;
}

status_t
BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	BPrivate::RunningApp app;
	if (!BPrivate::FindRunningTeam(team, &app))
		return B_BAD_TEAM_ID;
	return FillInfo(app, info);
}

status_t
BRoster::FindApp(const char* type, entry_ref* app) const
{
	if (type == NULL || app == NULL)
		return B_BAD_VALUE;
	std::string path;
	status_t status = AppPathForType(type, &path);
	if (status != B_OK)
		return status;
	return get_ref_for_path(path.c_str(), app);
}

// An application is its own answer. For a document, the type stored in its attribute leads to the
// application.
status_t
BRoster::FindApp(const entry_ref* ref, entry_ref* app) const
{
	if (ref == NULL || app == NULL)
		return B_BAD_VALUE;
	std::string path = RefPath(ref);
	if (IsApplication(path))
		return get_ref_for_path(path.c_str(), app);
	std::string type;
	status_t status = FileType(ref, &type);
	if (status != B_OK)
		return status;
	return FindApp(type.c_str(), app);
}

status_t
BRoster::Launch(const char* type, BMessage* initialMessage, team_id* team) const
{
	// With no message the list stays empty, which launches the program without any.
	std::vector<BMessage*> messages;
	if (initialMessage != NULL)
		messages.push_back(initialMessage);
	return Launch(type, &messages, team);
}

status_t
BRoster::Launch(const char* type, std::vector<BMessage*>* messages, team_id* team) const
{
	// Set before the first check, so a type that cannot be resolved also leaves -1 behind.
	if (team != NULL)
		*team = -1;
	LaunchRequest request;
	status_t status = AppPathForType(type, &request.path);
	if (status != B_OK)
		return status;
	if (messages != NULL)
		request.messages.assign(messages->begin(), messages->end());
	return LaunchApp(request, team);
}

status_t
BRoster::Launch(const char* type, int argc, const char* const* args, team_id* team) const
{
	if (team != NULL)
		*team = -1;
	if (argc < 0 || (argc > 0 && args == NULL))
		return B_BAD_VALUE;
	LaunchRequest request;
	status_t status = AppPathForType(type, &request.path);
	if (status != B_OK)
		return status;
	// A NULL args passes the check above only with a count of 0, where the range is empty.
	request.arguments.assign(args, args + argc);
	return LaunchApp(request, team);
}

status_t
BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage, team_id* team) const
{
	if (team != NULL)
		*team = -1;
	if (ref == NULL)
		return B_BAD_VALUE;
	LaunchRequest request;
	std::string path = RefPath(ref);
	// Checked up front so that a missing file is reported as such, not as a document without an
	// application.
	if (path.empty() || access(path.c_str(), F_OK) != 0)
		return B_ENTRY_NOT_FOUND;
	// Declared at this level because the request keeps a pointer to it: it has to live until
	// LaunchApp() returns.
	BMessage refs(B_REFS_RECEIVED);
	// Queued ahead of the refs, so the application gets the caller's message before the document
	// to open.
	if (initialMessage != NULL)
		request.messages.push_back(initialMessage);
	if (IsApplication(path))
		request.path = path;
	else {
		entry_ref app;
		status_t status = FindApp(ref, &app);
		if (status != B_OK)
			return status;
		request.path = RefPath(&app);
		refs.AddRef("refs", ref);
		request.messages.push_back(&refs);
	}
	return LaunchApp(request, team);
}

status_t
BRoster::Launch(const entry_ref* ref, int argc, const char* const* args, team_id* team) const
{
	if (team != NULL)
		*team = -1;
	if (ref == NULL || argc < 0 || (argc > 0 && args == NULL))
		return B_BAD_VALUE;
	LaunchRequest request;
	request.path = RefPath(ref);
	// A missing file also lands here, and FindApp() then returns the error of opening its node.
	if (!IsApplication(request.path)) {
		entry_ref app;
		status_t status = FindApp(ref, &app);
		if (status != B_OK)
			return status;
		request.path = RefPath(&app);
	}
	request.arguments.assign(args, args + argc);
	return LaunchApp(request, team);
}
