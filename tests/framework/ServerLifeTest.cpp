// The server's start and end under what a session throws at it: signals at any moment,
// settings files that are not plain files.
#include <Message.h>

#include <ClientSettings.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "ServerFixture.h"

namespace {

// Sends SIGTERM and SIGINT in turn, a millisecond apart, until the process ends; its wait
// status, or -1 when it did not end.
int
SignalUntilEnded(int pid)
{
	int status = -1;
	int signals[] = {SIGTERM, SIGINT};
	int sent = 0;
	bool ended = test::WaitFor(
		[&] {
			if (waitpid(pid, &status, WNOHANG) == pid)
				return true;
			kill(pid, signals[sent++ % 2]);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			return false;
		},
		std::chrono::seconds(30));
	return ended ? status : -1;
}

bool
EndedCleanly(int status)
{
	return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string
SettingsFolder()
{
	return test::BootFolder() + "/home/config/settings/parlora";
}

} // namespace

class ServerLifeTest : public ServerFixture
{
};

// However many stop signals come while the server starts, it ends as asked to: status 0.
TEST_F(ServerLifeTest, SignalsDuringTheStartEndItCleanly)
{
	for (int round = 0; round < 5; round++) {
		SCOPED_TRACE(round);
		fServer = test::Spawn({"parlora-server"}, fFolder + "/server.err");
		ASSERT_TRUE(test::WaitFor([&] { return test::SignalIn(fServer, "SigCgt:", SIGTERM); }));
		int status = SignalUntilEnded(fServer);
		fServer = -1;
		EXPECT_TRUE(EndedCleanly(status)) << "wait status " << status;
	}
}

// Signals that keep coming while the server quits and its application goes away change
// nothing: status 0 every time.
TEST_F(ServerLifeTest, SignalsDuringTheShutdownEndItCleanly)
{
	for (int round = 0; round < 10; round++) {
		SCOPED_TRACE(round);
		StartServer();
		int status = SignalUntilEnded(fServer);
		fServer = -1;
		EXPECT_TRUE(EndedCleanly(status)) << "wait status " << status;
	}
	EXPECT_EQ(ServerErrors(), std::vector<std::string>());
}

// The backlog is still handed on whole while signals keep coming.
TEST_F(ServerLifeTest, SignalsDuringTheDrainLoseNothing)
{
	const int kCount = 2000;
	StartServer();
	int stopped = StartListener("stopped", {"--expect", std::to_string(kCount)});
	kill(stopped, SIGSTOP);
	ASSERT_NO_FATAL_FAILURE(PostNumberedStream(kCount, 1024));

	int server = fServer;
	fServer = -1;
	std::thread signals([&] {
		int status = SignalUntilEnded(server);
		EXPECT_TRUE(EndedCleanly(status)) << "wait status " << status;
	});
	// The listener goes on only once the server is being told to stop.
	EXPECT_TRUE(WaitUntilStopping()) << "the server took no notice of the signals";
	kill(stopped, SIGCONT);
	signals.join();
	ASSERT_TRUE(WaitForLines("stopped", 2));
	EXPECT_EQ(Lines("stopped").at(1), "received " + std::to_string(kCount) + " in order");
}

// A FIFO, a folder or a link where a settings file or the kept listeners should be is
// refused at once, said in one line and taken as no file: the server starts, serves, and
// a client's save puts a plain file in its place.
TEST_F(ServerLifeTest, SettingsThatAreNotPlainFilesAreTakenAsAbsent)
{
	std::string folder = SettingsFolder();
	std::filesystem::create_directories(folder);
	test::WriteFile(fFolder + "/elsewhere", "");
	ASSERT_EQ(mkfifo((folder + "/fifo.settings").c_str(), 0600), 0);
	ASSERT_EQ(mkfifo((folder + "/fifo.template").c_str(), 0600), 0);
	ASSERT_EQ(mkfifo((folder + "/fifo.settings.tmp").c_str(), 0600), 0);
	ASSERT_EQ(mkdir((folder + "/folder.settings").c_str(), 0700), 0);
	ASSERT_EQ(symlink((fFolder + "/elsewhere").c_str(), (folder + "/link.settings").c_str()), 0);
	ASSERT_EQ(mkfifo((folder + "/server.listeners").c_str(), 0600), 0);

	StartServer();
	StartListener("a");
	test::RunResult result = Post({"raw", "--what", "IMme", "--int32", "seq=1"});
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(WaitForLines("a", 2));

	result = Settings({"get", "fifo"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("unknown client fifo"), std::string::npos) << result.err;
	result = Settings({"set", "fifo", "auto_start", "true"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("unknown client fifo"), std::string::npos) << result.err;
	auto said = [&](const std::string& name) {
		std::vector<std::string> lines = ServerErrors();
		return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
			return line.rfind("parlora-server: ", 0) == 0 &&
				   line.find("/" + name + ": not read, taken as absent: it is not a plain file") !=
					   std::string::npos;
		});
	};
	// Each read of one of them is said, and nothing else is.
	for (const char* name :
		 {"fifo.settings", "fifo.template", "folder.settings", "link.settings", "server.listeners"})
		EXPECT_GE(said(name), 1) << name;
	EXPECT_EQ(said("fifo.settings") + said("fifo.template") + said("folder.settings") +
				  said("link.settings") + said("server.listeners"),
			  (long)ServerErrors().size());

	BMessage settings;
	settings.AddString("app_sig", "application/x-vnd.example");
	ASSERT_EQ(im_save_client_settings("fifo", &settings), B_OK);
	BMessage stored;
	ASSERT_EQ(im_load_client_settings("fifo", &stored), B_OK);
	EXPECT_STREQ(stored.GetString("app_sig", ""), "application/x-vnd.example");
	struct stat info;
	ASSERT_EQ(lstat((folder + "/fifo.settings").c_str(), &info), 0);
	EXPECT_TRUE(S_ISREG(info.st_mode));

	int status = SignalUntilEnded(fServer);
	fServer = -1;
	EXPECT_TRUE(EndedCleanly(status)) << "wait status " << status;
}
