// scripts/session as a user runs it on a desktop (Xvfb here): it starts the server and its
// clients, and Ctrl-C in its terminal ends what it started and nothing else.
#include <gtest/gtest.h>

#include <Roster.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "XvfbServer.h"

namespace {

const char* kServer = "application/x-vnd.Parlora-server";
const char* kClients[] = {"application/x-vnd.Quendra.quillet",
						  "application/x-vnd.quendra.IM_Flarecast"};

class SessionTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// The script runs the tree's own build/bin.
		if (std::string(BE_BIN_DIR) != std::string(BE_SOURCE_DIR) + "/build/bin")
			GTEST_SKIP() << "the programs are not built in the tree's build/ folder";
		BE_START_XVFB_OR_SKIP(fXvfb);
		setenv("BE_BOOT", test::MakeTempFolder("boot").c_str(), 1);
		fOutput = test::MakeTempFolder("session") + "/output";
	}

	void TearDown() override
	{
		if (fSession > 0) {
			kill(-fSession, SIGKILL);
			waitpid(fSession, NULL, 0);
		}
		test::Stop(fServer);
	}

	// In a process group of its own with the default SIGINT, as a shell starts a job in a
	// terminal.
	void StartSession()
	{
		fSession = fork();
		if (fSession == 0) {
			setpgid(0, 0);
			signal(SIGINT, SIG_DFL);
			int output = open(fOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			dup2(output, 1);
			dup2(output, 2);
			std::string script = std::string(BE_SOURCE_DIR) + "/scripts/session";
			execl(script.c_str(), script.c_str(), "--no-build", (char*)NULL);
			_exit(127);
		}
		setpgid(fSession, fSession);
	}

	// Ctrl-C: SIGINT to the whole foreground group; the script's exit status.
	int PressCtrlC()
	{
		kill(-fSession, SIGINT);
		int status = -1;
		bool ended = test::WaitFor([&] { return waitpid(fSession, &status, WNOHANG) == fSession; });
		fSession = -1;
		return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	test::XvfbServer fXvfb;
	std::string fOutput;
	int fSession = -1;
	int fServer = -1;
};

bool
IsRunning(const char* signature)
{
	return be_roster->IsRunning(signature);
}

} // namespace

TEST_F(SessionTest, CtrlCEndsWhatTheSessionStarted)
{
	StartSession();
	for (const char* signature : {kServer, kClients[0], kClients[1]})
		ASSERT_TRUE(test::WaitFor([&] { return IsRunning(signature); }))
			<< signature << " did not start\n"
			<< test::ReadFile(fOutput);

	EXPECT_EQ(PressCtrlC(), 130) << test::ReadFile(fOutput);
	for (const char* signature : {kServer, kClients[0], kClients[1]})
		EXPECT_TRUE(test::WaitFor([&] { return !IsRunning(signature); })) << signature;
}

// A server that ran before the session (the one the desktop started at login) keeps running.
TEST_F(SessionTest, LeavesAServerThatRanBefore)
{
	fServer = test::Spawn({"parlora-server"});
	ASSERT_TRUE(test::WaitFor([] { return IsRunning(kServer); }));
	StartSession();
	for (const char* signature : kClients)
		ASSERT_TRUE(test::WaitFor([&] { return IsRunning(signature); }))
			<< signature << " did not start\n"
			<< test::ReadFile(fOutput);

	EXPECT_EQ(PressCtrlC(), 130) << test::ReadFile(fOutput);
	for (const char* signature : kClients)
		EXPECT_TRUE(test::WaitFor([&] { return !IsRunning(signature); })) << signature;
	EXPECT_TRUE(IsRunning(kServer));
	EXPECT_EQ(waitpid(fServer, NULL, WNOHANG), 0) << "the server that ran before ended";
}
