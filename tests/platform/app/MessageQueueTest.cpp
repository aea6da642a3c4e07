// A looper's queue taking a run of messages at once, as a connection hands them over: in
// order, waiting for room as long as it takes, and stopping where the queue closes.
#include <gtest/gtest.h>

#include <Message.h>

#include <future>
#include <vector>

#include "app/MessageQueue.h"
#include "TestSupport.h"

namespace {

std::vector<BMessage*>
Numbered(int count)
{
	std::vector<BMessage*> messages;
	for (int i = 0; i < count; i++)
		messages.push_back(new BMessage((uint32)i));
	return messages;
}

TEST(MessageQueueTest, RunWaitsForRoomAndKeepsItsOrder)
{
	BPrivate::MessageQueue queue(4);
	std::vector<BMessage*> run = Numbered(100);
	auto pushed =
		std::async(std::launch::async, [&] { return queue.PushAll(run.data(), run.size()); });
	for (int i = 0; i < 100; i++) {
		BMessage* message = queue.Pop(10000000);
		ASSERT_NE(message, nullptr) << "the run stopped at " << i;
		EXPECT_EQ(message->what, (uint32)i);
		EXPECT_LE(queue.Count(), 4);
		delete message;
	}
	EXPECT_EQ(pushed.get(), 100u);
}

TEST(MessageQueueTest, RunStopsWhereTheQueueCloses)
{
	BPrivate::MessageQueue queue(2);
	std::vector<BMessage*> run = Numbered(5);
	auto pushed =
		std::async(std::launch::async, [&] { return queue.PushAll(run.data(), run.size()); });
	ASSERT_TRUE(test::WaitFor([&] { return queue.Count() == 2; }));
	// The rest of the run waits for room that never comes.
	EXPECT_EQ(pushed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
	queue.Close();
	size_t taken = pushed.get();
	EXPECT_EQ(taken, 2u);
	// What the queue did not take stays its caller's.
	for (size_t i = taken; i < run.size(); i++)
		delete run[i];
	BMessage* closed[] = {new BMessage('LATE')};
	EXPECT_EQ(queue.PushAll(closed, 1), 0u);
	delete closed[0];
}

} // namespace
