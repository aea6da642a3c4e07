// BApplication in this process: the signature check and QuitRequested() asking windows.
#include <gtest/gtest.h>

#include <Application.h>
#include <Looper.h>
#include <Message.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/WindowList.h"
#include "TestSupport.h"

namespace {

// Stands in for a BWindow: a looper on the application's window list.
class FakeWindow : public BLooper
{
public:
	FakeWindow(std::atomic<bool>& agree, std::vector<int>& order, int id)
		: BLooper("window"), fAgree(agree), fOrder(order), fId(id)
	{
		BPrivate::RegisterWindow(this, NULL);
	}
	// A looper deletes itself when it quits, so a window that agreed drops off the list here and
	// CountWindows() falls.
	~FakeWindow() override { BPrivate::UnregisterWindow(this); }
	bool QuitRequested() override
	{
		fOrder.push_back(fId);
		return fAgree;
	}

private:
	std::atomic<bool>& fAgree;
	std::vector<int>& fOrder;
	int fId;
};

class TestApp : public BApplication
{
public:
	TestApp(status_t* status) : BApplication("application/x-vnd.test-app", status) {}
	void ReadyToRun() override { fReady++; }
	std::atomic<int> fReady{0};
};

} // namespace

TEST(ApplicationTest, SignatureMustBeAnApplicationType)
{
	for (const char* signature : {"text/plain", "application/", "not a type"}) {
		// Starts as B_OK, so a constructor that leaves the status alone fails the check.
		status_t status = B_OK;
		BApplication app(signature, &status);
		EXPECT_EQ(status, B_BAD_VALUE) << signature;
		EXPECT_EQ(app.InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(be_app, (BApplication*)NULL);
	}
}

TEST(ApplicationTest, QuitRequestedAsksEveryWindowAndStopsAtARefusal)
{
	status_t status;
	TestApp app(&status);
	ASSERT_EQ(status, B_OK);
	EXPECT_EQ(be_app, &app);
	EXPECT_TRUE(be_app_messenger.IsValid());

	std::atomic<bool> firstAgrees{true}, secondAgrees{false};
	std::vector<int> order;
	auto* first = new FakeWindow(firstAgrees, order, 1);
	auto* second = new FakeWindow(secondAgrees, order, 2);
	first->Run();
	second->Run();
	EXPECT_EQ(app.CountWindows(), 2);

	// app.Run() holds the main thread until the application quits, so the requests come from a
	// second thread.
	std::thread asker([&] {
		// The first round ends at the window that refuses: the application goes on.
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		// The request was sent without waiting for a reply; the falling count tells that the first
		// window has gone.
		test::WaitFor([&] { return BPrivate::CountWindows() == 1; });
		BMessage reply;
		// Waiting for the reply means both refused rounds are over before secondAgrees changes.
		be_app_messenger.SendMessage(B_QUIT_REQUESTED, &reply);
		EXPECT_FALSE(reply.GetBool("result", true));
		secondAgrees = true;
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	asker.join();
	EXPECT_EQ(app.fReady, 1);
	EXPECT_EQ(BPrivate::CountWindows(), 0);
	// Round one asks 1, which agrees, then 2, which refuses. With window 1 gone, rounds two and
	// three ask just 2, giving 1, 2, 2, 2.
	EXPECT_EQ(order, (std::vector<int>{1, 2, 2, 2}));
}
