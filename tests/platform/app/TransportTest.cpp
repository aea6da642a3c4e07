// Messages between two real processes, a dead peer and malformed frames.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <TypeConstants.h>

#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/Transport.h"
#include "TestSupport.h"

namespace {

const char* kPeerSignature = "application/x-vnd.test-peer";

class Collector : public BLooper
{
public:
	Collector() : BLooper("collector") {}
	void MessageReceived(BMessage* message) override
	{
		fLast = message->what;
		fCount++;
		if (message->what == 'ECHR')
			fReplyTeam = message->GetInt32("team", -1);
	}
	std::atomic<uint32> fLast{0};
	std::atomic<int32> fCount{0};
	std::atomic<int32> fReplyTeam{-1};
};

// A running peer process and a messenger to its application.
class PeerFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		fPid = test::Spawn({std::string(BE_BIN_DIR) + "/be-test-peer"});
		ASSERT_GT(fPid, 0);
		ASSERT_TRUE(test::WaitFor([&] {
			fPeer = BMessenger(kPeerSignature, fPid);
			return fPeer.IsValid();
		})) << "the peer never registered";
	}
	void TearDown() override { test::Stop(fPid); }

	int fPid = -1;
	BMessenger fPeer;
};

int
ConnectTo(team_id team)
{
	std::string path = BPrivate::SocketPath(team);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

} // namespace

TEST_F(PeerFixture, SynchronousRequestGetsItsReply)
{
	BMessage request('ECHO');
	request.AddString("text", "hello");
	request.AddInt64("big", 1234567890123LL);
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage(&request, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'ECHR');
	EXPECT_STREQ(reply.GetString("text", ""), "hello");
	EXPECT_EQ(reply.GetInt64("big", 0), 1234567890123LL);
	EXPECT_EQ(reply.GetInt32("team", -1), fPid);
	EXPECT_TRUE(reply.IsSourceRemote());
}

TEST_F(PeerFixture, MessageDroppedUnansweredGivesNoReply)
{
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage('NOPE', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
}

// The peer quits right behind our request, which it never handles: we learn so and never
// hang (bounded here so that a missing answer shows as B_TIMED_OUT).
TEST_F(PeerFixture, RequestLeftWhenThePeerQuitsIsAnswered)
{
	ASSERT_EQ(fPeer.SendMessage('QUIT'), B_OK);
	BMessage request('DONE');
	BMessage reply;
	status_t status = fPeer.SendMessage(&request, &reply, B_INFINITE_TIMEOUT, 10000000);
	// Which one depends on whether the request reached the queue before the looper ended.
	EXPECT_TRUE(status == B_BAD_PORT_ID || (status == B_OK && reply.what == B_NO_REPLY))
		<< strerror(status) << " " << reply.what;
}

TEST_F(PeerFixture, MessagesArriveWholeAndInOrder)
{
	const int32 kCount = 5000;
	for (int32 i = 0; i < kCount; i++) {
		BMessage message('SEQ ');
		message.AddInt32("index", i);
		message.AddString("padding", std::string(i % 300, 'x').c_str());
		ASSERT_EQ(fPeer.SendMessage(&message), B_OK);
	}
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage('DONE', &reply), B_OK);
	EXPECT_EQ(reply.GetInt32("count", -1), kCount);
	EXPECT_TRUE(reply.GetBool("in_order", false));
}

// Messages flattened already go as SendMessage sends them: whole, in order, with their reply
// messenger; more than the connection holds at once are taken as it has room.
TEST_F(PeerFixture, FlattenedMessagesArriveAsTheirMessagesWould)
{
	auto flatten = [](const BMessage& message) {
		std::string bytes(message.FlattenedSize(), '\0');
		EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
		return bytes;
	};
	const int32 kCount = 5000;
	std::vector<std::string> flat;
	for (int32 i = 0; i < kCount; i++) {
		BMessage message('SEQ ');
		message.AddInt32("index", i);
		message.AddString("padding", std::string(i % 300, 'x').c_str());
		flat.push_back(flatten(message));
	}
	std::vector<BPrivate::FlatMessage> messages;
	for (const std::string& bytes : flat)
		messages.push_back({bytes.data(), bytes.size()});
	for (size_t first = 0; first < messages.size();) {
		size_t sent = 0;
		ASSERT_EQ(BPrivate::SendFlattened(fPeer, messages.data() + first, messages.size() - first,
										  BMessenger(), 10000000, &sent),
				  B_OK);
		ASSERT_GT(sent, 0u);
		first += sent;
	}
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage('DONE', &reply), B_OK);
	EXPECT_EQ(reply.GetInt32("count", -1), kCount);
	EXPECT_TRUE(reply.GetBool("in_order", false));

	auto* collector = new Collector;
	collector->Run();
	std::string echo = flatten(BMessage('ECHO'));
	BPrivate::FlatMessage message = {echo.data(), echo.size()};
	size_t sent = 0;
	ASSERT_EQ(BPrivate::SendFlattened(fPeer, &message, 1, BMessenger(collector), 0, &sent), B_OK);
	EXPECT_EQ(sent, 1u);
	ASSERT_TRUE(test::WaitFor([&] { return collector->fLast == 'ECHR'; }));
	EXPECT_EQ(collector->fReplyTeam, fPid);

	// Within the process the message reaches its looper as well.
	std::string ping = flatten(BMessage('PING'));
	message = {ping.data(), ping.size()};
	ASSERT_EQ(BPrivate::SendFlattened(BMessenger(collector), &message, 1, BMessenger(), 0, &sent),
			  B_OK);
	EXPECT_EQ(sent, 1u);
	ASSERT_TRUE(test::WaitFor([&] { return collector->fLast == 'PING'; }));
	collector->Lock();
	collector->Quit();

	kill(fPid, SIGKILL);
	EXPECT_TRUE(test::WaitFor([&] {
		return BPrivate::SendFlattened(fPeer, &message, 1, BMessenger(), 0, &sent) == B_BAD_PORT_ID;
	}));
	EXPECT_EQ(sent, 0u);
	test::Stop(fPid);
	fPid = -1;
}

TEST_F(PeerFixture, RepliesAndMessengersFindTheirWayBack)
{
	auto* collector = new Collector;
	collector->Run();
	// An asynchronous request: the reply comes to the reply handler over our socket.
	BMessage request('ECHO');
	ASSERT_EQ(fPeer.SendMessage(&request, collector), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return collector->fLast == 'ECHR'; }));
	EXPECT_EQ(collector->fReplyTeam, fPid);

	// A messenger carried in a message reaches us from the other process.
	BMessage send('SEND');
	send.AddMessenger("target", BMessenger(collector));
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage(&send, &reply), B_OK);
	EXPECT_EQ(reply.GetInt32("status", -1), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return collector->fLast == 'PING'; }));
	collector->Lock();
	collector->Quit();
}

// A target whose process is stopped (or too slow to answer) still exists, as behind a port:
// the messenger stays valid, and once the process goes on the target gets its messages.
TEST_F(PeerFixture, StoppedPeerIsStillValid)
{
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage('DONE', &reply), B_OK);
	kill(fPid, SIGSTOP);
	EXPECT_TRUE(fPeer.IsValid()) << "the peer is " << test::DescribeProcess(fPid);
	kill(fPid, SIGCONT);
	EXPECT_EQ(fPeer.SendMessage('DONE', &reply), B_OK);
	EXPECT_TRUE(fPeer.IsValid());
}

TEST_F(PeerFixture, DeadPeerGivesBadPortId)
{
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage('DONE', &reply), B_OK);
	kill(fPid, SIGKILL);
	// The connection may take a moment to notice; it must never hang or kill us (SIGPIPE).
	EXPECT_TRUE(test::WaitFor([&] { return fPeer.SendMessage('SEQ ') == B_BAD_PORT_ID; }));
	EXPECT_EQ(fPeer.SendMessage('DONE', &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(fPeer.IsValid());
	test::Stop(fPid);
	fPid = -1;
}

TEST_F(PeerFixture, PeerDyingDuringRequestEndsTheWait)
{
	std::atomic<bool> done{false};
	status_t result = B_OK;
	std::thread waiter([&] {
		BMessage reply;
		// 'HANG' is never answered: the peer dies while we wait.
		result = fPeer.SendMessage('HANG', &reply);
		done = true;
	});
	snooze(50000);
	EXPECT_FALSE(done);
	kill(fPid, SIGKILL);
	EXPECT_TRUE(test::WaitFor([&] { return done.load(); }));
	waiter.join();
	EXPECT_EQ(result, B_BAD_PORT_ID);
	test::Stop(fPid);
	fPid = -1;
}

// Frames larger than a connection's streaming buffer, arriving at once on many
// connections, hold a bounded share of the receiver's memory: those beyond it wait, unread,
// and go on as the first are handled. Every frame arrives in the end.
TEST_F(PeerFixture, LargeFramesOnManyConnectionsHoldBoundedMemory)
{
	const int kConnections = 6;
	const size_t kFrameBytes = 60 * 1024 * 1024; // 6 of them: 360 MiB, beyond the 256 MiB
	BMessage big('SEQ ');
	big.AddInt32("index", 0);
	std::string filler(kFrameBytes - 1024, 'f');
	big.AddData("filler", B_RAW_TYPE, filler.data(), (ssize_t)filler.size());
	filler.clear();
	filler.shrink_to_fit();
	std::string frame =
		BPrivate::EncodeMessageFrame(fPeer.Port(), fPeer.Token(), big, BMessenger(), 0);
	ASSERT_FALSE(frame.empty());

	// Each connection sends its frame but the last byte, then the rest when told.
	std::atomic<int> almostSent{0};
	std::atomic<bool> finish{false};
	std::vector<std::thread> senders;
	std::vector<int> fds;
	for (int i = 0; i < kConnections; i++) {
		int fd = ConnectTo(fPeer.Team());
		ASSERT_GE(fd, 0);
		fds.push_back(fd);
		senders.emplace_back([&, fd] {
			const char* data = frame.data();
			size_t left = frame.size() - 1;
			while (left > 0) {
				ssize_t written = write(fd, data, left);
				if (written <= 0)
					return;
				data += written;
				left -= written;
			}
			almostSent++;
			while (!finish)
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
			ASSERT_EQ(write(fd, data, 1), 1);
		});
	}
	// Four fit in the bound and are read whole but for a byte; the others wait for room.
	EXPECT_TRUE(test::WaitFor([&] { return almostSent >= 4; }, std::chrono::seconds(60)));
	long held = test::StatusKilobytes(fPid, "VmRSS:");
	EXPECT_LT(almostSent.load(), kConnections) << "nothing waited for room";
	EXPECT_LT(held, 300 * 1024) << "the frames took the receiver's memory beyond the bound";

	finish = true;
	BMessage reply;
	EXPECT_TRUE(test::WaitFor(
		[&] {
			return fPeer.SendMessage('DONE', &reply) == B_OK &&
				   reply.GetInt32("count", -1) == kConnections;
		},
		std::chrono::seconds(60)))
		<< reply.GetInt32("count", -1) << " frames arrived";
	for (std::thread& sender : senders)
		sender.join();
	for (int fd : fds)
		close(fd);
	RecordProperty("receiver_kb_while_held", (int)held);
}

// A process that sends and ends at once loses nothing: once it has ended, all it sent is in
// the receiver's queue, as behind a port, so a later message from elsewhere comes after it.
class SenderEndTest : public PeerFixture, public testing::WithParamInterface<const char*>
{
};

TEST_P(SenderEndTest, EverythingSentArrivesBeforeWhatFollows)
{
	const int32 kCount = 3000;
	test::RunResult result =
		test::Run({std::string(BE_BIN_DIR) + "/be-test-sender", GetParam(), std::to_string(kCount),
				   std::to_string(fPeer.Team()), std::to_string(fPeer.Port()),
				   std::to_string(fPeer.Token())});
	ASSERT_EQ(result.status, 0) << result.err;
	BMessage reply;
	ASSERT_EQ(fPeer.SendMessage('DONE', &reply), B_OK);
	EXPECT_EQ(reply.GetInt32("count", -1), kCount);
	EXPECT_TRUE(reply.GetBool("in_order", false));
}

// A receiver that takes nothing while the sender ends (stopped, busy) gets everything
// later, and the sender ends within its bound all the same.
TEST_P(SenderEndTest, EverythingSentReachesAReceiverThatWasStopped)
{
	// Frames of 240 KB in all, as be-test-sender makes them: more than the connection's
	// socket can hold (212,992 bytes with their bookkeeping), so some are left in the
	// sender at its end, and less than the sender's own buffer holds, so that it never
	// waits for the stopped receiver, however little the socket took.
	int32 count = 0;
	for (size_t bytes = 0; bytes < 240 * 1024; count++) {
		BMessage message('SEQ ');
		message.AddInt32("index", count);
		message.AddString("padding", std::string(count % 500, 'x').c_str());
		bytes += sizeof(BPrivate::FrameHeader) + message.FlattenedSize();
	}
	kill(fPid, SIGSTOP);
	bigtime_t start = system_time();
	test::RunResult result =
		test::Run({std::string(BE_BIN_DIR) + "/be-test-sender", GetParam(), std::to_string(count),
				   std::to_string(fPeer.Team()), std::to_string(fPeer.Port()),
				   std::to_string(fPeer.Token())});
	bigtime_t took = system_time() - start;
	std::string stopped = test::DescribeProcess(fPid);
	kill(fPid, SIGCONT);
	ASSERT_EQ(result.status, 0) << result.err;
	// What the sender could not send before it ended comes after its end.
	BMessage reply;
	status_t status = B_OK;
	EXPECT_TRUE(test::WaitFor([&] {
		status = fPeer.SendMessage('DONE', &reply);
		return status == B_OK && reply.GetInt32("count", -1) >= count;
	})) << "the last answer: "
		<< strerror(status) << "; the receiver was " << stopped << " while the sender ran ("
		<< took / 1000 << " ms) and is " << test::DescribeProcess(fPid)
		<< " now; the sender said: " << result.err;
	EXPECT_EQ(reply.GetInt32("count", -1), count);
	EXPECT_TRUE(reply.GetBool("in_order", false));
}

INSTANTIATE_TEST_SUITE_P(EndingPaths, SenderEndTest, testing::Values("return", "exit", "tool"),
						 [](const testing::TestParamInfo<const char*>& info) {
							 return std::string(info.param);
						 });

// A reply sent just before the replying process ends still reaches the waiting sender.
class ReplyEndTest : public PeerFixture, public testing::WithParamInterface<bool>
{
};

TEST_P(ReplyEndTest, ReplyArrivesThoughThePeerEndsAtOnce)
{
	BMessage request('BYE ');
	request.AddBool("exit", GetParam());
	BMessage reply;
	EXPECT_EQ(fPeer.SendMessage(&request, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'BYER');
	int status = -1;
	ASSERT_TRUE(test::WaitFor([&] { return waitpid(fPid, &status, WNOHANG) == fPid; }));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	fPid = -1;
}

INSTANTIATE_TEST_SUITE_P(ExitOrReturnFromMain, ReplyEndTest, testing::Bool(),
						 [](const testing::TestParamInfo<bool>& info) {
							 return std::string(info.param ? "exit" : "return");
						 });

TEST(TransportTest, UnknownTeamAndUnknownPort)
{
	BMessenger nobody;
	nobody.SetTo(0x7ffffff0, 5, B_PREFERRED_TOKEN);
	EXPECT_EQ(nobody.SendMessage('TEST'), B_BAD_PORT_ID);
	EXPECT_FALSE(nobody.IsValid());
	BMessage reply;
	EXPECT_EQ(nobody.SendMessage('TEST', &reply), B_BAD_PORT_ID);
}

TEST(TransportTest, MalformedFrameIsDroppedAndTheReceiverGoesOn)
{
	ASSERT_EQ(BPrivate::StartListening(), B_OK);
	auto* collector = new Collector;
	collector->Run();
	BMessenger target(collector);
	int fd = ConnectTo(getpid());
	ASSERT_GE(fd, 0);

	testing::internal::CaptureStderr();
	// A sound header around bytes that are no message.
	BPrivate::FrameHeader header = {};
	header.magic = BPrivate::kFrameMagic;
	header.kind = BPrivate::kFrameMessage;
	header.size = 12;
	header.port = target.Port();
	header.token = B_PREFERRED_TOKEN;
	header.replyPort = -1;
	std::string garbage(reinterpret_cast<const char*>(&header), sizeof(header));
	garbage += "not a messg!";
	ASSERT_EQ(write(fd, garbage.data(), garbage.size()), (ssize_t)garbage.size());
	// Then a good one on the same connection.
	BMessage good('GOOD');
	std::string frame =
		BPrivate::EncodeMessageFrame(target.Port(), B_PREFERRED_TOKEN, good, BMessenger(), 0);
	ASSERT_EQ(write(fd, frame.data(), frame.size()), (ssize_t)frame.size());
	ASSERT_TRUE(test::WaitFor([&] { return collector->fLast == 'GOOD'; }));
	EXPECT_EQ(collector->fCount, 1);

	// A stream that is no frames at all loses its connection, and only that one.
	const char noise[] = "this is not a frame header at all, not even close";
	ASSERT_GT(write(fd, noise, sizeof(noise)), 0);
	char byte;
	EXPECT_EQ(read(fd, &byte, 1), 0) << "the receiver should close the connection";
	close(fd);
	std::string errors = testing::internal::GetCapturedStderr();
	EXPECT_NE(errors.find("malformed"), std::string::npos) << errors;
	EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;

	fd = ConnectTo(getpid());
	ASSERT_GE(fd, 0);
	BMessage again('AGN ');
	frame = BPrivate::EncodeMessageFrame(target.Port(), B_PREFERRED_TOKEN, again, BMessenger(), 0);
	ASSERT_EQ(write(fd, frame.data(), frame.size()), (ssize_t)frame.size());
	EXPECT_TRUE(test::WaitFor([&] { return collector->fLast == 'AGN '; }));
	close(fd);
	collector->Lock();
	collector->Quit();
}

// A peer that asks and does not read its answers (as the child that a process leaves its last
// frames to) still has every message it sends delivered, and its answers wait for it.
TEST(TransportTest, UnreadAnswersDoNotStopTheReader)
{
	ASSERT_EQ(BPrivate::StartListening(), B_OK);
	auto* collector = new Collector;
	collector->Run();
	BMessenger target(collector);
	int fd = ConnectTo(getpid());
	ASSERT_GE(fd, 0);

	// Far more answers than the socket holds, each asked for before the message.
	const int kQueries = 20000;
	BPrivate::FrameHeader query = {};
	query.magic = BPrivate::kFrameMagic;
	query.kind = BPrivate::kFrameQueryPort;
	query.port = target.Port();
	std::string stream;
	for (int i = 0; i < kQueries; i++) {
		query.token = i;
		stream.append(reinterpret_cast<const char*>(&query), sizeof(query));
	}
	stream += BPrivate::EncodeMessageFrame(target.Port(), B_PREFERRED_TOKEN, BMessage('AFTR'),
										   BMessenger(), 0);
	std::thread writer([&] {
		for (size_t sent = 0; sent < stream.size();) {
			ssize_t written = send(fd, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
			if (written <= 0)
				return;
			sent += written;
		}
	});
	EXPECT_TRUE(test::WaitFor([&] { return collector->fLast == 'AFTR'; }))
		<< "the reader stopped behind answers its peer does not read";
	writer.join();

	shutdown(fd, SHUT_WR);
	int answered = 0;
	bool inOrder = true;
	BPrivate::FrameHeader answer;
	size_t got = 0;
	char* bytes = reinterpret_cast<char*>(&answer);
	for (ssize_t count; (count = read(fd, bytes + got, sizeof(answer) - got)) > 0;) {
		got += count;
		if (got < sizeof(answer))
			continue;
		got = 0;
		inOrder = inOrder && answer.kind == BPrivate::kFramePortAnswer &&
				  answer.token == answered && answer.flags == 1;
		answered++;
	}
	EXPECT_EQ(answered, kQueries);
	EXPECT_TRUE(inOrder);
	close(fd);
	collector->Lock();
	collector->Quit();
}
