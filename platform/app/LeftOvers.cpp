#include "app/LeftOvers.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/RunningApps.h"
#include "app/Transport.h"
#include "storage/BootVolume.h"

namespace BPrivate {

namespace {

// A process's start is known to the clock's tick, the boot's time only through two clocks
// read one after the other: a file made this long before a start was made by someone else.
const double kStartMargin = 1.0;

// When the process started, in seconds of the real-time clock; -1 when unknown.
double
StartTime(pid_t pid)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!std::getline(file, line))
		return -1;
	// The name in parentheses may hold anything; the fields after it are numbers.
	size_t end = line.rfind(')');
	if (end == std::string::npos)
		return -1;
	std::istringstream fields(line.substr(end + 1));
	std::string field;
	// The start is the 22nd field, the 20th after the name.
	for (int i = 0; i < 20 && fields >> field; i++) {
	}
	if (!fields)
		return -1;
	timespec now, sinceBoot;
	clock_gettime(CLOCK_REALTIME, &now);
	clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
	double boot = (now.tv_sec - sinceBoot.tv_sec) + (now.tv_nsec - sinceBoot.tv_nsec) / 1e9;
	return boot + strtod(field.c_str(), NULL) / sysconf(_SC_CLK_TCK);
}

bool
SomeoneListens(const std::string& socketPath)
{
	sockaddr_un address;
	int fd = OpenUnixSocket(socketPath, address);
	if (fd < 0)
		return true;
	bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
				   (errno == ECONNREFUSED || errno == ENOENT);
	close(fd);
	return !refused;
}

// The file, made by process `pid` at `made`, outlived it.
bool
Outlived(pid_t pid, const timespec& made, const std::string& socketPath)
{
	if (kill(pid, 0) != 0 && errno == ESRCH)
		return true;
	// The id was given again: the process that has it now came after the file.
	double start = StartTime(pid);
	double madeAt = made.tv_sec + made.tv_nsec / 1e9;
	return start > madeAt + kStartMargin && !SomeoneListens(socketPath);
}

// The process id that NAME ("<pid>.sock", "<pid>.inspect", "<pid>.inspect.new") belongs to;
// 0 for another name.
pid_t
OwnerOf(const char* name)
{
	char* end;
	long pid = strtol(name, &end, 10);
	if (end == name || pid <= 0 ||
		(strcmp(end, ".sock") != 0 && strcmp(end, ".inspect") != 0 &&
		 strcmp(end, ".inspect.new") != 0))
		return 0;
	return pid;
}

// A shared runtime folder untouched this long, whose boot folder is gone, is nobody's.
const int kAbandonedSeconds = 10 * 60;

bool
NamesLiveProcess(const std::string& folder)
{
	for (const std::string& place : {folder, folder + "/apps"}) {
		DIR* entries = opendir(place.c_str());
		if (entries == NULL)
			continue;
		bool live = false;
		while (dirent* entry = readdir(entries)) {
			pid_t pid = atoi(entry->d_name);
			if (pid > 0 && (kill(pid, 0) == 0 || errno == EPERM))
				live = true;
		}
		closedir(entries);
		if (live)
			return true;
	}
	return false;
}

// A runtime folder in /tmp whose boot folder is gone (a boot folder made for one run, then
// removed) and in which nothing runs or changed for a while.
bool
Abandoned(const std::string& folder)
{
	time_t now = time(NULL);
	for (const std::string& place : {folder, folder + "/apps", folder + "/locks"}) {
		struct stat info;
		if (lstat(place.c_str(), &info) == 0 && now - info.st_mtime < kAbandonedSeconds)
			return false;
	}
	std::ifstream record(folder + "/" + kRuntimeBootRecord);
	std::string boot;
	if (!std::getline(record, boot) || boot.empty() || boot[0] != '/')
		return false;
	struct stat info;
	if (lstat(boot.c_str(), &info) == 0 || errno != ENOENT)
		return false;
	return !NamesLiveProcess(folder);
}

void
RemoveAbandonedRuntimeFolders(const std::string& own)
{
	std::string prefix = SharedRuntimePrefix();
	size_t slash = prefix.rfind('/');
	std::string parent = prefix.substr(0, slash);
	std::string leaf = prefix.substr(slash + 1);
	DIR* entries = opendir(parent.c_str());
	if (entries == NULL)
		return;
	while (dirent* entry = readdir(entries)) {
		std::string path = parent + "/" + entry->d_name;
		struct stat info;
		if (strncmp(entry->d_name, leaf.c_str(), leaf.size()) != 0 || path == own ||
			lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
			!Abandoned(path))
			continue;
		std::error_code error;
		std::filesystem::remove_all(path, error);
	}
	closedir(entries);
}

} // namespace

void
RemoveLeftOvers(const std::string& runtimeFolder)
{
	DIR* folder = opendir(runtimeFolder.c_str());
	if (folder == NULL)
		return;
	while (dirent* entry = readdir(folder)) {
		pid_t pid = OwnerOf(entry->d_name);
		if (pid <= 0 || pid == getpid())
			continue;
		std::string path = runtimeFolder + "/" + entry->d_name;
		struct stat info;
		if (lstat(path.c_str(), &info) != 0)
			continue;
		std::string socketPath = runtimeFolder + "/" + std::to_string(pid) + ".sock";
		if (Outlived(pid, info.st_mtim, socketPath))
			unlink(path.c_str());
	}
	closedir(folder);
	RemoveGoneApps();
	RemoveAbandonedRuntimeFolders(runtimeFolder);
}

} // namespace BPrivate
