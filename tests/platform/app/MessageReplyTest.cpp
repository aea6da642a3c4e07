// Replies through BMessage::SendReply: marked as replies, one per waiting sender, and sent
// to the handler the sender named.
#include <gtest/gtest.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <atomic>

#include "TestSupport.h"

namespace {

// Each message gets two identical replies carrying its "n" plus one, and the status of each
// SendReply is kept for the test to compare. The tests differ in how they ask: one blocks for the
// answer, the other names a Collector in a second looper. Results cross from the looper threads to
// the test thread through atomics, which the tests poll.
class Replier : public BLooper
{
public:
	void MessageReceived(BMessage* message) override
	{
		BMessage reply('RPLY');
		reply.AddInt32("n", message->GetInt32("n", 0) + 1);
		fFirst = message->SendReply(&reply);
		fSecond = message->SendReply(&reply);
		// Set last, so a test that sees it true finds both statuses stored.
		fDone = true;
	}

	std::atomic<status_t> fFirst{B_ERROR};
	std::atomic<status_t> fSecond{B_ERROR};
	std::atomic<bool> fDone{false};
};

class Collector : public BHandler
{
public:
	void MessageReceived(BMessage* message) override
	{
		fWasReply = message->IsReply();
		fValue = message->GetInt32("n", 0);
		// Counted after the other fields, so a count of 2 means their values are in place.
		fCount++;
	}

	std::atomic<bool> fWasReply{false};
	std::atomic<int32> fValue{0};
	std::atomic<int32> fCount{0};
};

TEST(MessageReply, AWaitingSenderGetsExactlyOneReply)
{
	auto* looper = new Replier;
	looper->Run();
	BMessage question('ASK ');
	question.AddInt32("n", 1);
	BMessage reply;
	ASSERT_EQ(BMessenger(looper).SendMessage(&question, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'RPLY');
	EXPECT_TRUE(reply.IsReply());
	EXPECT_EQ(reply.GetInt32("n", 0), 2);
	// The first reply already ends the sender's wait, so the second status may not be stored yet.
	ASSERT_TRUE(test::WaitFor([&] { return looper->fDone.load(); }));
	EXPECT_EQ(looper->fFirst.load(), B_OK);
	EXPECT_EQ(looper->fSecond.load(), B_DUPLICATE_REPLY);
	// Quit() needs the lock and deletes the looper, so its fields are read before this.
	looper->Lock();
	looper->Quit();
}

TEST(MessageReply, GoesToTheHandlerTheSenderNamed)
{
	auto* looper = new Replier;
	looper->Run();
	auto* home = new BLooper("home");
	auto* collector = new Collector;
	home->AddHandler(collector);
	home->Run();

	BMessage question('ASK ');
	question.AddInt32("n", 10);
	ASSERT_EQ(BMessenger(looper).SendMessage(&question, collector), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return collector->fCount.load() >= 2; }));
	EXPECT_TRUE(collector->fWasReply.load());
	EXPECT_EQ(collector->fValue.load(), 11);
	// Nobody waits, so both replies went out (the second may arrive before its status is kept).
	ASSERT_TRUE(test::WaitFor([&] { return looper->fDone.load(); }));
	EXPECT_EQ(looper->fSecond.load(), B_OK);

	looper->Lock();
	looper->Quit();
	home->Lock();
	// Detached under the lock before its deletion, so home no longer refers to it when it quits.
	home->RemoveHandler(collector);
	delete collector;
	home->Quit();
}

} // namespace
