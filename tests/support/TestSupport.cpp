#include "TestSupport.h"

#include <ctype.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef BE_BIN_DIR
#define BE_BIN_DIR "."
#endif
#ifndef BE_TEST_DATA_DIR
#define BE_TEST_DATA_DIR "."
#endif

namespace test {

bool
WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
	auto deadline = std::chrono::steady_clock::now() + timeout;
	while (true) {
		if (condition())
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
}

std::string
BinPath(const char* program)
{
	return std::string(BE_BIN_DIR) + "/" + program;
}

std::string
DataPath(const std::string& name)
{
	std::string path = std::string(BE_TEST_DATA_DIR) + "/" + name;
	if (access(path.c_str(), R_OK) != 0)
		throw std::runtime_error("missing test data file " + path);
	return path;
}

std::string
ReadDataFile(const std::string& name)
{
	return ReadFile(DataPath(name));
}

std::string
CaseName(const std::string& label)
{
	std::string name = label;
	for (char& c : name) {
		if (!isalnum((unsigned char)c))
			c = '_';
	}
	return name;
}

// In a child about to run a program: should the tests be killed, the program goes with them
// instead of holding the runner's output pipe open. (Programs started as applications leave
// the pipe on their own; the runner's clean-up ends them.)
static void
EndWithTheTests()
{
	prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// In a child about to run a program that the test drives, and may stop: a process group of
// its own, as a shell starts a job, tied to the session through the test as long as the test
// runs. In the test's own group, a stopped program is hung up (SIGHUP) by the kernel the
// moment that group is orphaned, as when the shell that started the run ends.
static void
InAGroupOfItsOwn()
{
	setpgid(0, 0);
}

static std::vector<char*>
MakeArgv(const std::vector<std::string>& argv, std::string& program)
{
	program = argv.at(0);
	if (program.find('/') == std::string::npos)
		program = BinPath(program.c_str());
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(NULL);
	return args;
}

RunResult
Run(const std::vector<std::string>& argv, const std::string& input)
{
	int in[2], out[2], err[2];
	if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
		throw std::runtime_error("pipe failed");
	std::string program;
	std::vector<char*> args = MakeArgv(argv, program);
	pid_t pid = fork();
	if (pid == 0) {
		EndWithTheTests();
		dup2(in[0], 0);
		dup2(out[1], 1);
		dup2(err[1], 2);
		for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
			close(fd);
		execv(program.c_str(), args.data());
		_exit(127);
	}
	close(in[0]);
	close(out[1]);
	close(err[1]);
	fcntl(in[1], F_SETFL, O_NONBLOCK);
	RunResult result;
	size_t written = 0;
	if (input.empty()) {
		close(in[1]);
		in[1] = -1;
	}
	bool outOpen = true, errOpen = true;
	while (outOpen || errOpen) {
		pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
		int count = in[1] >= 0 ? 3 : 2;
		if (poll(fds, count, -1) < 0)
			continue;
		char buffer[65536];
		for (int i = 0; i < 2; i++) {
			if (!(fds[i].revents & (POLLIN | POLLHUP)))
				continue;
			ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
			if (n > 0)
				(i == 0 ? result.out : result.err).append(buffer, n);
			else
				(i == 0 ? outOpen : errOpen) = false;
		}
		if (count == 3 && (fds[2].revents & (POLLOUT | POLLERR))) {
			ssize_t n = write(in[1], input.data() + written, input.size() - written);
			if (n > 0)
				written += n;
			if (n < 0 || written == input.size()) {
				close(in[1]);
				in[1] = -1;
			}
		}
	}
	if (in[1] >= 0)
		close(in[1]);
	close(out[0]);
	close(err[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

int
Spawn(const std::vector<std::string>& argv, const std::string& errorPath)
{
	std::string program;
	std::vector<char*> args = MakeArgv(argv, program);
	pid_t pid = fork();
	if (pid == 0) {
		EndWithTheTests();
		InAGroupOfItsOwn();
		if (!errorPath.empty()) {
			int fd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
			if (fd < 0 || dup2(fd, 2) < 0)
				_exit(127);
		}
		execv(program.c_str(), args.data());
		_exit(127);
	}
	// Also here, so that it holds before the test signals the program.
	if (pid > 0)
		setpgid(pid, pid);
	return pid;
}

void
Stop(int pid)
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	// A program that takes the signal as a quit request must run to quit.
	kill(pid, SIGCONT);
	int status;
	bool ended =
		WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(10));
	if (!ended) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
	}
}

std::string
ReadFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::ostringstream content;
	content << file.rdbuf();
	return content.str();
}

std::vector<std::string>
Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	return lines;
}

long
StatusKilobytes(int pid, const char* field)
{
	for (const std::string& line : Lines(ReadFile("/proc/" + std::to_string(pid) + "/status"))) {
		if (line.rfind(field, 0) == 0)
			return atol(line.c_str() + strlen(field) + 1);
	}
	return -1;
}

bool
SignalIn(int pid, const char* field, int signal)
{
	for (const std::string& line : Lines(ReadFile("/proc/" + std::to_string(pid) + "/status"))) {
		if (line.rfind(field, 0) == 0)
			return (std::stoull(line.substr(strlen(field)), NULL, 16) >> (signal - 1) & 1) != 0;
	}
	return false;
}

std::string
DescribeProcess(int pid)
{
	siginfo_t info = {};
	if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
		if (info.si_code == CLD_EXITED)
			return "exited with " + std::to_string(info.si_status);
		return "killed by signal " + std::to_string(info.si_status) + " (" +
			   strsignal(info.si_status) + ")";
	}
	std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
	size_t end = stat.rfind(')');
	if (end == std::string::npos || end + 2 >= stat.size())
		return "gone";
	switch (stat[end + 2]) {
	case 'T':
	case 't':
		return "stopped";
	case 'Z':
		return "ended, not yet waited for";
	default:
		return "running";
	}
}

void
WriteFile(const std::string& path, const std::string& content)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file << content;
}

} // namespace test
