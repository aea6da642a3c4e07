// What an application leaves in the runtime folder, with real processes: one ended by a stop
// signal ends as on a quit request and leaves nothing; what a killed one left is removed by
// the next application that starts, and only what belongs to processes that are gone.
#include <gtest/gtest.h>

#include <Messenger.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/BootVolume.h"
#include "TestSupport.h"

namespace {

class LeftOversTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fLog = test::MakeTempFolder("left-overs") + "/log";
		setenv("BE_TEST_PEER_LOG", fLog.c_str(), 1);
		fRuntime = BPrivate::RuntimeFolder();
		ASSERT_FALSE(fRuntime.empty());
	}

	void TearDown() override
	{
		for (int pid : fPeers)
			test::Stop(pid);
		unsetenv("BE_TEST_PEER_LOG");
	}

	// A peer application that is running: it has seen B_READY_TO_RUN.
	int StartPeer()
	{
		int pid = test::Spawn({test::BinPath("be-test-peer")});
		fPeers.push_back(pid);
		std::string ready = std::to_string(pid) + " _RTR";
		EXPECT_TRUE(test::WaitFor([&] {
			return test::ReadFile(fLog).find(ready) != std::string::npos;
		})) << "the peer never ran: "
			<< test::DescribeProcess(pid);
		return pid;
	}

	// How the process ended, once it did (-1 when it is still running at the deadline).
	int WaitForEnd(int pid)
	{
		int status = -1;
		bool ended = test::WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
		if (ended)
			std::erase(fPeers, pid);
		return ended ? status : -1;
	}

	// The files of process `pid` in the runtime folder.
	std::vector<std::string> FilesOf(int pid)
	{
		std::string id = std::to_string(pid);
		std::vector<std::string> found;
		for (const std::string& name : {id + ".sock", id + ".inspect", "apps/" + id}) {
			if (std::filesystem::exists(std::filesystem::symlink_status(fRuntime + "/" + name)))
				found.push_back(name);
		}
		return found;
	}

	std::string fLog;
	std::string fRuntime;
	std::vector<int> fPeers;
};

TEST_F(LeftOversTest, StopSignalEndsAnApplicationAsAQuitRequest)
{
	for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
		SCOPED_TRACE(strsignal(signal));
		int pid = StartPeer();
		ASSERT_FALSE(FilesOf(pid).empty()) << "the peer is not registered";
		kill(pid, signal);
		int status = WaitForEnd(pid);
		ASSERT_TRUE(WIFEXITED(status)) << test::DescribeProcess(pid);
		EXPECT_EQ(WEXITSTATUS(status), 0);
		EXPECT_EQ(FilesOf(pid), std::vector<std::string>());
	}
}

// An application that cannot quit (its looper is stuck) is still ended by the same signal
// sent again, as it would have been at once without the quit request.
TEST_F(LeftOversTest, StopSignalAgainEndsAnApplicationThatDoesNotQuit)
{
	for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
		SCOPED_TRACE(strsignal(signal));
		int pid = StartPeer();
		BMessenger peer("application/x-vnd.test-peer", pid);
		ASSERT_TRUE(peer.IsValid());
		ASSERT_EQ(peer.SendMessage('HANG'), B_OK);
		std::string hangs = std::to_string(pid) + " HANG";
		ASSERT_TRUE(test::WaitFor([&] {
			return test::ReadFile(fLog).find(hangs) != std::string::npos;
		})) << "the peer never took 'HANG': "
			<< test::DescribeProcess(pid);
		kill(pid, signal);
		// The first signal only asks; once it has been taken, the second ends the process.
		ASSERT_TRUE(test::WaitFor([&] { return !test::SignalIn(pid, "SigCgt:", signal); }))
			<< test::DescribeProcess(pid);
		kill(pid, signal);
		int status = WaitForEnd(pid);
		ASSERT_TRUE(WIFSIGNALED(status)) << test::DescribeProcess(pid);
		EXPECT_EQ(WTERMSIG(status), signal);
	}
}

// A signal the program was started to ignore (as nohup starts one) stays ignored; the
// others are taken.
TEST_F(LeftOversTest, IgnoredStopSignalStaysIgnored)
{
	signal(SIGHUP, SIG_IGN);
	int pid = StartPeer();
	signal(SIGHUP, SIG_DFL);
	EXPECT_TRUE(test::SignalIn(pid, "SigIgn:", SIGHUP));
	EXPECT_FALSE(test::SignalIn(pid, "SigCgt:", SIGHUP));
	EXPECT_TRUE(test::SignalIn(pid, "SigCgt:", SIGTERM));
	kill(pid, SIGHUP);
	kill(pid, SIGTERM);
	int status = WaitForEnd(pid);
	ASSERT_TRUE(WIFEXITED(status)) << test::DescribeProcess(pid);
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LeftOversTest, NextApplicationRemovesWhatAKilledOneLeft)
{
	int killed = StartPeer();
	kill(killed, SIGKILL);
	ASSERT_TRUE(WIFSIGNALED(WaitForEnd(killed)));
	std::vector<std::string> left = FilesOf(killed);
	ASSERT_NE(std::find(left.begin(), left.end(), std::to_string(killed) + ".sock"), left.end());

	struct Case
	{
		const char* label;
		int pid;
		const char* suffix;
		bool madeLongBeforeItsStart; // the id was given again since
		bool removed;
	};
	std::vector<Case> cases = {
		{"a killed application's inspection port", killed, ".inspect", false, true},
		{"a running process's file", getppid(), ".inspect", false, false},
		{"a file of an earlier process with a running one's id", getppid(), ".inspect.new", true,
		 true},
	};
	for (const Case& item : cases) {
		std::string path = fRuntime + "/" + std::to_string(item.pid) + item.suffix;
		test::WriteFile(path, "0\n");
		if (item.madeLongBeforeItsStart) {
			timespec old[2] = {{1000000, 0}, {1000000, 0}};
			ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
		}
	}

	int next = StartPeer();
	EXPECT_EQ(FilesOf(killed), std::vector<std::string>()) << "the killed peer's files stay";
	for (const Case& item : cases) {
		SCOPED_TRACE(item.label);
		std::string path = fRuntime + "/" + std::to_string(item.pid) + item.suffix;
		EXPECT_EQ(!std::filesystem::exists(path), item.removed);
		std::filesystem::remove(path);
	}
	EXPECT_FALSE(FilesOf(next).empty()) << "the new peer removed its own files";
}

// Without XDG_RUNTIME_DIR the runtime folders are in /tmp, one for each boot folder: one whose
// boot folder is gone and in which nothing ran for a while is removed by the next start.
TEST_F(LeftOversTest, NextApplicationRemovesRuntimeFoldersOfBootFoldersThatAreGone)
{
	struct Case
	{
		const char* label;
		bool bootGone;
		bool old;
		bool removed;
	};
	const Case cases[] = {
		{"boot folder gone, untouched for an hour", true, true, true},
		{"boot folder there", false, true, false},
		{"boot folder gone, changed just now", true, false, false},
	};
	std::string area = test::MakeTempFolder("shared-runtime");
	std::vector<std::string> folders;
	for (const Case& item : cases) {
		std::string boot = area + "/boot-" + std::to_string(folders.size());
		if (!item.bootGone)
			std::filesystem::create_directory(boot);
		std::string folder = BPrivate::SharedRuntimePrefix() + "test-" + std::to_string(getpid()) +
							 "-" + std::to_string(folders.size());
		ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
		folders.push_back(folder);
		std::filesystem::create_directory(folder + "/apps");
		std::filesystem::create_directory(folder + "/locks");
		test::WriteFile(folder + "/" + BPrivate::kRuntimeBootRecord, boot);
		if (item.old) {
			timespec hourAgo[2] = {{time(NULL) - 3600, 0}, {time(NULL) - 3600, 0}};
			for (const char* place : {"/apps", "/locks", ""})
				utimensat(AT_FDCWD, (folder + place).c_str(), hourAgo, 0);
		}
	}

	StartPeer();
	for (size_t i = 0; i < folders.size(); i++) {
		SCOPED_TRACE(cases[i].label);
		// Any application that starts meanwhile, of another test too, may be the one that
		// removes it, and may still be removing it when the peer is ready.
		if (cases[i].removed)
			EXPECT_TRUE(test::WaitFor([&] { return !std::filesystem::exists(folders[i]); }));
		else
			EXPECT_TRUE(std::filesystem::exists(folders[i]));
		std::error_code error;
		std::filesystem::remove_all(folders[i], error);
	}
}

} // namespace
