// Helpers shared by every test: the fresh boot folder, bounded waits, running programs.
#ifndef TEST_SUPPORT_H
#define TEST_SUPPORT_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test {

// The boot folder that TestMain made for this test binary (also in $BE_BOOT).
const std::string& BootFolder();

// Points $BE_BOOT and $XDG_RUNTIME_DIR into the test binary's temporary area. Under ctest the
// area lies in the run's own folder, which the runner removes after the last test whatever
// became of the tests (support/test-area).
void UseTempArea();

// Runs the tests in a child process. When it ends, however it ends (a crash, a kill), the
// guard ends what the tests left running and removes the area, then ends as the child did.
int RunGuarded(const std::function<int()>& run);

// A fresh empty folder below the test's temporary area.
std::string MakeTempFolder(const char* prefix = "tmp");

// Polls `condition` until it holds or `timeout` passes; true when it held. Never a bare sleep.
bool WaitFor(const std::function<bool()>& condition,
			 std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Path of a program in build/bin.
std::string BinPath(const char* program);

// Path of a file in tests/data ("flattened/native-tiny.msg"), and its content. A missing
// file throws, which fails the test with the file's path instead of letting it read nothing.
std::string DataPath(const std::string& name);
std::string ReadDataFile(const std::string& name);

// A case table's label as a test name: letters and digits kept, the rest "_".
std::string CaseName(const std::string& label);

struct RunResult
{
	int status = -1; // exit status, or -1 when the program did not exit normally
	std::string out;
	std::string err;
};

// Runs a program (argv[0] is looked up in build/bin when it has no slash) to its end.
RunResult Run(const std::vector<std::string>& argv, const std::string& input = "");

// Starts a program in the background, in a process group of its own; returns its pid. With
// `errorPath`, its standard error goes to that file.
int Spawn(const std::vector<std::string>& argv, const std::string& errorPath = "");

// Sends SIGTERM (then SIGKILL after a grace period) and reaps the child.
void Stop(int pid);

std::string ReadFile(const std::string& path);
// The lines of a text, without their line ends; a last line may lack one.
std::vector<std::string> Lines(const std::string& text);
void WriteFile(const std::string& path, const std::string& content);
// A line of /proc/PID/status ("VmRSS:", "VmHWM:" ...), in kB; -1 when there is none.
long StatusKilobytes(int pid, const char* field);
// Whether `signal` is in one of the signal sets of /proc/PID/status ("SigCgt:" the caught,
// "SigIgn:" the ignored ones).
bool SignalIn(int pid, const char* field, int signal);
// What became of a child, for a failure's message: "running", "stopped", "killed by signal
// 15 (Terminated)", "exited with 1" ... A child that ended is left for its waiter.
std::string DescribeProcess(int pid);

} // namespace test

#endif // TEST_SUPPORT_H
