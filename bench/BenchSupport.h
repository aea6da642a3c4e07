// What the benchmarks that run the programs share: a boot folder of their own, and
// starting and waiting for the programs.
#ifndef _BENCH_SUPPORT_H
#define _BENCH_SUPPORT_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// The path of a program of this build.
std::string Program(const char* name);
// The path of a floor program: one that makes only the bare system calls of a job, beside
// which a benchmark measures the same job done by the programs, in the same run.
std::string Floor(const char* name);

// Runs a floor program to its end; the number it printed, or -1 when it failed.
double RunFloor(const std::vector<std::string>& argv, const std::string& output);

// The middle value (of the two middle ones, their mean).
double Median(std::vector<double> values);

// Prints one line for a goal that a benchmark checks: "goal: WHAT VALUE (goal >= 0.5) met".
// AT_LEAST tells which side of the goal meets it.
void PrintGoal(const std::string& what, double value, double goal, bool atLeast);

// Starts a program (found on the PATH when its name has no slash), its standard output into the
// file OUTPUT when given; throws when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const char* output = NULL);
// The exit status of the process once it ended; -1 when it did not exit by itself.
int Wait(pid_t pid);

std::string ReadFile(const std::string& path);

// True once the condition holds, false when the timeout passed first; it is asked again
// `interval` after each no.
template <typename Condition>
bool
WaitFor(Condition condition, std::chrono::seconds timeout,
		std::chrono::milliseconds interval = std::chrono::milliseconds(1))
{
	auto deadline = std::chrono::steady_clock::now() + timeout;
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(interval);
	}
	return true;
}

// A fresh boot folder, the BE_BOOT of this process and the programs it starts (with the
// headless display), removed with everything in it at the end; their XDG_RUNTIME_DIR is a
// folder in it. The folder of a benchmark that was ended before its end is removed by the
// next one, once nothing it started runs there.
class BootFolder
{
public:
	explicit BootFolder(const char* name);
	~BootFolder();
	BootFolder(const BootFolder&) = delete;
	BootFolder& operator=(const BootFolder&) = delete;

	const std::string& Path() const { return fPath; }
	// Makes this the BE_BOOT of the programs started next, where benchmarks hold several.
	void Enter() const;

private:
	std::string RuntimeParent() const;

	std::string fPath;
	int fOwner = -1;
};

} // namespace bench

#endif // _BENCH_SUPPORT_H
