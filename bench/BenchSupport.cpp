// The benchmarks' boot folder and programs.
#include "BenchSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace bench {

std::string
Program(const char* name)
{
	return std::string(BE_BIN_DIR) + "/" + name;
}

std::string
Floor(const char* name)
{
	return std::string(BE_BENCH_DIR) + "/" + name;
}

double
RunFloor(const std::vector<std::string>& argv, const std::string& output)
{
	if (Wait(Spawn(argv, output.c_str())) != 0)
		return -1;
	return atof(ReadFile(output).c_str());
}

double
Median(std::vector<double> values)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	size_t middle = values.size() / 2;
	if (values.size() % 2 == 1)
		return values[middle];
	return (values[middle - 1] + values[middle]) / 2;
}

void
PrintGoal(const std::string& what, double value, double goal, bool atLeast)
{
	bool met = atLeast ? value >= goal : value <= goal;
	printf(value >= 1000 ? "goal: %s %.0f (goal %s %g) %s\n" : "goal: %s %.3g (goal %s %g) %s\n",
		   what.c_str(), value, atLeast ? ">=" : "<=", goal, met ? "met" : "NOT MET");
	fflush(stdout);
}

pid_t
Spawn(const std::vector<std::string>& argv, const char* output)
{
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(NULL);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (output != NULL)
		posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
	pid_t pid;
	int error = posix_spawnp(&pid, args[0], &actions, NULL, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		throw std::runtime_error("cannot start " + argv[0]);
	return pid;
}

int
Wait(pid_t pid)
{
	int status;
	if (waitpid(pid, &status, 0) < 0)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream content;
	content << file.rdbuf();
	return content.str();
}

namespace {

// The benchmark that made a boot folder holds a lock on this file in it for its life.
const char kOwnerFile[] = "/.owner";

// A program still runs in the boot folder: one of its runtime folders has a socket of a
// process that is there.
bool
SomethingRunsIn(const std::filesystem::path& folder)
{
	std::error_code error;
	for (const auto& runtime : std::filesystem::directory_iterator(folder / "runtime", error)) {
		for (const auto& entry : std::filesystem::directory_iterator(runtime.path(), error)) {
			std::string name = entry.path().filename().string();
			if (name.size() > 5 && name.ends_with(".sock") && kill(atoi(name.c_str()), 0) == 0)
				return true;
		}
	}
	return false;
}

// Removes the boot folders of benchmarks that were ended before they could (Ctrl-C, a
// timeout), once nothing they started runs in them any more.
void
RemoveAbandonedFolders(const std::filesystem::path& base)
{
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
		std::filesystem::path folder = entry.path();
		if (folder.filename().string().rfind("bench-", 0) != 0 || !entry.is_directory(error) ||
			entry.is_symlink(error))
			continue;
		int owner = open((folder.string() + kOwnerFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
		if (owner < 0)
			continue;
		bool abandoned = flock(owner, LOCK_EX | LOCK_NB) == 0 && !SomethingRunsIn(folder);
		close(owner);
		if (abandoned)
			std::filesystem::remove_all(folder, error);
	}
}

} // namespace

BootFolder::BootFolder(const char* name)
{
	std::filesystem::path base = std::filesystem::temp_directory_path();
	RemoveAbandonedFolders(base);
	std::string pattern = base.string() + "/bench-" + name + "-XXXXXX";
	if (mkdtemp(pattern.data()) == NULL)
		throw std::runtime_error("cannot make a boot folder");
	fPath = pattern;
	auto fail = [&](const char* what) {
		std::error_code error;
		std::filesystem::remove_all(fPath, error);
		if (fOwner >= 0)
			close(fOwner);
		throw std::runtime_error(what);
	};
	// Locked before it has its name, so that no other benchmark sees it free.
	std::string owner = fPath + kOwnerFile;
	std::string temporary = owner + ".new";
	fOwner = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fOwner < 0 || flock(fOwner, LOCK_SH) != 0 || rename(temporary.c_str(), owner.c_str()) != 0)
		fail("cannot mark the boot folder as this benchmark's");
	if (mkdir(RuntimeParent().c_str(), 0700) != 0)
		fail("cannot make a runtime folder");
	Enter();
	setenv("BE_DISPLAY", "headless", 1);
}

std::string
BootFolder::RuntimeParent() const
{
	return fPath + "/runtime";
}

void
BootFolder::Enter() const
{
	setenv("BE_BOOT", fPath.c_str(), 1);
	// The runtime folder (sockets, registrations, launch locks) of the programs started goes
	// with the boot folder, also when a benchmark ends a program that cannot clean up.
	setenv("XDG_RUNTIME_DIR", RuntimeParent().c_str(), 1);
}

BootFolder::~BootFolder()
{
	std::error_code error;
	std::filesystem::remove_all(fPath, error);
	close(fOwner);
}

} // namespace bench
