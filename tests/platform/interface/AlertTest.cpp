// BAlert: the layout, the default button, shortcuts, and both forms of Go().
#include <gtest/gtest.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>

#include <math.h>

#include <atomic>
#include <thread>

#include "TestSupport.h"
#include "WindowSupport.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;
using test::HandleOf;

namespace {

// Reads the pixel in column x of row y as 0xRRGGBB. The mask drops the top byte, so comparisons
// leave alpha out. Nothing checks the coordinates: callers must stay inside the image.
uint32
Pixel(const BPrivate::DisplayImage& image, int32 x, int32 y)
{
	return image.pixels[size_t(y) * image.width + x] & 0xffffff;
}

// Builds the same 0xRRGGBB value that Pixel() returns, so the two compare as plain integers: red
// 1, green 2, blue 3 give 0x010203.
uint32
Packed(rgb_color color)
{
	return (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

// Keeps the "which" of the message that an alert's invoker sends.
class Receiver : public BLooper
{
public:
	// Run() starts the looper's own thread, so from here on the object is ended with Lock() and
	// Quit(), not with delete.
	Receiver() : BLooper("receiver") { Run(); }
	void MessageReceived(BMessage* message) override
	{
		// A message without "which" stores -100 rather than -1, so the wait for an answer still
		// ends and the comparison then fails.
		if (message->what == 'done')
			fWhich = message->GetInt32("which", -100);
	}
	// Written by the looper's thread and polled by the test's, hence atomic. -1 means that no
	// answer has come yet; button indexes start at 0.
	std::atomic<int32> fWhich{-1};
};

// Registered while statics are initialised, before any test runs; googletest takes ownership and
// deletes it.
testing::Environment* const sApp =
	testing::AddGlobalTestEnvironment(new test::AppEnvironment("application/x-vnd.be-alert-test"));

} // namespace

TEST(AlertTest, LaysItselfOutAsThePlatformDoes)
{
	BAlert* alert = new BAlert("layout", "Short text.", "Cancel", "OK");
	BRect frame = alert->Frame();
	EXPECT_EQ(310, frame.Width());
	EXPECT_EQ(B_MODAL_WINDOW, alert->Type());
	EXPECT_TRUE(alert->Flags() & B_NOT_CLOSABLE);
	EXPECT_TRUE(alert->Flags() & B_NOT_RESIZABLE);
	// Centred on the 1280x800 screen, a quarter down.
	EXPECT_EQ(floorf((1279 - 310) / 2.0f), frame.left);
	// A BRect's width is right minus left, so the 1280x800 screen counts as 1279 by 799. With a
	// width of 310 the left edge is floor(969 / 2) = 484.
	EXPECT_EQ(floorf((799 - frame.Height()) / 4), frame.top);

	BButton* ok = alert->ButtonAt(1);
	BButton* cancel = alert->ButtonAt(0);
	ASSERT_NE(nullptr, ok);
	ASSERT_NE(nullptr, cancel);
	EXPECT_EQ(NULL, alert->ButtonAt(2));
	// The button's frame is relative to its parent view, the alert's to the screen, so the button
	// is converted before the edges are compared.
	BRect okFrame = ok->ConvertToScreen(ok->Bounds());
	EXPECT_EQ(frame.right - 6, okFrame.right);
	EXPECT_EQ(frame.bottom - 6, okFrame.bottom);
	EXPECT_EQ(75, okFrame.Width());
	EXPECT_EQ(75, cancel->Frame().Width());
	EXPECT_LT(cancel->Frame().right, ok->Frame().left);
	EXPECT_TRUE(ok->IsDefault());
	EXPECT_EQ(ok, alert->DefaultButton());
	// The difference of the two screen positions gives the text's offset in the window, whatever
	// views lie between.
	EXPECT_EQ(55, alert->FindView("_tv_")->ConvertToScreen(BPoint(0, 0)).x - frame.left);

	alert->Show();
	BPrivate::DisplayImage image;
	ASSERT_TRUE(Display::Default().Content(HandleOf("layout"), image));
	uint32 panel = Packed(ui_color(B_PANEL_BACKGROUND_COLOR));
	uint32 strip = Packed(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
	// This row is far below the icon, so only the two backgrounds meet here: the strip takes
	// columns 0 to 29, the panel starts at 30.
	int32 bottom = image.height - 2;
	EXPECT_EQ(strip, Pixel(image, 0, bottom));
	EXPECT_EQ(strip, Pixel(image, 29, bottom));
	EXPECT_EQ(panel, Pixel(image, 30, bottom));
	// The info icon sits across the strip's edge at (18, 6).
	int32 iconPixels = 0;
	// The square spans 32 by 32 pixels, columns 18 to 49, and so crosses the strip's edge at 30.
	// Both background colours have to be left out of the count.
	for (int32 y = 6; y < 38; y++) {
		for (int32 x = 18; x < 50; x++) {
			uint32 pixel = Pixel(image, x, y);
			iconPixels += pixel != panel && pixel != strip;
		}
	}
	EXPECT_GT(iconPixels, 200);
	EXPECT_EQ(strip, Pixel(image, 10, 20));
	// Quit() needs the lock and deletes the alert, so the pointer must not be used afterwards.
	alert->Lock();
	alert->Quit();
}

TEST(AlertTest, GrowsForLongTextAndWideButtons)
{
	BAlert* alert = new BAlert(
		"long",
		"A much longer text that has to be wrapped over several lines, because it does not fit "
		"into one line of an alert that is only three hundred pixels wide.",
		"A button with a long label", "Another long button label", "Third", B_WIDTH_FROM_LABEL,
		B_STOP_ALERT);
	EXPECT_GT(alert->Frame().Width(), 310);
	BView* text = alert->FindView("_tv_");
	ASSERT_NE(nullptr, text);
	EXPECT_GT(text->Frame().Height(), 30);
	// The buttons stay below the text.
	EXPECT_GT(alert->ButtonAt(0)->Frame().top, text->Frame().bottom);
	alert->Lock();
	alert->Quit();
}

TEST(AlertTest, KeysClickTheDefaultButtonOrTheirShortcut)
{
	struct Case
	{
		const char* keys; // pressed in turn
		int32 which;
	};
	// The buttons are Cancel 0, Quit 1 and Save 2. Enter takes the default, the last one; Escape
	// and q work through the shortcuts set below. In the last case the alert must survive the x
	// for Escape to answer 0.
	const Case cases[] = {
		{"\n", 2}, {"\x1b", 0}, {"q", 1}, {"x\x1b", 0}, // a key that is no shortcut does nothing
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.keys));
		Receiver* receiver = new Receiver;
		BAlert* alert = new BAlert("keys", "Choose.", "Cancel", "Quit", "Save");
		alert->SetShortcut(0, B_ESCAPE);
		alert->SetShortcut(1, 'q');
		EXPECT_EQ(B_ESCAPE, alert->Shortcut(0));
		EXPECT_EQ(0, alert->Shortcut(2));
		// With an invoker, Go() returns at once and the answer comes later as a message. The alert
		// may delete itself from then on, so the code below finds it by title and leaves the
		// pointer alone.
		EXPECT_EQ(B_OK, alert->Go(new BInvoker(new BMessage('done'), receiver)));
		for (const char* key = c.keys; *key != '\0'; key++)
			Display::Default().Deliver(HandleOf("keys"), test::Key(std::string(1, *key).c_str()));
		ASSERT_TRUE(test::WaitFor([&] { return receiver->fWhich != -1; }));
		EXPECT_EQ(c.which, receiver->fWhich);
		// The next case opens an alert with the same title; if this one were still there,
		// HandleOf() could find the wrong window.
		ASSERT_TRUE(test::WaitFor([&] { return HandleOf("keys") == -1; }));
		// The receiver goes last, since it is the target of the alert's invoker.
		receiver->Lock();
		receiver->Quit();
	}
}

TEST(AlertTest, GoWaitsForTheClickedButtonAndTheAlertDeletesItself)
{
	// No button has the index -100, so finding it unchanged while the alert is on screen shows
	// that Go() is still waiting.
	std::atomic<int32> result{-100};
	BPoint first;
	// Go() is called by the thread that made the alert, which holds its lock.
	std::thread waiter([&] {
		BAlert* alert = new BAlert("waiting", "Wait for me.", "First", "Second");
		// Worked out before Go(), because the alert is gone once that returns. The test's thread
		// reads it only after the alert is shown, by which time it has been written.
		first = alert->ButtonAt(0)->Frame().LeftTop() + BPoint(10, 5);
		result = alert->Go();
	});
	ASSERT_TRUE(test::WaitFor([] { return test::DisplayShows("waiting"); }));
	EXPECT_EQ(-100, result);
	Display::Default().Deliver(HandleOf("waiting"),
							   test::Mouse(DisplayEvent::kMouseDown, first.x, first.y));
	Display::Default().Deliver(HandleOf("waiting"),
							   test::Mouse(DisplayEvent::kMouseUp, first.x, first.y));
	// The result is stored after Go() returns, so it can be read only once the thread has ended.
	waiter.join();
	EXPECT_EQ(0, result);
	EXPECT_EQ(-1, HandleOf("waiting"));
}
