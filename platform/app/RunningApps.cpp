/*
 * Keeps a list of running applications as one file per application in the "apps" folder, and named
 * lock files in "locks". A registered process keeps its entry open under a shared flock, and the
 * kernel drops that lock when the last copy of the descriptor closes, so even a crash marks the
 * entry as gone. Readers walk the folder, remove entries whose lock is free and decode the others
 * from flattened messages. Functions that return a descriptor hand its ownership, and the lock on
 * it, to the caller.
 */
#include "app/RunningApps.h"

#include <Message.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "storage/BootVolume.h"

namespace BPrivate {

namespace {

std::string
Subfolder(const char* name)
{
	// The result of mkdir is not looked at: the folder mostly exists already, and any other
	// failure shows when something in it is opened.
	std::string path = RuntimeFolder() + "/" + name;
	mkdir(path.c_str(), 0700);
	return path;
}

std::string
ReadAll(int fd)
{
	std::string content;
	char buffer[4096];
	ssize_t count;
	// Reads at an explicit offset, so the descriptor's own position plays no part. A 5000-byte
	// file gives 4096 bytes at 0, 904 at 4096, then 0, which ends the loop; an error also ends it,
	// with what was read so far.
	while ((count = pread(fd, buffer, sizeof(buffer), content.size())) > 0)
		content.append(buffer, count);
	return content;
}

// The entry at PATH opened, or -1; an entry whose owner is gone is removed. The owner holds a
// shared lock for its life: a free lock means it is gone.
int
OpenLiveEntry(const std::string& path)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
		unlink(path.c_str());
		close(fd);
		return -1;
	}
	return fd;
}

// Calls `use` with each live entry's open descriptor, which it closes.
template <typename Use>
void
EachLiveEntry(Use use)
{
	std::string folder = Subfolder("apps");
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return;
	while (dirent* item = readdir(dir)) {
		// Besides "." and "..", this skips the ".<team>.new" files of RegisterRunningApp, which
		// may not be locked yet and would be removed as gone.
		if (item->d_name[0] == '.')
			continue;
		int fd = OpenLiveEntry(folder + "/" + item->d_name);
		if (fd >= 0)
			use(fd);
	}
	closedir(dir);
}

struct Entry
{
	RunningApp app;
	int64 when = 0;
};

} // namespace

std::vector<RunningApp>
RunningApps()
{
	std::vector<Entry> entries;
	EachLiveEntry([&](int fd) {
		std::string content = ReadAll(fd);
		// Closed before decoding, so the early return below leaks no descriptor.
		close(fd);
		BMessage message;
		if (message.Unflatten(content.data(), content.size()) != B_OK)
			return;
		Entry entry;
		const char* string;
		if (message.FindString("signature", &string) == B_OK)
			entry.app.signature = string;
		if (message.FindString("path", &string) == B_OK)
			entry.app.path = string;
		message.FindUInt32("flags", &entry.app.flags);
		message.FindInt32("team", &entry.app.team);
		message.FindInt32("port", &entry.app.port);
		message.FindInt64("when", &entry.when);
		entries.push_back(entry);
	});
	// Oldest registration first, by the wall clock time stored in the entry.
	std::sort(entries.begin(), entries.end(),
			  [](const Entry& a, const Entry& b) { return a.when < b.when; });
	std::vector<RunningApp> apps;
	for (const Entry& entry : entries)
		apps.push_back(entry.app);
	return apps;
}

void
RemoveGoneApps()
{
	EachLiveEntry([](int fd) { close(fd); });
}

bool
FindRunningApp(const char* signature, team_id team, RunningApp* app)
{
	for (const RunningApp& running : RunningApps()) {
		// Case does not matter in the signature, and a negative team matches any team. With
		// several matches the one registered first wins.
		if (strcasecmp(running.signature.c_str(), signature) == 0 &&
			(team < 0 || running.team == team)) {
			if (app != NULL)
				*app = running;
			return true;
		}
	}
	return false;
}

bool
FindRunningTeam(team_id team, RunningApp* app)
{
	for (const RunningApp& running : RunningApps()) {
		if (running.team == team) {
			if (app != NULL)
				*app = running;
			return true;
		}
	}
	return false;
}

int
RegisterRunningApp(const RunningApp& app)
{
	std::string folder = Subfolder("apps");
	std::string path = folder + "/" + std::to_string(app.team);
	// Written under a hidden name first, then renamed over any entry left under the same team id.
	// The flock belongs to the open file, not its name, so it survives the rename.
	std::string temporary = folder + "/." + std::to_string(app.team) + ".new";
	BMessage message;
	message.AddString("signature", app.signature.c_str());
	message.AddString("path", app.path.c_str());
	message.AddUInt32("flags", app.flags);
	message.AddInt32("team", app.team);
	message.AddInt32("port", app.port);
	message.AddInt64("when", real_time_clock_usecs());
	ssize_t size = message.FlattenedSize();
	std::string content(size > 0 ? size : 0, '\0');
	if (size <= 0 || message.Flatten(content.data(), size) != B_OK)
		return B_ERROR;

	int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return be_status_from_errno(errno);
	// Locked before it gets its name, so no reader ever sees it unlocked.
	if (flock(fd, LOCK_SH) != 0 || write(fd, content.data(), content.size()) != size ||
		rename(temporary.c_str(), path.c_str()) != 0) {
		status_t status = be_status_from_errno(errno);
		unlink(temporary.c_str());
		close(fd);
		return status;
	}
	// The caller must keep this descriptor open for as long as the application counts as running.
	return fd;
}

void
UnregisterRunningApp(int descriptor)
{
	if (descriptor < 0)
		return;
	// The name comes from getpid(), so it matches only an entry registered with this process's id
	// as its team. It is unlinked while the lock is still held.
	std::string path = RuntimeFolder() + "/apps/" + std::to_string(getpid());
	unlink(path.c_str());
	close(descriptor);
}

int
AcquireLaunchLock(const std::string& name)
{
	std::string path = Subfolder("locks") + "/" + name;
	int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (fd < 0)
		return be_status_from_errno(errno);
	// Waits as long as another descriptor holds the lock; a signal only restarts the wait.
	while (flock(fd, LOCK_EX) != 0) {
		if (errno != EINTR) {
			close(fd);
			return be_status_from_errno(errno);
		}
	}
	return fd;
}

int
TryRunningLock(const std::string& name)
{
	std::string path = Subfolder("locks") + "/" + name;
	int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (fd < 0)
		return be_status_from_errno(errno);
	// Uses the same file as AcquireLaunchLock for an equal name, so the two exclude each other,
	// but this one gives up at once.
	if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

void
ReleaseLock(int descriptor)
{
	if (descriptor >= 0)
		close(descriptor);
}

} // namespace BPrivate
