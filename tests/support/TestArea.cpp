// The test binary's temporary area, and the guard that clears it whatever becomes of the tests.
#include "TestSupport.h"

#include <dirent.h>
#include <errno.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <stdexcept>

#ifndef BE_TEST_AREA_FILE
#define BE_TEST_AREA_FILE ""
#endif

namespace test {

// Every process a test starts inherits this variable: it names the area, so that whatever a
// test leaves running can be found and ended.
static const char kAreaVariable[] = "BE_TEST_AREA";

// The folder the test runner made for this run (its path is in BE_TEST_AREA_FILE while ctest
// runs), if it is still there and ours alone; else the temporary folder.
static std::string
TempBase()
{
	std::ifstream pointer(BE_TEST_AREA_FILE);
	std::string area;
	std::getline(pointer, area);
	struct stat info;
	if (!area.empty() && area[0] == '/' && lstat(area.c_str(), &info) == 0 &&
		S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0077) == 0)
		return area;
	const char* base = getenv("TMPDIR");
	return base != NULL && base[0] == '/' ? base : "/tmp";
}

static std::string
TempRoot()
{
	static std::string root = [] {
		std::string pattern = TempBase() + "/be-test-XXXXXX";
		if (mkdtemp(pattern.data()) == NULL)
			throw std::runtime_error("cannot make a temporary folder in " + TempBase());
		return pattern;
	}();
	return root;
}

static std::string
SubFolder(const char* name, mode_t mode)
{
	std::string path = TempRoot() + "/" + name;
	mkdir(path.c_str(), mode);
	return path;
}

const std::string&
BootFolder()
{
	static std::string boot = SubFolder("boot", 0755);
	return boot;
}

void
UseTempArea()
{
	setenv("BE_BOOT", BootFolder().c_str(), 1);
	// The runtime folders (sockets, launch locks) of every boot folder a test uses land in
	// the area too, so nothing of them outlives the area.
	setenv("XDG_RUNTIME_DIR", SubFolder("run", 0700).c_str(), 1);
	// Caches the display's libraries write (Mesa's shaders ...) stay out of the user's home.
	setenv("XDG_CACHE_HOME", SubFolder("cache", 0700).c_str(), 1);
	setenv(kAreaVariable, TempRoot().c_str(), 1);
}

static int
RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
	remove(path);
	return 0;
}

// Depth first, not following links and not crossing into a file system a test left mounted.
static void
RemoveTree(const std::string& path)
{
	if (!path.empty())
		nftw(path.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

static void
RemoveTempArea()
{
	RemoveTree(TempRoot());
}

std::string
MakeTempFolder(const char* prefix)
{
	std::string pattern = TempRoot() + "/" + prefix + "-XXXXXX";
	if (mkdtemp(pattern.data()) == NULL)
		throw std::runtime_error("cannot make a temporary folder");
	return pattern;
}

// Ends every process that carries this area in its environment; the number ended.
static int
EndProcessesOfTheArea()
{
	std::string mark = std::string(kAreaVariable) + "=" + TempRoot();
	// A process killed in one round may still be seen in the next while it dies: it is
	// killed again, but counted once.
	std::set<pid_t> ended;
	// Ended processes may have started others in the meantime: look until none is left.
	for (int round = 0; round < 20; round++) {
		int found = 0;
		DIR* proc = opendir("/proc");
		if (proc == NULL)
			return (int)ended.size();
		while (dirent* entry = readdir(proc)) {
			pid_t pid = atoi(entry->d_name);
			if (pid <= 0 || pid == getpid())
				continue;
			std::ifstream file("/proc/" + std::string(entry->d_name) + "/environ");
			for (std::string variable; std::getline(file, variable, '\0');) {
				if (variable == mark) {
					if (kill(pid, SIGKILL) == 0) {
						found++;
						ended.insert(pid);
					}
					break;
				}
			}
		}
		closedir(proc);
		if (found == 0)
			break;
		usleep(10000);
	}
	return (int)ended.size();
}

int
RunGuarded(const std::function<int()>& run)
{
	pid_t guard = getpid();
	pid_t child = fork();
	if (child < 0)
		return run();
	if (child == 0) {
		// Should the guard be killed, the tests go with it.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (getppid() != guard)
			_exit(1);
		_exit(run());
	}
	// Interrupting the guard interrupts the tests; the guard itself still clears up.
	for (int signal : {SIGINT, SIGTERM, SIGHUP})
		::signal(signal, SIG_IGN);
	int status = 0;
	while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
	}
	int ended = EndProcessesOfTheArea();
	if (ended > 0)
		fprintf(stderr, "the tests left %d processes running; ended them\n", ended);
	RemoveTempArea();
	if (WIFSIGNALED(status)) {
		// Ends as the tests did, so the runner reports the crash as such.
		::signal(WTERMSIG(status), SIG_DFL);
		raise(WTERMSIG(status));
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace test
