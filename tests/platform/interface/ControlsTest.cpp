// The controls that alerts are made of: BButton's clicks and keys, BControl's invocation
// message, BInvoker's target, and BScrollBar scrolling its target.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <Looper.h>
#include <Message.h>
#include <ScrollBar.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include <math.h>

#include <atomic>
#include <mutex>

#include "TestSupport.h"
#include "WindowSupport.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;

namespace {

// Counts the invocations it receives and keeps the last one.
class Receiver : public BLooper
{
public:
	Receiver() : BLooper("receiver") { Run(); }
	void MessageReceived(BMessage* message) override
	{
		// A mark only sets its flag: the check below then returns, so it never adds to the count.
		if (message->what == 'mark')
			fMarked = true;
		if (message->what != 'push')
			return;
		std::lock_guard<std::mutex> lock(fLock);
		fLast = *message;
		// Raised after the message is stored, so a thread that sees the new count gets that
		// message, or a later one, from Last().
		fCount++;
	}
	int32 Count() { return fCount; }
	// Returns a copy made under the lock, so the caller can read it while the looper's thread
	// takes in more messages.
	BMessage Last()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fLast;
	}

	std::atomic<bool> fMarked{false};

private:
	std::mutex fLock;
	BMessage fLast;
	std::atomic<int32> fCount{0};
};

testing::Environment* const sApp = testing::AddGlobalTestEnvironment(
	new test::AppEnvironment("application/x-vnd.be-controls-test"));

} // namespace

TEST(ControlsTest, ButtonInvokesOnAReleaseInsideOrOnEnterAndSpace)
{
	struct Case
	{
		const char* name;
		bool enabled;
		float releaseX; // in the window; the button covers 10..89
		const char* key;
		int32 invocations;
	};
	// A release at 150 is outside the button but still inside the window, which is 200 pixels
	// wide. The -1 of the key cases is never used.
	const Case cases[] = {
		{"click inside", true, 50, NULL, 1}, {"released outside", true, 150, NULL, 0},
		{"disabled", false, 50, NULL, 0},	 {"Enter", true, -1, "\n", 1},
		{"Space", true, -1, " ", 1},		 {"other key", true, -1, "x", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Receiver* receiver = new Receiver;
		BWindow* window = new BWindow(BRect(40, 40, 239, 139), "buttons", B_TITLED_WINDOW, 0);
		BButton* button =
			new BButton(BRect(10, 10, 89, 39), "button", "Push", new BMessage('push'));
		button->SetTarget(receiver);
		button->SetEnabled(c.enabled);
		window->AddChild(button);
		// Keys go to the focused view. The button has to be in the window first, as focus belongs
		// to a window.
		button->MakeFocus(true);
		window->Show();
		Display& display = Display::Default();
		int32 handle = test::HandleOf("buttons");
		if (c.key == NULL) {
			display.Deliver(handle, test::Mouse(DisplayEvent::kMouseDown, 50, 20));
			// The move comes before the release, so the button sees the pointer leave it while the
			// mouse is still down.
			display.Deliver(handle, test::Mouse(DisplayEvent::kMouseMoved, c.releaseX, 20));
			display.Deliver(handle, test::Mouse(DisplayEvent::kMouseUp, c.releaseX, 20));
		} else
			display.Deliver(handle, test::Key(c.key));
		// The window has handled the input once its queue is empty and the button is up.
		ASSERT_TRUE(test::WaitFor([&] {
			// The window handles messages with its lock held. An empty queue seen under the lock
			// therefore means that the last message is finished, not just taken off the queue.
			window->Lock();
			bool idle = !window->IsMessageWaiting();
			bool released = button->Value() == B_CONTROL_OFF;
			window->Unlock();
			return idle && released;
		}));
		if (c.invocations > 0)
			ASSERT_TRUE(test::WaitFor([&] { return receiver->Count() == c.invocations; }));
		else {
			// Anything the button sent arrives before this.
			receiver->PostMessage('mark');
			// The button is already up and the window idle, so whatever was sent is in the
			// receiver's queue ahead of the mark. A count of 0 after it proves that nothing was
			// sent, with no fixed delay.
			ASSERT_TRUE(test::WaitFor([&] { return receiver->fMarked.load(); }));
			EXPECT_EQ(0, receiver->Count());
		}
		if (c.invocations > 0) {
			BMessage last = receiver->Last();
			void* source = NULL;
			EXPECT_EQ(B_OK, last.FindPointer("source", &source));
			EXPECT_EQ(button, source);
			EXPECT_GT(last.GetInt64("when", 0), 0);
			EXPECT_EQ(B_CONTROL_OFF, last.GetInt32("be:value", -1));
		}
		// The window goes before the receiver, because its button still targets the receiver.
		// Quitting the window deletes the button too.
		window->Lock();
		window->Quit();
		receiver->Lock();
		receiver->Quit();
	}
}

TEST(ControlsTest, ControlWithoutTargetInvokesItsWindow)
{
	struct Window : BWindow
	{
		Window() : BWindow(BRect(0, 0, 99, 99), "target", B_TITLED_WINDOW, 0) {}
		void MessageReceived(BMessage* message) override
		{
			// Other messages must go on to BWindow, which handles the window's own events.
			if (message->what == 'push')
				fPushed = true;
			else
				BWindow::MessageReceived(message);
		}
		std::atomic<bool> fPushed{false};
	};
	Window* window = new Window;
	BButton* button = new BButton(BRect(0, 0, 50, 20), "button", "Push", new BMessage('push'));
	window->AddChild(button);
	// No target was ever set: attaching the button to the window is what made the window its
	// target.
	EXPECT_EQ(window, button->Target());
	window->Show();
	// The lock covers only the call. Invoke() posts the message, and the window's thread can
	// handle it only after the unlock, so waiting with the lock held would never succeed.
	window->Lock();
	EXPECT_EQ(B_OK, button->Invoke());
	window->Unlock();
	EXPECT_TRUE(test::WaitFor([&] { return window->fPushed.load(); }));
	window->Lock();
	window->Quit();
}

TEST(ControlsTest, InvokerWithoutMessageFails)
{
	BInvoker invoker;
	EXPECT_EQ(B_BAD_VALUE, invoker.Invoke());
	EXPECT_EQ(0u, invoker.Command());
	// The invoker takes ownership of the message, so the test does not delete it.
	invoker.SetMessage(new BMessage('abcd'));
	EXPECT_EQ('abcd', invoker.Command());
}

TEST(ControlsTest, ScrollBarClampsItsValueAndScrollsItsTarget)
{
	BWindow* window = new BWindow(BRect(0, 0, 199, 199), "scrolling", B_TITLED_WINDOW, 0);
	BView* target = new BView(BRect(0, 0, 184, 199), "target", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	BScrollBar* bar = new BScrollBar(BRect(185, 0, 199, 199), "bar", target, 0, 300, B_VERTICAL);
	window->AddChild(target);
	window->AddChild(bar);
	struct Case
	{
		float set;
		float value;
	};
	// The range is 0 to 300: 400 stops at 300, -5 at 0, and 10.4 is rounded to 10. The target's
	// bounds must start at the value kept, not the one asked for.
	for (Case c : {Case{120, 120}, Case{400, 300}, Case{-5, 0}, Case{10.4f, 10}}) {
		bar->SetValue(c.set);
		EXPECT_EQ(c.value, bar->Value()) << c.set;
		EXPECT_EQ(c.value, target->Bounds().top) << c.set;
	}
	// The value is 10 from the last case, so the smaller range has to pull it down to 5 without a
	// call to SetValue().
	bar->SetRange(0, 5);
	EXPECT_EQ(5, bar->Value());
	// The window was never shown, so the thread that made it still holds its lock and Quit() needs
	// no Lock() before it.
	window->Quit();
}

TEST(ControlsTest, StringViewShowsItsTextAtItsPreferredSize)
{
	BStringView view(BRect(0, 0, 10, 10), "label", "Some text");
	float width, height;
	view.GetPreferredSize(&width, &height);
	// The preferred width is the text's width rounded up to a whole number. It depends neither on
	// the 10 by 10 frame nor on a window, as the view is never attached to one.
	EXPECT_EQ(ceilf(be_plain_font->StringWidth("Some text")), width);
	EXPECT_GT(height, 10);
	EXPECT_STREQ("Some text", view.InspectText());
	view.SetText("Other");
	EXPECT_STREQ("Other", view.Text());
}
