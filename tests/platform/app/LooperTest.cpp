// Loopers, handlers and filters in one process: dispatch order, the three ways to quit,
// the queue's capacity codes and the message runner.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace {

// Records what happened, from any thread.
struct Trace
{
	std::mutex lock;
	std::vector<std::string> events;

	void Add(const std::string& event)
	{
		std::lock_guard<std::mutex> locker(lock);
		events.push_back(event);
	}
	std::vector<std::string> Get()
	{
		std::lock_guard<std::mutex> locker(lock);
		return events;
	}
	size_t Size()
	{
		std::lock_guard<std::mutex> locker(lock);
		return events.size();
	}
};

class TracingHandler : public BHandler
{
public:
	TracingHandler(const char* name, Trace& trace) : BHandler(name), fTrace(trace) {}
	void MessageReceived(BMessage* message) override
	{
		fTrace.Add(std::string("handler:") + Name());
	}

private:
	Trace& fTrace;
};

class TracingLooper : public BLooper
{
public:
	TracingLooper(Trace& trace, std::atomic<bool>* deleted = nullptr)
		: BLooper("tracing"), fTrace(trace), fDeleted(deleted)
	{
	}
	~TracingLooper() override
	{
		if (fDeleted != nullptr)
			*fDeleted = true;
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'QUIT') {
			fTrace.Add("quitting");
			Quit();
			fTrace.Add("after quit"); // never reached: Quit() ends the thread
		}
		if (message->what == 'WAIT') {
			// Holds the looper busy until the test lets go.
			while (!fRelease)
				snooze(1000);
		}
		int32 index;
		if (message->FindInt32("index", &index) == B_OK)
			fTrace.Add("looper:" + std::to_string(index));
		else
			fTrace.Add("looper");
	}
	bool QuitRequested() override
	{
		fTrace.Add("quit requested");
		return true;
	}

	std::atomic<bool> fRelease{false};

private:
	Trace& fTrace;
	std::atomic<bool>* fDeleted;
};

class NamedFilter : public BMessageFilter
{
public:
	NamedFilter(const char* name, Trace& trace, filter_result result, BHandler* moveTo = NULL)
		: BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, 'TEST'), fName(name), fTrace(trace),
		  fResult(result), fMoveTo(moveTo)
	{
	}
	filter_result Filter(BMessage* message, BHandler** target) override
	{
		fTrace.Add(std::string("filter:") + fName);
		if (fMoveTo != NULL)
			*target = fMoveTo;
		return fResult;
	}

private:
	const char* fName;
	Trace& fTrace;
	filter_result fResult;
	BHandler* fMoveTo;
};

Trace* sHookTrace = nullptr;

filter_result
HookFilter(BMessage* message, BHandler** target, BMessageFilter* filter)
{
	sHookTrace->Add("hook");
	return B_DISPATCH_MESSAGE;
}

// Posts `message` to `handler` and waits until `count` events were traced.
std::vector<std::string>
Deliver(BLooper* looper, BHandler* handler, Trace& trace, size_t count, uint32 what = 'TEST')
{
	BMessage message(what);
	EXPECT_EQ(looper->PostMessage(&message, handler), B_OK);
	EXPECT_TRUE(test::WaitFor([&] { return trace.Size() >= count; }));
	return trace.Get();
}

} // namespace

TEST(LooperTest, FiltersRunCommonThenTargetsOwnThenDispatch)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	auto* first = new TracingHandler("first", trace);
	auto* second = new TracingHandler("second", trace);
	looper->AddHandler(first);
	looper->AddHandler(second);
	looper->AddCommonFilter(new NamedFilter("common1", trace, B_DISPATCH_MESSAGE));
	looper->AddCommonFilter(new NamedFilter("common2", trace, B_DISPATCH_MESSAGE));
	first->AddFilter(new NamedFilter("first-own", trace, B_DISPATCH_MESSAGE, second));
	second->AddFilter(new NamedFilter("second-own", trace, B_DISPATCH_MESSAGE));
	looper->Run();

	// A filter that moves the message on makes the new target's own filters run too.
	EXPECT_EQ(Deliver(looper, first, trace, 5),
			  (std::vector<std::string>{"filter:common1", "filter:common2", "filter:first-own",
										"filter:second-own", "handler:second"}));
	looper->Lock();
	looper->Quit();
}

TEST(LooperTest, SkipMessageStopsTheRest)
{
	struct Case
	{
		const char* name;
		bool skipInCommon;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{"common filter skips", true, {"filter:common"}},
		{"handler filter skips", false, {"filter:common", "filter:own"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Trace trace;
		auto* looper = new TracingLooper(trace);
		auto* handler = new TracingHandler("h", trace);
		looper->AddHandler(handler);
		looper->AddCommonFilter(
			new NamedFilter("common", trace, c.skipInCommon ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE));
		handler->AddFilter(new NamedFilter("own", trace, B_SKIP_MESSAGE));
		looper->Run();
		Deliver(looper, handler, trace, c.expected.size());
		// A marker behind the skipped message (the filters ignore it) proves that nothing
		// else came of it.
		BMessage marker('MARK');
		marker.AddInt32("index", 99);
		looper->PostMessage(&marker);
		ASSERT_TRUE(test::WaitFor([&] { return trace.Get().back() == "looper:99"; }));
		std::vector<std::string> expected = c.expected;
		expected.push_back("looper:99");
		EXPECT_EQ(trace.Get(), expected);
		looper->Lock();
		looper->Quit();
	}
}

TEST(LooperTest, FilterMatchingAndHookPrecedence)
{
	Trace trace;
	sHookTrace = &trace;
	auto* looper = new TracingLooper(trace);
	// Matches only 'MTCH'; with a hook, the hook runs, not Filter().
	class CountingFilter : public BMessageFilter
	{
	public:
		CountingFilter(Trace& trace)
			: BMessageFilter(B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE, 'MTCH', HookFilter),
			  fTrace(trace)
		{
		}
		filter_result Filter(BMessage*, BHandler**) override
		{
			fTrace.Add("overridden Filter");
			return B_DISPATCH_MESSAGE;
		}
		Trace& fTrace;
	};
	looper->AddCommonFilter(new CountingFilter(trace));
	looper->AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_REMOTE_SOURCE, HookFilter));
	looper->Run();
	Deliver(looper, looper, trace, 1, 'OTHR');
	Deliver(looper, looper, trace, 3, 'MTCH');
	EXPECT_EQ(trace.Get(), (std::vector<std::string>{"looper", "hook", "looper"}));
	looper->Lock();
	looper->Quit();
	sHookTrace = nullptr;
}

TEST(LooperTest, TargetResolution)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	auto* preferred = new TracingHandler("preferred", trace);
	auto* other = new TracingLooper(trace);
	auto* stranger = new TracingHandler("stranger", trace);
	other->AddHandler(stranger);
	looper->AddHandler(preferred);
	looper->SetPreferredHandler(preferred);
	looper->Run();

	// No handler given: the preferred handler.
	EXPECT_EQ(looper->PostMessage('TEST', NULL), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return trace.Size() >= 1; }));
	EXPECT_EQ(trace.Get()[0], "handler:preferred");
	// A handler of another looper is refused.
	EXPECT_EQ(looper->PostMessage('TEST', stranger), B_MISMATCHED_VALUES);

	// A messenger to a handler that was removed meanwhile: accepted and dropped.
	BMessenger toPreferred(preferred);
	looper->Lock();
	looper->RemoveHandler(preferred);
	looper->Unlock();
	EXPECT_EQ(toPreferred.SendMessage('TEST'), B_OK);
	BMessage marker('MARK');
	looper->PostMessage(&marker);
	ASSERT_TRUE(test::WaitFor([&] { return trace.Size() >= 2; }));
	EXPECT_EQ(trace.Get()[1], "looper");
	delete preferred;
	looper->Lock();
	looper->Quit();
	other->Quit(); // never run: deleted at once, still locked by its creator
}

TEST(LooperTest, QuitBeforeRunDeletesAtOnce)
{
	Trace trace;
	std::atomic<bool> deleted{false};
	auto* looper = new TracingLooper(trace, &deleted);
	EXPECT_EQ(looper->PostMessage('TEST'), B_OK); // works before Run
	looper->Quit();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(trace.Size(), 0u);
}

// A message the looper has taken but cannot handle yet, because another thread holds its
// lock, is still waiting: a thread that holds the lock and sees nothing waiting knows that
// everything posted before has been handled.
TEST(LooperTest, MessageTakenButNotYetHandledIsStillWaiting)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	ASSERT_EQ(looper->PostMessage('TEST'), B_OK);
	// The looper takes the message at once, then waits for the lock held here.
	bigtime_t until = system_time() + 200000;
	bool waiting = true;
	while (waiting && system_time() < until) {
		waiting = looper->IsMessageWaiting();
		snooze(1000);
	}
	EXPECT_TRUE(waiting);
	EXPECT_EQ(trace.Size(), 0u);
	looper->Unlock();
	EXPECT_TRUE(test::WaitFor([&] { return trace.Size() == 1; }));
	ASSERT_TRUE(looper->Lock());
	EXPECT_FALSE(looper->IsMessageWaiting());
	looper->Quit();
}

TEST(LooperTest, QuitOnItsOwnThreadNeverReturns)
{
	Trace trace;
	std::atomic<bool> deleted{false};
	auto* looper = new TracingLooper(trace, &deleted);
	thread_id thread = looper->Run();
	looper->PostMessage('QUIT');
	looper->PostMessage('TEST'); // queued behind: discarded
	status_t exitValue;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_TRUE(deleted);
	EXPECT_EQ(trace.Get(), std::vector<std::string>{"quitting"});
}

TEST(LooperTest, QuitFromAnotherThreadRunsTheQueueFirstAndWaits)
{
	Trace trace;
	std::atomic<bool> deleted{false};
	auto* looper = new TracingLooper(trace, &deleted);
	looper->Run();
	BMessenger messenger(looper);
	for (int32 i = 0; i < 3; i++) {
		BMessage message('TEST');
		message.AddInt32("index", i);
		looper->PostMessage(&message);
	}
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	// Returned only once the thread ended; QuitRequested() was not asked.
	EXPECT_TRUE(deleted);
	EXPECT_EQ(trace.Get(), (std::vector<std::string>{"looper:0", "looper:1", "looper:2"}));
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('TEST'), B_BAD_PORT_ID);
}

TEST(LooperTest, QuitRequestedMessageAsksTheLooper)
{
	Trace trace;
	std::atomic<bool> deleted{false};
	auto* looper = new TracingLooper(trace, &deleted);
	looper->Run();
	looper->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(test::WaitFor([&] { return deleted.load(); }));
	EXPECT_EQ(trace.Get(), std::vector<std::string>{"quit requested"});
}

TEST(LooperTest, LockWithTimeout)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	ASSERT_TRUE(looper->Lock()); // recursive
	EXPECT_EQ(looper->CountLocks(), 2);
	// Another thread: at once, then with a short timeout.
	status_t results[2];
	std::pair<BLooper*, status_t*> data(looper, results);
	thread_id other = spawn_thread(
		[](void* data) -> int32 {
			auto* results = static_cast<std::pair<BLooper*, status_t*>*>(data);
			results->second[0] = results->first->LockWithTimeout(0);
			results->second[1] = results->first->LockWithTimeout(20000);
			return 0;
		},
		"locker", B_NORMAL_PRIORITY, &data);
	ASSERT_GT(other, 0);
	EXPECT_EQ(resume_thread(other), B_OK);
	EXPECT_EQ(resume_thread(other), B_BAD_THREAD_STATE);
	EXPECT_EQ(wait_for_thread(other, NULL), B_OK);
	status_t fromOther = results[0];
	status_t fromOtherTimed = results[1];
	EXPECT_EQ(fromOther, B_WOULD_BLOCK);
	EXPECT_EQ(fromOtherTimed, B_TIMED_OUT);
	looper->Unlock();
	looper->Quit();
}

// The looper keeps its lock from one queued message to the next only while no other thread
// asks for it.
TEST(LooperTest, AnotherThreadGetsTheLockBetweenQueuedMessages)
{
	class SlowLooper : public BLooper
	{
	public:
		SlowLooper() : BLooper("slow") {}
		void MessageReceived(BMessage*) override
		{
			snooze(2000);
			handled++;
		}
		std::atomic<int32> handled{0};
	};
	const int32 kMessages = 150;
	auto* looper = new SlowLooper;
	looper->Run();
	for (int32 i = 0; i < kMessages; i++)
		ASSERT_EQ(B_OK, looper->PostMessage('SLOW'));
	ASSERT_TRUE(test::WaitFor([&] { return looper->handled > 0; }));
	ASSERT_TRUE(looper->Lock());
	int32 handledWhenLocked = looper->handled;
	looper->Unlock();
	EXPECT_LT(handledWhenLocked, kMessages);
	EXPECT_TRUE(test::WaitFor([&] { return looper->handled == kMessages; }));
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

TEST(LooperTest, FullQueueCodesForOtherThreads)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	looper->Run();
	BMessenger messenger(looper);
	// The looper holds on to its first message; the queue behind it fills up.
	ASSERT_EQ(messenger.SendMessage('WAIT'), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return !looper->IsMessageWaiting(); }));
	BMessage message('TEST');
	for (int32 i = 0; i < B_LOOPER_PORT_DEFAULT_CAPACITY; i++)
		ASSERT_EQ(messenger.SendMessage(&message, (BHandler*)NULL, 0), B_OK) << i;
	EXPECT_EQ(messenger.SendMessage(&message, (BHandler*)NULL, 0), B_WOULD_BLOCK);
	bigtime_t start = system_time();
	EXPECT_EQ(messenger.SendMessage(&message, (BHandler*)NULL, 50000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 50000);
	// PostMessage within the process never waits.
	EXPECT_EQ(looper->PostMessage('TEST'), B_OK);
	looper->fRelease = true;
	EXPECT_TRUE(test::WaitFor([&] { return trace.Size() >= B_LOOPER_PORT_DEFAULT_CAPACITY + 2; }));
	looper->Lock();
	looper->Quit();
}

TEST(LooperTest, SynchronousReplyAndNoReply)
{
	class Answering : public BLooper
	{
	public:
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'ASK ') {
				BMessage reply('ANSR');
				reply.AddInt32("value", 42);
				message->SendReply(&reply);
			}
			// anything else is dropped unanswered
		}
	};
	auto* looper = new Answering;
	looper->Run();
	BMessenger messenger(looper);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage('ASK ', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'ANSR');
	EXPECT_EQ(reply.GetInt32("value", 0), 42);
	ASSERT_EQ(messenger.SendMessage('IGNR', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
	looper->Lock();
	looper->Quit();
}

// Handled messages are reused for later ones: nothing of an earlier message (fields,
// return address, a waiting sender) may show in the next.
TEST(LooperTest, LaterMessagesCarryNothingOfEarlierOnes)
{
	class Recording : public BLooper
	{
	public:
		void MessageReceived(BMessage* message) override
		{
			std::lock_guard<std::mutex> locker(fLock);
			fSeen.push_back(std::to_string(message->what == 'FULL') + ":" +
							std::to_string(message->CountNames(B_ANY_TYPE)) + ":" +
							std::to_string(message->ReturnAddress().IsValid()) + ":" +
							std::to_string(message->IsSourceWaiting()));
		}
		std::vector<std::string> Seen()
		{
			std::lock_guard<std::mutex> locker(fLock);
			return fSeen;
		}

	private:
		std::mutex fLock;
		std::vector<std::string> fSeen;
	};
	auto* looper = new Recording;
	looper->Run();
	BMessenger messenger(looper);
	BMessage full('FULL');
	full.AddInt32("index", 7);
	full.AddString("contact", "alice@example.org");
	BMessage reply;
	for (int round = 0; round < 3; round++) {
		ASSERT_EQ(messenger.SendMessage(&full, looper), B_OK);
		ASSERT_EQ(messenger.SendMessage('BARE'), B_OK);
		ASSERT_EQ(looper->PostMessage('BARE'), B_OK);
	}
	ASSERT_EQ(messenger.SendMessage(&full, &reply), B_OK);
	ASSERT_EQ(messenger.SendMessage('BARE'), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return looper->Seen().size() >= 11; }));
	std::vector<std::string> expected;
	for (int round = 0; round < 3; round++)
		expected.insert(expected.end(), {"1:2:1:0", "0:0:0:0", "0:0:0:0"});
	expected.insert(expected.end(), {"1:2:1:1", "0:0:0:0"});
	EXPECT_EQ(looper->Seen(), expected);
	looper->Lock();
	looper->Quit();
}

// A synchronous sender in its own thread; Done() once SendMessage has returned. It waits
// for its answer a bounded time, so a missing one shows as B_TIMED_OUT.
class WaitingSender
{
public:
	WaitingSender(BMessenger target, uint32 what)
		: fThread([this, target, what] {
			  BMessage message(what);
			  fStatus = target.SendMessage(&message, &fReply, B_INFINITE_TIMEOUT, 10000000);
			  fDone = true;
		  })
	{
	}
	~WaitingSender() { _Join(); }
	bool Done() const { return fDone; }
	// What the sender got: its status, or the code of the reply.
	uint32 Outcome()
	{
		_Join();
		return fStatus == B_OK ? fReply.what : (uint32)fStatus;
	}

private:
	void _Join()
	{
		if (fThread.joinable())
			fThread.join();
	}

	BMessage fReply;
	status_t fStatus = B_ERROR;
	std::atomic<bool> fDone{false};
	std::thread fThread;
};

// A message detached by its handler answers its waiting sender when it ends, however late.
TEST(LooperTest, DetachedMessageAnswersWhenItEnds)
{
	class Detaching : public BLooper
	{
	public:
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'KEEP')
				fKept = DetachCurrentMessage();
		}
		std::atomic<BMessage*> fKept{NULL};
	};
	const char* endings[] = {"deleted", "overwritten"};
	for (const char* ending : endings) {
		SCOPED_TRACE(ending);
		auto* looper = new Detaching;
		looper->Run();
		WaitingSender sender(BMessenger(looper), 'KEEP');
		ASSERT_TRUE(test::WaitFor([&] { return looper->fKept.load() != NULL; }));
		// The looper goes on to the next message; the first sender still waits.
		WaitingSender next(BMessenger(looper), 'NEXT');
		EXPECT_EQ(next.Outcome(), (uint32)B_NO_REPLY);
		EXPECT_FALSE(sender.Done());
		BMessage* kept = looper->fKept.load();
		if (strcmp(ending, "deleted") == 0)
			delete kept;
		else {
			*kept = BMessage('OTHR');
			delete kept;
		}
		EXPECT_EQ(sender.Outcome(), (uint32)B_NO_REPLY);
		looper->Lock();
		looper->Quit();
	}
}

// Quitting on its own thread: the message being handled and those queued behind it answer.
TEST(LooperTest, QuittingLooperAnswersTheMessagesItDrops)
{
	class Quitting : public BLooper
	{
	public:
		void MessageReceived(BMessage* message) override
		{
			if (message->what != 'QUIT')
				return;
			fInside = true;
			while (!fRelease)
				snooze(1000);
			Quit();
		}
		std::atomic<bool> fInside{false};
		std::atomic<bool> fRelease{false};
	};
	auto* looper = new Quitting;
	looper->Run();
	BMessenger messenger(looper);
	WaitingSender quitting(messenger, 'QUIT');
	ASSERT_TRUE(test::WaitFor([&] { return looper->fInside.load(); }));
	WaitingSender queued(messenger, 'LATE');
	ASSERT_TRUE(test::WaitFor([&] { return looper->IsMessageWaiting(); }));
	looper->fRelease = true;
	EXPECT_EQ(quitting.Outcome(), (uint32)B_NO_REPLY);
	EXPECT_EQ(queued.Outcome(), (uint32)B_NO_REPLY);
}

// A reply that waits for an answer in turn gets it from the synchronous sender's copy.
TEST(LooperTest, ReplyToAReplyThroughTheSendersCopy)
{
	class Asking : public BLooper
	{
	public:
		void MessageReceived(BMessage* message) override
		{
			BMessage reply('RPLY');
			BMessage answer;
			message->SendReply(&reply, &answer, B_INFINITE_TIMEOUT, 10000000);
			fAnswer = answer.what;
		}
		std::atomic<uint32> fAnswer{0};
	};
	auto* looper = new Asking;
	looper->Run();
	BMessage reply;
	ASSERT_EQ(BMessenger(looper).SendMessage('ASK ', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'RPLY');
	EXPECT_EQ(looper->fAnswer.load(), 0u) << "the replier was answered before the sender did";
	EXPECT_EQ(reply.SendReply('THX '), B_OK);
	EXPECT_TRUE(test::WaitFor([&] { return looper->fAnswer.load() == 'THX '; }));
	looper->Lock();
	looper->Quit();
}

TEST(LooperTest, MessengerConstruction)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	auto* loose = new TracingHandler("loose", trace);
	status_t status;
	BMessenger none((const BHandler*)NULL, NULL, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	BMessenger unattached(loose, NULL, &status);
	EXPECT_EQ(status, B_MISMATCHED_VALUES);
	BMessenger toLooper(NULL, looper, &status);
	EXPECT_EQ(status, B_OK);
	EXPECT_TRUE(toLooper.IsValid());
	EXPECT_EQ(toLooper, BMessenger(NULL, looper));
	EXPECT_NE(toLooper, BMessenger(looper));
	delete loose;
	looper->Quit();
	EXPECT_FALSE(toLooper.IsValid());
}

TEST(MessageRunnerTest, CountOneDeliversExactlyOnce)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	looper->Run();
	BMessage tick('TICK');
	BMessageRunner runner(BMessenger(looper), &tick, 10000, 1);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return trace.Size() >= 1; }));
	// Ten intervals later there is still only the one.
	snooze(100000);
	BMessage marker('MARK');
	looper->PostMessage(&marker);
	ASSERT_TRUE(test::WaitFor([&] { return trace.Size() >= 2; }));
	EXPECT_EQ(trace.Size(), 2u);
	looper->Lock();
	looper->Quit();
}

// A delivery that finds the target's queue full is not lost: it comes once there is room.
TEST(MessageRunnerTest, AFullQueueDelaysADeliveryWithoutLosingIt)
{
	class Blocked : public BLooper
	{
	public:
		Blocked() : BLooper("blocked", B_NORMAL_PRIORITY, 4) {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'HOLD') {
				fHolding = true;
				while (!fRelease)
					snooze(1000);
			} else if (message->what == 'TICK')
				fTicks++;
		}
		std::atomic<bool> fHolding{false};
		std::atomic<bool> fRelease{false};
		std::atomic<int32> fTicks{0};
	};
	auto* looper = new Blocked;
	looper->Run();
	BMessenger target(looper);
	ASSERT_EQ(target.SendMessage('HOLD'), B_OK);
	ASSERT_TRUE(test::WaitFor([&] { return looper->fHolding.load(); }));
	BMessage filler('FILL');
	while (target.SendMessage(&filler, (BHandler*)NULL, 0) == B_OK) {
	}

	BMessage tick('TICK');
	BMessageRunner once(target, &tick, 1000, 1);
	ASSERT_EQ(once.InitCheck(), B_OK);
	// The one timer thread serves runners in the order they fall due: once this one has
	// ticked twenty times, the first has found the queue full.
	Trace trace;
	auto* clock = new TracingLooper(trace);
	clock->Run();
	BMessageRunner later(BMessenger(clock), &tick, 1000, 20);
	ASSERT_TRUE(test::WaitFor([&] { return trace.Size() >= 20; }));
	EXPECT_EQ(looper->fTicks.load(), 0);

	looper->fRelease = true;
	EXPECT_TRUE(test::WaitFor([&] { return looper->fTicks.load() == 1; }))
		<< "the delivery was lost";
	for (BLooper* each : {(BLooper*)looper, (BLooper*)clock}) {
		each->Lock();
		each->Quit();
	}
}

TEST(MessageRunnerTest, BadCountAndDeletionStops)
{
	Trace trace;
	auto* looper = new TracingLooper(trace);
	looper->Run();
	BMessage tick('TICK');
	BMessageRunner none(BMessenger(looper), &tick, 10000, 0);
	EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
	{
		BMessageRunner forever(BMessenger(looper), &tick, 2000, -1);
		ASSERT_TRUE(test::WaitFor([&] { return trace.Size() >= 3; }));
	}
	// Whatever was queued arrives; nothing after the marker.
	BMessage marker('MARK');
	marker.AddInt32("index", 0);
	looper->PostMessage(&marker);
	ASSERT_TRUE(test::WaitFor([&] { return trace.Get().back() == "looper:0"; }));
	size_t count = trace.Size();
	snooze(30000);
	EXPECT_EQ(trace.Size(), count);
	looper->Lock();
	looper->Quit();
}
