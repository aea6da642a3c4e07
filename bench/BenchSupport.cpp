// The benchmarks' boot folder and programs.
#include "BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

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

BootFolder::BootFolder(const char* name)
{
	std::string pattern =
		std::filesystem::temp_directory_path().string() + "/bench-" + name + "-XXXXXX";
	if (mkdtemp(pattern.data()) == NULL)
		throw std::runtime_error("cannot make a boot folder");
	fPath = pattern;
	if (mkdir(RuntimeParent().c_str(), 0700) != 0)
		throw std::runtime_error("cannot make a runtime folder");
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
}

} // namespace bench
