// The server posts every event to every listener in order, drops listeners that are gone,
// and refuses what it cannot parse.
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <String.h>

#include <signal.h>

#include "ServerFixture.h"
#include "ServerLink.h"
#include "ServerProtocol.h"

class DeliveryTest : public ServerFixture
{
protected:
	void SetUp() override
	{
		StartServer();
		fContact = MakeContact("Alice", "ally");
	}

	// Posts a numbered raw event; the line a listener writes for it.
	std::string PostNumbered(int seq)
	{
		test::RunResult result =
			Post({"raw", "--what", "IMme", "--int32", "seq=" + std::to_string(seq)});
		EXPECT_EQ(result.status, 0) << result.err;
		return "IMme seq=" + std::to_string(seq);
	}

	std::string fContact;
};

TEST_F(DeliveryTest, TwoListenersReceiveEveryFormInOrder)
{
	StartListener("a");
	StartListener("b", {"--window"});

	struct Case
	{
		std::vector<std::string> arguments;
		std::string line;
	} cases[] = {
		{{"message", "--contact", fContact, "--protocol", "aim", "--id", "al1", "--text", "hi"},
		 "IMme im_what=4 contact=Alice protocol=aim id=al1 message=hi"},
		{{"sent", "--contact", fContact, "--protocol", "aim", "--id", "al1", "--text=bye now"},
		 "IMme im_what=3 contact=Alice protocol=aim id=al1 message=bye now"},
		{{"status", "--contact", fContact, "--protocol", "icq", "--id", "7", "--status", "away",
		  "--old-status", "online"},
		 "IMme im_what=5 contact=Alice protocol=icq id=7 status=away old_status=online"},
		{{"error", "--error", "lost the line", "--kind", "13"},
		 "IMer error=lost the line message={IMme im_what=13}"},
		{{"error", "--error", "oops"}, "IMer error=oops message={IMme}"},
		{{"raw", "--what", "newc", "--int32", "im_what=5", "--bool", "flag=true", "--ref",
		  "contact=" + fContact, "--string", "x=1", "--string", "x=2"},
		 "newc im_what=5 flag=true contact=Alice x=1 x=2"},
		{{"raw", "--what", "IMs0"}, "IMs0"},
	};
	std::vector<std::string> expected = {"listening"};
	for (const Case& c : cases) {
		test::RunResult result = Post(c.arguments);
		ASSERT_EQ(result.status, 0) << c.line << ": " << result.err;
		expected.push_back(c.line);
	}

	ASSERT_TRUE(WaitForLines("a", expected.size()));
	ASSERT_TRUE(WaitForLines("b", expected.size()));
	EXPECT_EQ(Lines("a"), expected);
	EXPECT_EQ(Lines("b"), expected);
}

TEST_F(DeliveryTest, StreamFromFileArrivesWhole)
{
	StartListener("a");
	StartListener("b");
	std::string stream;
	std::vector<std::string> expected = {"listening"};
	for (int i = 0; i < 2500; i++) {
		stream += "{\"what\": \"IMme\", \"fields\": [{\"name\": \"seq\", \"type\": \"LONG\", "
				  "\"values\": [" +
				  std::to_string(i) + "]}]}\n";
		expected.push_back("IMme seq=" + std::to_string(i));
	}
	std::string path = fFolder + "/stream.jsonl";
	test::WriteFile(path, stream);
	test::RunResult result = Post({"--from", path});
	ASSERT_EQ(result.status, 0) << result.err;

	ASSERT_TRUE(WaitForLines("a", expected.size()));
	ASSERT_TRUE(WaitForLines("b", expected.size()));
	EXPECT_EQ(Lines("a"), expected);
	EXPECT_EQ(Lines("b"), expected);
}

// Each way a client ends its listening: afterwards it receives nothing, the other does.
TEST_F(DeliveryTest, EndingTheManagerStopsDelivery)
{
	for (const char* command : {"stop", "quit", "request-quit"}) {
		SCOPED_TRACE(command);
		std::string quiet = std::string("quiet-") + command;
		std::string other = std::string("other-") + command;
		StartListener(quiet);
		StartListener(other, {"--window"});
		std::string first = PostNumbered(1);
		ASSERT_TRUE(WaitForLines(quiet, 2));
		Control(quiet, command);

		std::string last = PostNumbered(2);
		ASSERT_TRUE(WaitForLines(other, 3));
		EXPECT_EQ(Lines(other).back(), last);
		// The other got the last event, so the quiet one would have it by now too.
		std::vector<std::string> quietLines = Lines(quiet);
		EXPECT_EQ(quietLines.size(), 3u);
		EXPECT_EQ(quietLines.at(1), first);
	}
}

TEST_F(DeliveryTest, KilledListenerDoesNotStopTheOthers)
{
	int doomed = StartListener("doomed");
	StartListener("survivor");
	std::vector<std::string> expected = {"listening", PostNumbered(0)};
	// Both have the first event before one dies, so what follows is all the survivor gets.
	ASSERT_TRUE(WaitForLines("doomed", 2));
	ASSERT_TRUE(WaitForLines("survivor", 2));
	kill(doomed, SIGKILL);

	for (int i = 1; i <= 20; i++)
		expected.push_back(PostNumbered(i));
	ASSERT_TRUE(WaitForLines("survivor", expected.size()));
	EXPECT_EQ(Lines("survivor"), expected);
	// What the dead one could not get is said, each event in a line, not dropped in silence.
	std::vector<std::string> errors = ServerErrors();
	ASSERT_GT(errors.size(), 0u);
	for (const std::string& line : errors) {
		EXPECT_EQ(line, "parlora-server: team " + std::to_string(doomed) +
							": event 'IMme' not delivered: " + strerror(B_BAD_PORT_ID));
	}
}

// A listener that takes nothing for a while (stopped) holds up no one, and later gets all.
TEST_F(DeliveryTest, StalledListenerDelaysNoOneAndLosesNothing)
{
	const int kCount = 20000;
	int stalled = StartListener("stalled", {"--expect", std::to_string(kCount)});
	StartListener("brisk", {"--expect", std::to_string(kCount)});
	kill(stalled, SIGSTOP);

	std::string stream;
	for (int i = 0; i < kCount; i++) {
		stream += "{\"what\": \"IMme\", \"fields\": [{\"name\": \"seq\", \"type\": \"LONG\", "
				  "\"values\": [" +
				  std::to_string(i) + "]}]}\n";
	}
	std::string path = fFolder + "/stream.jsonl";
	test::WriteFile(path, stream);
	test::RunResult result = Post({"--from", path});
	bool briskDone = WaitForLines("brisk", 2);
	kill(stalled, SIGCONT);
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(briskDone) << "a stalled listener held up the other";
	EXPECT_EQ(Lines("brisk").at(1), "received 20000 in order");
	ASSERT_TRUE(WaitForLines("stalled", 2));
	EXPECT_EQ(Lines("stalled").at(1), "received 20000 in order");
}

TEST_F(DeliveryTest, MalformedEventIsRefusedAndNeverPassedOn)
{
	StartListener("a");
	BMessenger server;
	ASSERT_EQ(IM::GetServer(&server, false), B_OK);

	// A batch whose second event is not a flattened message at all.
	BMessage good('IMme');
	good.AddInt32("seq", 1);
	BMessage batch(IM::kPostEvents);
	batch.AddMessage(IM::kEventField, &good);
	const char garbage[] = "certainly not a message";
	batch.AddData(IM::kEventField, B_MESSAGE_TYPE, garbage, sizeof(garbage), false);
	BMessage reply;
	ASSERT_EQ(server.SendMessage(&batch, &reply), B_OK);
	EXPECT_EQ(reply.GetInt32(IM::kResultField, B_OK), B_BAD_DATA);
	EXPECT_EQ(reply.GetInt32(IM::kIndexField, -1), 1);
	EXPECT_NE(BString(reply.GetString(IM::kErrorField, "")).FindFirst("not a valid message"), -1);

	// Nothing of the refused batch arrives, the next event does.
	std::string next = PostNumbered(2);
	ASSERT_TRUE(WaitForLines("a", 2));
	EXPECT_EQ(Lines("a"), (std::vector<std::string>{"listening", next}));
}

TEST_F(DeliveryTest, EventsSentStraightToTheServerAreDelivered)
{
	StartListener("a");
	BMessenger server;
	ASSERT_EQ(IM::GetServer(&server, false), B_OK);
	BMessage event('IMme');
	event.AddInt32("im_what", 4);
	BMessage reply;
	ASSERT_EQ(server.SendMessage(&event, &reply), B_OK);
	EXPECT_EQ(reply.GetInt32(IM::kResultField, B_ERROR), B_OK);
	ASSERT_TRUE(WaitForLines("a", 2));
	EXPECT_EQ(Lines("a").back(), "IMme im_what=4");
}

// Clients that start together with no server running start one server between them.
TEST_F(ServerFixture, ClientsStartTheServer)
{
	for (const char* name : {"a", "b", "c"})
		fProcesses.push_back(
			test::Spawn({"parlora-test-listener", "--name", name, "--out", OutPath(name)}));
	for (const char* name : {"a", "b", "c"}) {
		ASSERT_TRUE(WaitForLines(name, 1)) << name;
		EXPECT_EQ(Lines(name).at(0), "listening") << name;
	}
	std::vector<team_id> servers;
	be_roster->GetAppList(IM::kServerSignature, &servers);
	EXPECT_EQ(servers.size(), 1u);

	ASSERT_EQ(Post({"raw", "--what", "IMme"}).status, 0);
	for (const char* name : {"a", "b", "c"}) {
		ASSERT_TRUE(WaitForLines(name, 2)) << name;
		EXPECT_EQ(Lines(name).back(), "IMme");
	}
}
