// The server under faults of the processes around it: its own restart, listeners that are
// stopped or never read, posters that send what is not an IM event or register without end.
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "ServerFixture.h"
#include "ServerLink.h"
#include "ServerProtocol.h"
#include "storage/BootVolume.h"

class FaultTest : public ServerFixture
{
protected:
	void SetUp() override { StartServer(); }

	// Posts events seq=first..first+count-1 in one stream; the lines a listener writes.
	std::vector<std::string> PostNumbered(int first, int count)
	{
		std::string stream;
		std::vector<std::string> lines;
		for (int seq = first; seq < first + count; seq++) {
			stream += "{\"what\": \"IMme\", \"fields\": [{\"name\": \"seq\", \"type\": "
					  "\"LONG\", \"values\": [" +
					  std::to_string(seq) + "]}]}\n";
			lines.push_back("IMme seq=" + std::to_string(seq));
		}
		std::string path = fFolder + "/stream" + std::to_string(first) + ".jsonl";
		test::WriteFile(path, stream);
		test::RunResult result = Post({"--from", path});
		EXPECT_EQ(result.status, 0) << result.err;
		return lines;
	}

	bool ServerSaid(const std::string& text) const
	{
		std::vector<std::string> lines = ServerErrors();
		return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
			return line.find(text) != std::string::npos;
		});
	}

	// Registers handlers of `looper` as listeners, one after another, until the server
	// refuses one or `count` are in; how many it took, and the refusal with its reason.
	int RegisterListeners(BLooper* looper, int count, status_t* refusal, BString* why)
	{
		int accepted = 0;
		*refusal = B_OK;
		looper->Lock();
		while (accepted < count && *refusal == B_OK) {
			BHandler* handler = new BHandler("target");
			looper->AddHandler(handler);
			BMessage request(IM::kStartListening);
			request.AddMessenger(IM::kTargetField, BMessenger(handler, looper));
			*refusal = IM::SendRequest(&request, NULL, false, why);
			if (*refusal == B_OK)
				accepted++;
		}
		looper->Unlock();
		return accepted;
	}

	// The server answers a poster and the listener gets the event.
	void ExpectServing(const std::string& listener)
	{
		size_t before = Lines(listener).size();
		std::vector<std::string> posted = PostNumbered(1000, 1);
		ASSERT_TRUE(WaitForLines(listener, before + 1)) << "the server serves no more";
		EXPECT_EQ(Lines(listener).back(), posted.back());
	}
};

// Killed or stopped and started again, the server posts to every earlier listener from its
// first event on, without the listeners doing anything.
TEST_F(FaultTest, ListenersSurviveARestartOfTheServer)
{
	StartListener("app");
	StartListener("window", {"--window"});
	std::vector<std::string> expected = {"listening"};
	int next = 0;
	for (int signal : {SIGKILL, SIGTERM}) {
		SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
		kill(fServer, signal);
		waitpid(fServer, NULL, 0);
		fServer = -1;
		StartServer();
		for (const std::string& line : PostNumbered(next, 5))
			expected.push_back(line);
		next += 5;
		for (const char* name : {"app", "window"}) {
			ASSERT_TRUE(WaitForLines(name, expected.size())) << name;
			EXPECT_EQ(Lines(name), expected) << name;
		}
	}
}

// A server that knows nothing of the earlier listeners (its list lost): each of them finds
// that it is not listened to and registers again, without being restarted.
TEST_F(FaultTest, ListenersRegisterAgainWithAServerThatLostThem)
{
	StartListener("a");
	kill(fServer, SIGKILL);
	waitpid(fServer, NULL, 0);
	fServer = -1;
	ASSERT_TRUE(std::filesystem::remove(test::BootFolder() +
										"/home/config/settings/parlora/server.listeners"));
	StartServer();
	int seq = 0;
	ASSERT_TRUE(test::WaitFor([&] {
		PostNumbered(seq++, 1);
		return Lines("a").size() > 1;
	})) << "the listener never registered again";
	std::vector<std::string> posted = PostNumbered(seq, 1);
	ASSERT_TRUE(WaitForLines("a", 3));
	EXPECT_EQ(Lines("a").back(), posted.back());
}

// Listeners tell the server again every few seconds that they listen: a listener it knows
// is neither added twice nor costs a write of the kept list.
TEST_F(FaultTest, ListenersTellingTheServerAgainCostNothing)
{
	StartListener("a");
	std::string kept = test::BootFolder() + "/home/config/settings/parlora/server.listeners";
	auto identity = [&] {
		struct stat info = {};
		stat(kept.c_str(), &info);
		return std::make_pair(info.st_ino, info.st_mtim.tv_nsec + info.st_mtim.tv_sec * 1000000000);
	};
	auto before = identity();
	// Two of the listener's checks at least.
	std::this_thread::sleep_for(std::chrono::seconds(5));
	EXPECT_EQ(identity(), before) << "the kept list was written again";
	ExpectServing("a");
	EXPECT_EQ(Lines("a").size(), 2u) << "the event came twice";
	EXPECT_EQ(ServerErrors(), std::vector<std::string>());
}

// A listener stopped for longer than any of the server's timeouts is only slow: once it
// goes on it gets every event, and the other listener is never held up.
TEST_F(FaultTest, StoppedListenerIsWaitedForNotDropped)
{
	int stopped = StartListener("stopped");
	StartListener("brisk");
	kill(stopped, SIGSTOP);
	std::vector<std::string> expected = {"listening"};
	for (const std::string& line : PostNumbered(0, 50))
		expected.push_back(line);
	ASSERT_TRUE(WaitForLines("brisk", expected.size()));
	// The stop itself is the fault: it must outlast the server's send and query timeouts.
	std::this_thread::sleep_for(std::chrono::seconds(5));
	kill(stopped, SIGCONT);
	ASSERT_TRUE(WaitForLines("stopped", expected.size()))
		<< "the listener is " << test::DescribeProcess(stopped);
	EXPECT_EQ(Lines("stopped"), expected);
	EXPECT_EQ(ServerErrors(), std::vector<std::string>());
}

// Only IM events are passed on: a poster's other codes (a quit request among them) are
// refused with an error, in words, and said on the server's standard error.
TEST_F(FaultTest, CodesOtherThanIMEventsAreRefused)
{
	StartListener("a");
	for (const char* code : {"_QRQ", "ABCD", "0x00000001"}) {
		SCOPED_TRACE(code);
		test::RunResult result = Post({"raw", "--what", code, "--int32", "im_what=4"});
		EXPECT_EQ(result.status, 1);
		EXPECT_NE(result.err.find("is not an IM event"), std::string::npos) << result.err;
	}
	EXPECT_TRUE(ServerSaid("event 1 refused: the code _QRQ is not an IM event"));
	ExpectServing("a");
	EXPECT_EQ(Lines("a").size(), 2u);
}

// A client that asks and never takes its answers costs the server a bounded wait per
// answer; everyone else is still served.
TEST_F(FaultTest, AnswerAddressThatNeverReadsHoldsNobody)
{
	StartListener("a");
	// A looper that is never run: its queue of one fills at once, then the connection. Each
	// request is answered with an error, which is always sent.
	BLooper* deaf = new BLooper("deaf", B_NORMAL_PRIORITY, 1);
	BMessenger server;
	ASSERT_EQ(IM::GetServer(&server, false), B_OK);
	std::string nobody(200, 'n');
	for (int i = 0; i < 5000; i++) {
		BMessage load(IM::kLoadSettings);
		load.AddString(IM::kClientField, nobody.c_str());
		ASSERT_EQ(server.SendMessage(&load, BMessenger(deaf)), B_OK);
	}
	ASSERT_TRUE(test::WaitFor([&] {
		return ServerSaid("answer not sent, nor any more until it takes one: Operation timed out");
	})) << "the server kept waiting for the deaf client";
	EXPECT_EQ(ServerErrors().size(), 1u);
	ExpectServing("a");
	deaf->Lock();
	deaf->Quit();
}

// Each listener costs the server a thread: one process may register only so many.
TEST_F(FaultTest, RegistrationsPerProcessAreCapped)
{
	BLooper* looper = new BLooper("many");
	looper->Run();
	status_t refusal;
	BString why;
	int accepted = RegisterListeners(looper, 100, &refusal, &why);
	EXPECT_EQ(accepted, 64);
	EXPECT_EQ(refusal, B_NO_MORE_THREADS);
	EXPECT_NE(why.FindFirst("at most 64 listeners"), -1) << why.String();
	EXPECT_TRUE(ServerSaid("listener refused: one process may have at most 64 listeners"));

	// Another process is not affected.
	StartListener("other");
	ExpectServing("other");
	looper->Lock();
	looper->Quit();
}

// A listener whose thread cannot be made is refused, and the server goes on. Root ignores
// the limit on processes, so the server is given too little address space for more stacks.
TEST_F(FaultTest, ListenerWithoutAThreadIsRefused)
{
	rlimit unlimited;
	ASSERT_EQ(prlimit(fServer, RLIMIT_AS, NULL, &unlimited), 0);
	rlimit tight = unlimited;
	tight.rlim_cur = (rlim_t)test::StatusKilobytes(fServer, "VmSize:") * 1024 + 64 * 1024 * 1024;
	ASSERT_EQ(prlimit(fServer, RLIMIT_AS, &tight, NULL), 0);

	BLooper* looper = new BLooper("many");
	looper->Run();
	status_t refusal;
	BString why;
	int accepted = RegisterListeners(looper, 64, &refusal, &why);
	ASSERT_EQ(prlimit(fServer, RLIMIT_AS, &unlimited, NULL), 0);
	RecordProperty("accepted", accepted);
	EXPECT_LT(accepted, 64) << "every thread could be made";
	EXPECT_EQ(refusal, B_NO_MORE_THREADS);
	EXPECT_NE(why.FindFirst("cannot start its delivery"), -1) << why.String();
	EXPECT_TRUE(ServerSaid("listener refused: cannot start its delivery: "));

	StartListener("other");
	ExpectServing("other");
	looper->Lock();
	looper->Quit();
}

// Behind a listener that takes nothing, the server holds a bounded backlog and then holds
// back the poster; the other listener is served meanwhile, and once the first goes on,
// everything reaches both.
TEST_F(FaultTest, BacklogBehindAStoppedListenerIsBounded)
{
	const int kCount = 4000; // of 30 KB: 120 MB, far beyond the bound of 64 MB
	int stopped = StartListener("stopped", {"--expect", std::to_string(kCount)});
	StartListener("brisk", {"--window", "--expect", std::to_string(kCount)});
	kill(stopped, SIGSTOP);
	std::string path = fFolder + "/big.jsonl";
	test::WriteFile(path, NumberedStream(kCount, 30 * 1024));
	int poster = test::Spawn({"parlora-post", "--from", path});

	ASSERT_TRUE(test::WaitFor([&] { return test::StatusKilobytes(fServer, "VmRSS:") > 60 * 1024; },
							  std::chrono::seconds(60)))
		<< "the backlog never filled; the stopped listener is " << test::DescribeProcess(stopped)
		<< ", the poster " << test::DescribeProcess(poster);
	// The fault itself: the listener stays stopped a while with its backlog full.
	std::this_thread::sleep_for(std::chrono::seconds(2));
	int status;
	EXPECT_EQ(waitpid(poster, &status, WNOHANG), 0) << "the poster was not held back";
	kill(stopped, SIGCONT);
	ASSERT_TRUE(test::WaitFor([&] { return waitpid(poster, &status, WNOHANG) == poster; },
							  std::chrono::seconds(60)));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	for (const char* name : {"stopped", "brisk"}) {
		ASSERT_TRUE(WaitForLines(name, 2, std::chrono::seconds(60)))
			<< name << "; the stopped listener is " << test::DescribeProcess(stopped);
		EXPECT_EQ(Lines(name).at(1), "received " + std::to_string(kCount) + " in order") << name;
	}
	long peak = test::StatusKilobytes(fServer, "VmHWM:");
	EXPECT_LT(peak, 120 * 1024) << "the server's memory grew with the backlog";
	RecordProperty("server_peak_kb", (int)peak);
}

// A poster held back for longer than any of the client library's timeouts is told of its
// success once the listener goes on: its events were taken, and all of them arrive.
TEST_F(FaultTest, PosterHeldBackForLongEndsWithSuccess)
{
	const int kCount = 3000; // of 30 KB: 90 MB, beyond the bound
	int stopped = StartListener("stopped", {"--expect", std::to_string(kCount)});
	kill(stopped, SIGSTOP);
	std::string path = fFolder + "/long.jsonl";
	test::WriteFile(path, NumberedStream(kCount, 30 * 1024));
	std::string errors = fFolder + "/poster.err";
	int poster = test::Spawn({"parlora-post", "--from", path}, errors);
	ASSERT_TRUE(test::WaitFor([&] { return test::StatusKilobytes(fServer, "VmRSS:") > 60 * 1024; },
							  std::chrono::seconds(60)))
		<< "the backlog never filled; the listener is " << test::DescribeProcess(stopped)
		<< ", its output " << test::ReadFile(OutPath("stopped")) << "; the poster is "
		<< test::DescribeProcess(poster) << ": " << test::ReadFile(errors)
		<< "; the server said: " << test::ReadFile(fFolder + "/server.err");
	// Longer than the minute the library waits for any other answer.
	std::this_thread::sleep_for(std::chrono::seconds(65));
	int status;
	EXPECT_EQ(waitpid(poster, &status, WNOHANG), 0) << test::ReadFile(errors);
	kill(stopped, SIGCONT);
	ASSERT_TRUE(test::WaitFor([&] { return waitpid(poster, &status, WNOHANG) == poster; },
							  std::chrono::seconds(60)));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::ReadFile(errors);
	ASSERT_TRUE(WaitForLines("stopped", 2, std::chrono::seconds(60)))
		<< "the listener is " << test::DescribeProcess(stopped);
	EXPECT_EQ(Lines("stopped").at(1), "received " + std::to_string(kCount) + " in order");
}

// Events sent to the server directly, by a poster that does not wait for an answer, cannot
// hold it back: beyond the bound they are refused, each said in one line, and those taken
// before all arrive in order.
TEST_F(FaultTest, EventsOfAPosterThatDoesNotWaitAreRefusedBeyondTheBound)
{
	int stopped = StartListener("stopped");
	kill(stopped, SIGSTOP);
	BLooper* poster = new BLooper("poster");
	poster->Run();
	BMessenger server;
	ASSERT_EQ(IM::GetServer(&server, false), B_OK);
	const int kCount = 150; // of 1 MB
	std::string filler(1024 * 1024, 'f');
	for (int seq = 0; seq < kCount; seq++) {
		BMessage event('IMme');
		event.AddInt32("seq", seq);
		event.AddData("filler", B_RAW_TYPE, filler.data(), (ssize_t)filler.size());
		// The last ones from a sender that gives no address to answer to.
		BMessenger replyTo = seq < kCount - 5 ? BMessenger(poster) : BMessenger();
		ASSERT_EQ(server.SendMessage(&event, replyTo), B_OK);
	}
	// Answered once the server has handled everything sent before.
	BMessage load(IM::kLoadSettings);
	load.AddString(IM::kClientField, "nobody");
	IM::SendRequest(&load, NULL, false);
	std::vector<std::string> errors = ServerErrors();
	std::string refusal = "event refused: team " + std::to_string(stopped) + " is behind";
	size_t refused = std::count_if(errors.begin(), errors.end(), [&](const std::string& line) {
		return line.find(refusal) != std::string::npos;
	});
	EXPECT_GT(refused, 0u) << "every event was queued";
	kill(stopped, SIGCONT);
	// What was taken and what was refused add up to what was sent.
	EXPECT_TRUE(WaitForLines("stopped", 1 + kCount - refused))
		<< "the listener is " << test::DescribeProcess(stopped);
	std::vector<std::string> lines = Lines("stopped");
	ASSERT_EQ(lines.size(), 1 + kCount - refused);
	for (size_t i = 1; i < lines.size(); i++)
		EXPECT_EQ(lines[i].rfind("IMme seq=" + std::to_string(i - 1) + " ", 0), 0u) << lines[i];
	EXPECT_LT(test::StatusKilobytes(fServer, "VmHWM:"), 120 * 1024)
		<< "the server's memory grew with the backlog";
	EXPECT_EQ(ServerErrors().size(), refused) << "more said than the refusals";
	EXPECT_TRUE(ServerSaid("parlora-server: a poster that gave no address: event refused"));
	poster->Lock();
	poster->Quit();
}

// A server asked to stop (SIGTERM, as a session ends) first hands its backlog to the
// listeners, for a bounded time.
TEST_F(FaultTest, StoppingServerHandsItsBacklogOn)
{
	const int kCount = 2000;
	int stopped = StartListener("stopped", {"--expect", std::to_string(kCount)});
	kill(stopped, SIGSTOP);
	ASSERT_NO_FATAL_FAILURE(PostNumberedStream(kCount, 1024));

	kill(fServer, SIGTERM);
	// The listener goes on only once the server is stopping.
	ASSERT_TRUE(WaitUntilStopping()) << "the server took no notice of SIGTERM";
	kill(stopped, SIGCONT);
	ASSERT_TRUE(WaitForLines("stopped", 2))
		<< "the listener is " << test::DescribeProcess(stopped) << "; the server said "
		<< testing::PrintToString(ServerErrors());
	EXPECT_EQ(Lines("stopped").at(1), "received " + std::to_string(kCount) + " in order");
	int status;
	ASSERT_TRUE(test::WaitFor([&] { return waitpid(fServer, &status, WNOHANG) == fServer; },
							  std::chrono::seconds(10)))
		<< "the server did not end";
	fServer = -1;
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A listener that stays stopped does not keep a stopping server: it ends within its bound
// and says, one line each, which events it could not hand on. Those lines and what the
// listener still gets once it goes on add up to every event posted.
TEST_F(FaultTest, StoppingServerSaysEachEventItCouldNotHandOn)
{
	const int kCount = 2000;
	int stopped = StartListener("stopped");
	kill(stopped, SIGSTOP);
	ASSERT_NO_FATAL_FAILURE(PostNumberedStream(kCount, 1024));

	kill(fServer, SIGTERM);
	int status;
	ASSERT_TRUE(test::WaitFor([&] { return waitpid(fServer, &status, WNOHANG) == fServer; },
							  std::chrono::seconds(20)))
		<< "a stopped listener kept the server";
	fServer = -1;
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	std::vector<std::string> errors = ServerErrors();
	std::string said = "parlora-server: team " + std::to_string(stopped) +
					   ": event 'IMme' not delivered: " + strerror(B_TIMED_OUT);
	for (const std::string& line : errors)
		EXPECT_EQ(line, said);
	EXPECT_GT(errors.size(), 0u) << "the whole backlog fitted in the listener's queue";

	kill(stopped, SIGCONT);
	EXPECT_TRUE(test::WaitFor([&] { return Lines("stopped").size() - 1 + errors.size() >= kCount; },
							  std::chrono::seconds(30)));
	EXPECT_EQ(Lines("stopped").size() - 1 + errors.size(), (size_t)kCount);
}

// An event larger than any message between processes may be is refused by the poster's own
// side, in words, and the server goes on as before.
TEST_F(FaultTest, OversizeEventIsRefusedAtTheSender)
{
	StartListener("a");
	std::string path = fFolder + "/huge.jsonl";
	test::WriteFile(path, NumberedStream(1, 70 * 1024 * 1024));
	test::RunResult result = Post({"--from", path});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("parlora-post: event 1: "), std::string::npos) << result.err;
	EXPECT_NE(result.err.find("bytes are too many to send to the IM server at once"),
			  std::string::npos)
		<< result.err;
	ExpectServing("a");
	EXPECT_EQ(Lines("a").size(), 2u);
}

namespace {

// Clock ticks of CPU time that a process has used.
long
CpuTicks(int pid)
{
	std::string stat = test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
	std::istringstream fields(stat.substr(stat.rfind(')') + 2));
	std::string field;
	long ticks = 0;
	for (int i = 3; fields >> field && i <= 15; i++) {
		if (i >= 14)
			ticks += atol(field.c_str());
	}
	return ticks;
}

// `count` connections to the process's socket, which send nothing.
std::vector<int>
Connect(int pid, int count)
{
	std::string socketPath = BPrivate::RuntimeFolder() + "/" + std::to_string(pid) + ".sock";
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
	std::vector<int> connections;
	for (int i = 0; i < count; i++) {
		int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		EXPECT_EQ(connect(fd, (sockaddr*)&address, sizeof(address)), 0) << strerror(errno);
		connections.push_back(fd);
	}
	return connections;
}

} // namespace

// Connections that send little cost the server little: a read buffer grows with use.
TEST_F(FaultTest, IdleConnectionsCostLittleMemory)
{
	long threads = test::StatusKilobytes(fServer, "Threads:");
	long before = test::StatusKilobytes(fServer, "VmRSS:");
	std::vector<int> connections = Connect(fServer, 200);
	ASSERT_TRUE(test::WaitFor([&] {
		return test::StatusKilobytes(fServer, "Threads:") >= threads + 200;
	})) << "the server did not take every connection";
	long grown = test::StatusKilobytes(fServer, "VmRSS:") - before;
	EXPECT_LT(grown, 20 * 1024) << "200 idle connections took " << grown << " kB";
	for (int fd : connections)
		close(fd);
}

// A server out of descriptors waits for free ones instead of spinning a core, and serves
// again once connections end.
TEST_F(FaultTest, ServerOutOfDescriptorsBacksOff)
{
	StopServer();
	fServer = test::Spawn({"/usr/bin/prlimit", "--nofile=64", test::BinPath("parlora-server")},
						  fFolder + "/server.err");
	ASSERT_TRUE(test::WaitFor([] {
		BMessenger server;
		return IM::GetServer(&server, false) == B_OK;
	}));
	StartListener("a");

	std::vector<int> connections = Connect(fServer, 100);
	ASSERT_TRUE(test::WaitFor([&] { return ServerSaid("cannot accept a connection now"); }))
		<< "the server never ran out of descriptors";
	long before = CpuTicks(fServer);
	// The fault lasts a while: a spinning accept loop would use the whole second.
	std::this_thread::sleep_for(std::chrono::seconds(1));
	EXPECT_LT(CpuTicks(fServer) - before, sysconf(_SC_CLK_TCK) / 4) << "the accept loop spins";

	for (int fd : connections)
		close(fd);
	ExpectServing("a");
}
