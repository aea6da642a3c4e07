// The journal of a client that listens by name: what it holds while the client is gone,
// how it shrinks, a damaged tail, and its end when the client stops listening.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "ServerFixture.h"

namespace {

std::string
JournalPath(const char* client)
{
	return test::BootFolder() + "/home/config/settings/parlora/" + client + ".journal";
}

uintmax_t
FileSize(const std::string& path)
{
	std::error_code error;
	uintmax_t size = std::filesystem::file_size(path, error);
	return error ? 0 : size;
}

} // namespace

class JournalTest : public ServerFixture
{
protected:
	void SetUp() override { StartServer(); }

	void Kill(int pid)
	{
		kill(pid, SIGKILL);
		waitpid(pid, NULL, 0);
		std::erase(fProcesses, pid);
	}

	void PostSeq(int seq)
	{
		test::RunResult result =
			Post({"raw", "--what", "IMme", "--int32", "seq=" + std::to_string(seq)});
		ASSERT_EQ(result.status, 0) << result.err;
	}
};

// What comes while the client is dead waits for its next process, which gets it first; once
// the client stops listening, the journal goes.
TEST_F(JournalTest, HoldsWhatComesWhileTheClientIsGone)
{
	int first = StartListener("first", {"--client", "logger"});
	PostSeq(1);
	ASSERT_TRUE(WaitForLines("first", 2));
	// Told it was handled: nothing is left to keep.
	ASSERT_TRUE(test::WaitFor([] { return FileSize(JournalPath("logger")) == 0; }));
	Kill(first);

	PostSeq(2);
	PostSeq(3);
	EXPECT_GT(FileSize(JournalPath("logger")), 0u);
	StartListener("second", {"--client", "logger"});
	ASSERT_TRUE(WaitForLines("second", 3));
	EXPECT_EQ(Lines("second"), (std::vector<std::string>{"listening", "IMme seq=2", "IMme seq=3"}));
	PostSeq(4);
	ASSERT_TRUE(WaitForLines("second", 4));
	EXPECT_EQ(Lines("second").back(), "IMme seq=4");

	Control("second", "stop");
	EXPECT_FALSE(std::filesystem::exists(JournalPath("logger")));
	EXPECT_EQ(ServerErrors(), std::vector<std::string>());
}

// A second process of a client that listens already is refused while the first runs.
TEST_F(JournalTest, OneProcessPerClientName)
{
	StartListener("first", {"--client", "logger"});
	int second = test::Spawn({"parlora-test-listener", "--name", "second", "--out",
							  OutPath("second"), "--client", "logger"});
	fProcesses.push_back(second);
	ASSERT_TRUE(WaitForLines("second", 1));
	EXPECT_EQ(Lines("second").at(0).rfind("cannot listen: ", 0), 0u) << Lines("second").at(0);
	PostSeq(1);
	ASSERT_TRUE(WaitForLines("first", 2));
	EXPECT_EQ(Lines("first").back(), "IMme seq=1");
}

// The journal is emptied as the client tells what it has handled, however much came.
TEST_F(JournalTest, ShrinksAsEventsAreHandled)
{
	const int kCount = 5000;
	StartListener("a", {"--client", "logger", "--expect", std::to_string(kCount)});
	ASSERT_NO_FATAL_FAILURE(PostNumberedStream(kCount, 2048));
	ASSERT_TRUE(WaitForLines("a", 2));
	EXPECT_EQ(Lines("a").at(1), "received " + std::to_string(kCount) + " in order");
	EXPECT_TRUE(test::WaitFor([] { return FileSize(JournalPath("logger")) == 0; }))
		<< FileSize(JournalPath("logger")) << " bytes left";
}

// A journal torn by a kill is read up to its last whole record; the rest is set aside
// beside it, said in one line, and never handed on as events.
TEST_F(JournalTest, DamagedTailIsSetAside)
{
	int stopped = StartListener("stopped", {"--client", "logger"});
	kill(stopped, SIGSTOP);
	for (int seq = 1; seq <= 3; seq++)
		PostSeq(seq);
	kill(fServer, SIGKILL);
	waitpid(fServer, NULL, 0);
	fServer = -1;
	Kill(stopped);
	std::string tail(100, '\x7f');
	test::WriteFile(JournalPath("logger"), test::ReadFile(JournalPath("logger")) + tail);

	StartServer();
	StartListener("again", {"--client", "logger"});
	ASSERT_TRUE(WaitForLines("again", 4));
	EXPECT_EQ(Lines("again"),
			  (std::vector<std::string>{"listening", "IMme seq=1", "IMme seq=2", "IMme seq=3"}));
	std::string aside = JournalPath("logger") + ".damaged-1";
	EXPECT_EQ(test::ReadFile(aside), tail);
	// The server names its files by their /boot paths.
	std::string named = "/boot/home/config/settings/parlora/logger.journal";
	EXPECT_EQ(ServerErrors(), (std::vector<std::string>{
								  "parlora-server: " + named +
								  ": its last 100 bytes are not whole records: set aside as " +
								  named + ".damaged-1"}));
}

// While no process of the client runs, its journal keeps at most its bound: each event
// beyond it is said in one line, the posters are not held back, and the next process gets
// every event that was kept, in order.
TEST_F(JournalTest, KeepsNoMoreThanItsBoundForAClientThatIsGone)
{
	Kill(StartListener("gone", {"--client", "logger"}));
	const int kCount = 2400; // of 30 KB: more than the bound
	ASSERT_NO_FATAL_FAILURE(PostNumberedStream(kCount, 30 * 1024));
	std::vector<std::string> errors = ServerErrors();
	ASSERT_GT(errors.size(), 0u) << "every event was kept";
	for (const std::string& line : errors) {
		EXPECT_EQ(line, "parlora-server: logger: event 'IMme' not kept: it does not listen now "
						"and its journal holds the most it may");
	}
	size_t kept = kCount - errors.size();
	EXPECT_LE(FileSize(JournalPath("logger")), 70u * 1024 * 1024);

	StartListener("back", {"--client", "logger", "--expect", std::to_string(kept)});
	ASSERT_TRUE(WaitForLines("back", 2));
	EXPECT_EQ(Lines("back").at(1), "received " + std::to_string(kept) + " in order");
}
