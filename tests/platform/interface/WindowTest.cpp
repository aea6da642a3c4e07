// BWindow: the Show/Hide counter, input routing, frame changes and their hooks, the update
// cycle, the close box, workspaces and focus, on the headless display.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <MessageFilter.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <math.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WindowSupport.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;
using test::DisplayShows;
using test::HandleOf;
using test::Key;
using test::Mouse;

namespace {

// What the hooks saw, in order, from whichever thread.
class Log
{
public:
	void Add(const std::string& entry)
	{
		// Entries come from the window's thread as well as the test's, so each access takes the
		// lock.
		std::lock_guard<std::mutex> lock(fLock);
		fEntries.push_back(entry);
	}
	std::vector<std::string> Entries()
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Returns a copy made under the lock; the caller can compare it while the window's thread
		// goes on adding entries.
		return fEntries;
	}
	bool Has(const std::string& entry)
	{
		std::lock_guard<std::mutex> lock(fLock);
		// Matches an entire entry, not a part of one, so a wait for "mark" cannot end early on a
		// longer entry.
		return std::find(fEntries.begin(), fEntries.end(), entry) != fEntries.end();
	}

private:
	std::mutex fLock;
	std::vector<std::string> fEntries;
};

class RecordingView : public BView
{
public:
	RecordingView(BRect frame, const char* name, Log& log, uint32 flags = B_WILL_DRAW,
				  uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP)
		: BView(frame, name, mode, flags), fLog(log)
	{
	}
	// Makes the deletion visible to the test without touching the view again. The log must
	// therefore outlive the window that owns the view.
	~RecordingView() { fLog.Add(std::string(Name()) + ":deleted"); }

	void MouseDown(BPoint where) override
	{
		// The point is in the view's own coordinates and is cut to whole numbers, so an entry
		// reads like "inner:down 5,6".
		fLog.Add(std::string(Name()) + ":down " + std::to_string(int(where.x)) + "," +
				 std::to_string(int(where.y)));
	}
	void MouseUp(BPoint where) override
	{
		fLog.Add(std::string(Name()) + ":up " + std::to_string(int(where.x)) + "," +
				 std::to_string(int(where.y)));
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		fLog.Add(std::string(Name()) + ":key " + bytes);
	}
	void FrameResized(float width, float height) override
	{
		fLog.Add(std::string(Name()) + ":resized " + std::to_string(int(width)) + "x" +
				 std::to_string(int(height)));
	}
	void Draw(BRect) override
	{
		fDraws++;
		// These components are c8, 0a and 1e in hexadecimal, so in the display's image a painted
		// pixel reads 0xffc80a1e.
		SetHighColor(200, 10, 30);
		FillRect(Bounds());
	}

	// Atomic because Draw can run in the window's thread while the test polls the count.
	std::atomic<int> fDraws{0};

private:
	Log& fLog;
};

class RecordingWindow : public BWindow
{
public:
	// The default frame spans 199 by 99 between its edges, which makes a picture of 200 x 100
	// pixels.
	RecordingWindow(const char* title, Log& log, uint32 flags = 0,
					uint32 workspaces = B_CURRENT_WORKSPACE, BRect frame = BRect(50, 60, 249, 159))
		: BWindow(frame, title, B_TITLED_WINDOW, flags, workspaces), fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// A key ends up here when no view has the focus. Several tests send one last to learn that
		// the events before it have been handled.
		if (message->what == B_KEY_DOWN)
			fLog.Add(std::string("window:key ") + message->GetString("bytes", ""));
		else if (message->what == 'mark')
			fLog.Add("mark");
		// Everything goes on to the base class, including the messages just logged; otherwise the
		// window would lose its normal handling of them.
		BWindow::MessageReceived(message);
	}
	void FrameResized(float width, float height) override
	{
		fLog.Add("window:resized " + std::to_string(int(width)) + "x" +
				 std::to_string(int(height)));
	}
	void FrameMoved(BPoint where) override
	{
		fLog.Add("window:moved " + std::to_string(int(where.x)) + "," +
				 std::to_string(int(where.y)));
	}
	void WorkspaceActivated(int32 workspace, bool active) override
	{
		fLog.Add("workspace " + std::to_string(workspace) + (active ? " on" : " off"));
	}
	bool QuitRequested() override
	{
		fLog.Add("window:quit requested");
		// Agreeing lets the window go on to quit; the log entry shows that it was asked first.
		return true;
	}

private:
	Log& fLog;
};

void
Quit(BWindow* window)
{
	// Quit has to be called with the window locked, and it also deletes the window. The pointer
	// must not be used after this helper returns.
	if (window->Lock())
		window->Quit();
}

// Registered during static initialisation, before the tests run, so the application exists when
// the first window is made. GoogleTest owns the environment and deletes it.
testing::Environment* const sApp =
	testing::AddGlobalTestEnvironment(new test::AppEnvironment("application/x-vnd.be-window-test"));

} // namespace

TEST(WindowTest, NewWindowIsHiddenLockedAndWithoutThreadUntilFirstShow)
{
	Log log;
	RecordingWindow* window = new RecordingWindow("new window", log);
	EXPECT_TRUE(window->IsHidden());
	EXPECT_TRUE(window->IsLocked());
	// The lock belongs to the thread that made the window, so the test can set the window up
	// without calling Lock.
	EXPECT_EQ(find_thread(NULL), window->LockingThread());
	EXPECT_FALSE(DisplayShows("new window"));
	// Bounds start at (0, 0) whatever the position: 249 - 50 = 199 and 159 - 60 = 99.
	EXPECT_EQ(BRect(0, 0, 199, 99), window->Bounds());

	// The first Show starts the window's thread and gives up the lock held since construction.
	// From here on the test must lock the window like any other thread.
	window->Show();
	EXPECT_FALSE(window->IsLocked());
	EXPECT_GE(window->Thread(), 0);
	EXPECT_TRUE(DisplayShows("new window"));
	Quit(window);
}

TEST(WindowTest, ShowAndHideNest)
{
	struct Case
	{
		const char* calls; // S = Show, H = Hide
		bool hidden;
	};
	// Think of a counter that starts at one: Show lowers it, Hide raises it, and the window is
	// hidden while it is above zero. "HS" gives 1 + 1 - 1 = 1, still hidden. "SSH" gives 1 - 1 - 1
	// + 1 = 0, shown, so extra calls to Show count as well.
	const Case cases[] = {
		{"S", false},  {"SH", true},   {"HS", true},   {"HSS", false},
		{"SS", false}, {"SSH", false}, {"SSHH", true}, {"SHS", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.calls);
		Log log;
		std::string title = std::string("nest ") + c.calls;
		RecordingWindow* window = new RecordingWindow(title.c_str(), log);
		for (const char* call = c.calls; *call != '\0'; call++) {
			// Once the thread runs, the window is locked like any other looper.
			bool running = window->Thread() >= 0;
			if (running)
				window->Lock();
			if (*call == 'S')
				window->Show();
			else
				window->Hide();
			// Uses the state from before the call. The Show that starts the thread releases the
			// construction lock itself, so an Unlock after it would have no matching Lock.
			if (running)
				window->Unlock();
		}
		window->Lock();
		EXPECT_EQ(c.hidden, window->IsHidden());
		// The title contains the sequence of calls, so the lookup finds the window of this case
		// and no other.
		EXPECT_EQ(!c.hidden, DisplayShows(title.c_str()));
		if (window->Thread() >= 0)
			window->Quit();
		else
			window->Quit(); // before Run: deletes the object
	}
}

// Common filters first, then the target view's own filters, then the hook; a filter that
// skips ends the road.
TEST(WindowTest, MouseDownPassesCommonFiltersThenViewFiltersThenTheHook)
{
	// The expected list is the entire log in order, so a filter or hook that runs when it should
	// not fails the case just as a missing one does.
	struct Case
	{
		bool commonSkips;
		bool viewSkips;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		{false, false, {"common target=inner", "view filter", "inner:down 5,6", "window:key x"}},
		{true, false, {"common target=inner", "window:key x"}},
		{false, true, {"common target=inner", "view filter", "window:key x"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.commonSkips << c.viewSkips);
		Log log;
		RecordingWindow* window = new RecordingWindow("routing", log);
		RecordingView* outer = new RecordingView(BRect(10, 10, 109, 79), "outer", log);
		RecordingView* inner = new RecordingView(BRect(20, 20, 59, 49), "inner", log);
		window->AddChild(outer);
		outer->AddChild(inner);

		struct RecordingFilter : BMessageFilter
		{
			// The filter is bound to mouse presses, so the key sent afterwards passes untouched
			// even when this filter skips.
			RecordingFilter(Log& log, const char* what, bool skips)
				: BMessageFilter(B_MOUSE_DOWN), fLog(log), fWhat(what), fSkips(skips)
			{
			}
			filter_result Filter(BMessage*, BHandler** target) override
			{
				if (fWhat == "common") {
					// The target's name shows that the window looks up the view under the mouse
					// before it runs the common filters.
					BView* view = dynamic_cast<BView*>(*target);
					fLog.Add("common target=" + std::string(view != NULL ? view->Name() : "?"));
				} else
					fLog.Add(fWhat);
				// Skipping drops the message: neither the later filters nor the hook see it.
				return fSkips ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
			}
			Log& fLog;
			std::string fWhat;
			bool fSkips;
		};
		// Added before Show, while the construction lock is still held and no thread dispatches
		// yet. The window and the view take over their filters, so the test does not delete them.
		window->AddCommonFilter(new RecordingFilter(log, "common", c.commonSkips));
		inner->AddFilter(new RecordingFilter(log, "view filter", c.viewSkips));
		window->Show();

		// In the window: outer at 10,10, inner at 20,20 within it.
		int32 handle = HandleOf("routing");
		Display::Default().Deliver(handle, Mouse(DisplayEvent::kMouseDown, 35, 36));
		// Nothing has the focus, so the key goes to the window: it marks the end.
		Display::Default().Deliver(handle, Key("x"));
		// Events are handled in order, so once the key is logged the mouse press has gone as far
		// as it ever will. That also makes the absence of an entry meaningful.
		ASSERT_TRUE(test::WaitFor([&] { return log.Has("window:key x"); }));
		EXPECT_EQ(c.expected, log.Entries());
		Quit(window);
	}
}

TEST(WindowTest, MouseGoesToTheDeepestShownViewAndKeysToTheFocus)
{
	Log log;
	RecordingWindow* window = new RecordingWindow("targets", log);
	RecordingView* outer = new RecordingView(BRect(10, 10, 109, 79), "outer", log);
	RecordingView* inner = new RecordingView(BRect(20, 20, 59, 49), "inner", log);
	window->AddChild(outer);
	outer->AddChild(inner);
	// With the inner view hidden, the first press at (35, 36) must land in the outer one, at 35 -
	// 10 = 25 and 36 - 10 = 26.
	inner->Hide();
	window->Show();
	int32 handle = HandleOf("targets");
	Display& display = Display::Default();

	display.Deliver(handle, Mouse(DisplayEvent::kMouseDown, 35, 36));
	display.Deliver(handle, Key("a"));
	ASSERT_TRUE(test::WaitFor([&] { return log.Has("window:key a"); }));

	// The window's thread is running now, so views may be changed only under the lock.
	window->Lock();
	inner->Show();
	inner->MakeFocus(true);
	EXPECT_EQ(inner, window->CurrentFocus());
	window->Unlock();
	// The same point as before, but the inner view is shown again and receives it at 25 - 20 = 5
	// and 26 - 20 = 6.
	display.Deliver(handle, Mouse(DisplayEvent::kMouseDown, 35, 36));
	display.Deliver(handle, Key("b"));
	ASSERT_TRUE(test::WaitFor([&] { return log.Has("inner:key b"); }));

	std::vector<std::string> expected = {"outer:down 25,26", "window:key a", "inner:down 5,6",
										 "inner:key b"};
	EXPECT_EQ(expected, log.Entries());
	Quit(window);
}

TEST(WindowTest, PressedViewKeepsTheMouseUntilTheButtonIsReleased)
{
	Log log;
	RecordingWindow* window = new RecordingWindow("grab", log);
	window->AddChild(new RecordingView(BRect(10, 10, 49, 49), "left", log));
	window->AddChild(new RecordingView(BRect(100, 10, 149, 49), "right", log));
	window->Show();
	int32 handle = HandleOf("grab");
	Display& display = Display::Default();
	display.Deliver(handle, Mouse(DisplayEvent::kMouseDown, 20, 20));
	// The release happens over the right view but belongs to the one that was pressed. It is
	// reported in that view's coordinates, outside its bounds: 120 - 10 = 110 and 20 - 10 = 10.
	display.Deliver(handle, Mouse(DisplayEvent::kMouseUp, 120, 20));
	// Released, the mouse goes to the view under it again.
	display.Deliver(handle, Mouse(DisplayEvent::kMouseDown, 120, 20));
	display.Deliver(handle, Mouse(DisplayEvent::kMouseUp, 121, 21));
	ASSERT_TRUE(test::WaitFor([&] { return log.Has("right:up 21,11"); }));
	// The second press starts afresh: 120 - 100 = 20 for the right view, and its release follows
	// at 21,11.
	std::vector<std::string> expected = {"left:down 10,10", "left:up 110,10", "right:down 20,10",
										 "right:up 21,11"};
	EXPECT_EQ(expected, log.Entries());
	Quit(window);
}

TEST(WindowTest, ResizeMovesChildrenAtOnceAndReportsLaterOnlyWithFrameEvents)
{
	Log log;
	RecordingWindow* window = new RecordingWindow("resizing", log);
	RecordingView* plain =
		new RecordingView(BRect(0, 0, 99, 49), "plain", log, B_WILL_DRAW, B_FOLLOW_ALL_SIDES);
	RecordingView* framed = new RecordingView(BRect(100, 50, 199, 99), "framed", log,
											  B_WILL_DRAW | B_FRAME_EVENTS, B_FOLLOW_ALL_SIDES);
	window->AddChild(plain);
	window->AddChild(framed);
	window->Show();

	window->Lock();
	// Amounts are rounded to whole pixels: 20.4 becomes 20 and 9.6 becomes 10, so the frame's
	// right edge goes from 249 to 269 and its bottom from 159 to 169.
	window->ResizeBy(20.4f, 9.6f);
	EXPECT_EQ(BRect(50, 60, 269, 169), window->Frame());
	EXPECT_EQ(BRect(0, 0, 219, 109), window->Bounds());
	EXPECT_EQ(BRect(0, 0, 119, 59), plain->Frame());
	EXPECT_EQ(BRect(100, 50, 219, 109), framed->Frame());
	// The hooks come later, as messages, and the window is still locked.
	EXPECT_TRUE(log.Entries().empty());
	window->MoveTo(10.6f, 20.4f);
	// The position is rounded too, to (11, 20), and the size is kept: 11 + 219 = 230 and 20 + 109
	// = 129.
	EXPECT_EQ(BRect(11, 20, 230, 129), window->Frame());
	window->Unlock();

	ASSERT_TRUE(test::WaitFor([&] { return log.Has("window:moved 11,20"); }));
	// The plain view changed its size as well but has no B_FRAME_EVENTS, so it is missing here.
	// The flagged child reports before the window, and the move comes last.
	std::vector<std::string> expected = {"framed:resized 119x59", "window:resized 219x109",
										 "window:moved 11,20"};
	EXPECT_EQ(expected, log.Entries());
	Quit(window);
}

TEST(WindowTest, InvalidationsCoalesceIntoOneUpdateThatReachesTheDisplay)
{
	Log log;
	RecordingWindow* window = new RecordingWindow("updates", log);
	RecordingView* view = new RecordingView(BRect(10, 10, 29, 19), "painted", log);
	window->AddChild(view);
	window->Show();
	int32 handle = HandleOf("updates");

	BPrivate::DisplayImage image;
	// Reads back what the display holds rather than what the view believes it drew. Pixels are
	// stored row by row, so (15, 15) is at 15 * 200 + 15, inside the painted view.
	ASSERT_TRUE(Display::Default().Content(handle, image));
	ASSERT_EQ(200, image.width);
	ASSERT_EQ(100, image.height);
	// Show drew the first picture before the window appeared.
	EXPECT_EQ(0xffc80a1eu, image.pixels[15 * 200 + 15]);
	// The test counts from here, so it does not depend on how many times Show itself made the view
	// draw.
	int drawsAfterShow = view->fDraws;

	// While the test holds the lock the window's thread cannot draw, so all three calls fall into
	// the same pending update.
	window->Lock();
	for (int i = 0; i < 3; i++)
		view->Invalidate();
	window->Unlock();
	ASSERT_TRUE(test::WaitFor([&] { return view->fDraws == drawsAfterShow + 1; }));
	// A message that arrives after the update proves no second one was queued.
	window->PostMessage('mark');
	ASSERT_TRUE(test::WaitFor([&] { return log.Has("mark"); }));
	EXPECT_EQ(drawsAfterShow + 1, view->fDraws);

	window->Lock();
	view->Invalidate();
	EXPECT_TRUE(window->NeedsUpdate());
	// Draws at once in the calling thread instead of waiting for the window's own, so the count
	// can be checked before the lock is released.
	window->UpdateIfNeeded();
	EXPECT_EQ(drawsAfterShow + 2, view->fDraws);
	EXPECT_FALSE(window->NeedsUpdate());
	window->Unlock();
	Quit(window);
}

// The display tells the size of each window's last picture and when it came, so a program
// outside can see when a change was drawn (not merely made).
TEST(WindowTest, DisplayTellsTheLastPictureSizeAndTime)
{
	Log log;
	RecordingWindow* window = new RecordingWindow("pictures", log);
	window->AddChild(new RecordingView(BRect(10, 10, 29, 19), "painted", log));
	// Looks the window up again on each call and returns a copy, so an earlier result such as
	// `shown` keeps its values while the display moves on. With no matching title the result is an
	// empty record.
	auto Info = [] {
		for (const auto& info : Display::Default().Windows()) {
			if (info.title == "pictures")
				return info;
		}
		return BPrivate::DisplayWindowInfo{};
	};
	EXPECT_EQ(0, Info().drawn);
	// Taken just before Show, so the time of the picture can be bracketed between this moment and
	// the check below.
	bigtime_t beforeShow = system_time();
	window->Show();
	BPrivate::DisplayWindowInfo shown = Info();
	EXPECT_EQ(200, shown.drawnWidth);
	EXPECT_EQ(100, shown.drawnHeight);
	EXPECT_GE(shown.drawn, beforeShow);
	EXPECT_LE(shown.drawn, system_time());

	// A resize alone is no picture: until the window's thread draws, the last one stays.
	window->Lock();
	// The lock holds off the window's thread, so the display must still report the old 200 pixels.
	// After the unlock the new picture is 249 + 1 = 250 wide and 149 + 1 = 150 high.
	window->ResizeTo(249, 149);
	EXPECT_EQ(shown.drawn, Info().drawn);
	EXPECT_EQ(200, Info().drawnWidth);
	window->Unlock();
	BPrivate::DisplayWindowInfo resized;
	ASSERT_TRUE(test::WaitFor([&] {
		resized = Info();
		return resized.drawnWidth == 250 && resized.drawnHeight == 150;
	}));
	EXPECT_GT(resized.drawn, shown.drawn);

	// Taller and then shorter at the same width: the rows kept still show what was drawn.
	for (int32 height : {300, 120}) {
		SCOPED_TRACE(height);
		window->Lock();
		// ResizeTo takes the distance between edges, one less than the number of pixels, so 300
		// rows need a height of 299.
		window->ResizeTo(249, height - 1);
		window->Unlock();
		BPrivate::DisplayImage image;
		ASSERT_TRUE(test::WaitFor([&] {
			// Polls both for a picture to exist and for its height, since the new one arrives only
			// after the window's thread has drawn.
			return Display::Default().Content(HandleOf("pictures"), image) &&
				   image.height == height;
		}));
		EXPECT_EQ(250, image.width);
		EXPECT_EQ(0xffc80a1eu, image.pixels[15 * 250 + 15]);
		// The last row, well to the right of the painted view, must show the white background. At
		// 300 rows this part was just uncovered, so it fails if the new rows are never drawn.
		EXPECT_EQ(0xffffffffu, image.pixels[size_t(height - 1) * 250 + 100]);
	}
	Quit(window);
}

// A size no window system takes is made the largest it takes, and nothing throws; what is
// not a size at all is none.
TEST(WindowTest, AbsurdSizesAreClamped)
{
	// The oversized frame checks that the constructor limits the size just as ResizeTo does.
	// B_NOT_RESIZABLE does not stop ResizeTo, so the cases below still take effect.
	BWindow* window =
		new BWindow(BRect(0, 0, 1e9f, 50), "absurd", B_TITLED_WINDOW, B_NOT_RESIZABLE);
	EXPECT_FLOAT_EQ(16383, window->Bounds().Width());
	struct Case
	{
		// Width and height are limited separately: 268435456 becomes 16383 while the 20 beside it
		// stays. Infinity counts as too large, whereas NAN and a negative number both become 0.
		float width, height;
		float expectedWidth, expectedHeight;
	} cases[] = {
		{268435456, 20, 16383, 20},	  {100, INFINITY, 100, 16383}, {NAN, -5, 0, 0},
		{16383, 16383, 16383, 16383}, {300, 200, 300, 200},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << " by " << c.height);
		// Needs no Lock: the window is never shown, so this thread still holds the lock from the
		// constructor.
		window->ResizeTo(c.width, c.height);
		EXPECT_FLOAT_EQ(c.expectedWidth, window->Bounds().Width());
		EXPECT_FLOAT_EQ(c.expectedHeight, window->Bounds().Height());
	}
	Quit(window);
}

TEST(WindowTest, CloseBoxQuitsTheWindowAndItsViewsButNotTheApplication)
{
	struct Case
	{
		uint32 flags;
		bool closes;
	};
	for (const Case& c : {Case{0, true}, Case{B_NOT_CLOSABLE, false}}) {
		SCOPED_TRACE(c.flags);
		Log log;
		RecordingWindow* window = new RecordingWindow("closing", log, c.flags);
		window->AddChild(new RecordingView(BRect(0, 0, 9, 9), "child", log));
		window->Show();
		// Counted after Show and compared as a difference, so other windows of the application do
		// not matter.
		int32 windows = be_app->CountWindows();
		EXPECT_GE(windows, 1);

		DisplayEvent close;
		close.kind = DisplayEvent::kCloseRequested;
		Display::Default().Deliver(HandleOf("closing"), close);
		if (c.closes) {
			// Waits for the child's destructor entry instead of asking the window, since the
			// window pointer is no longer valid once it has quit.
			ASSERT_TRUE(test::WaitFor([&] { return log.Has("child:deleted"); }));
			EXPECT_TRUE(log.Has("window:quit requested"));
			EXPECT_EQ(windows - 1, be_app->CountWindows());
			EXPECT_EQ(-1, HandleOf("closing"));
		} else {
			// Posted after the close request, so when it arrives the request has already been
			// dealt with and the missing entry proves that it was ignored.
			window->PostMessage('mark');
			ASSERT_TRUE(test::WaitFor([&] { return log.Has("mark"); }));
			EXPECT_FALSE(log.Has("window:quit requested"));
			Quit(window);
		}
	}
}

TEST(WindowTest, WorkspaceActivationReachesTheWindowsOfBothWorkspaces)
{
	Log current, all;
	RecordingWindow* here = new RecordingWindow("on workspace 0", current);
	RecordingWindow* everywhere =
		new RecordingWindow("on all workspaces", all, 0, B_ALL_WORKSPACES);
	// The set of workspaces is a bit mask, so 1 means workspace 0. B_CURRENT_WORKSPACE has been
	// turned into the actual workspace, while B_ALL_WORKSPACES is kept as it is.
	EXPECT_EQ(1u, here->Workspaces());
	EXPECT_EQ(B_ALL_WORKSPACES, everywhere->Workspaces());
	here->Show();
	everywhere->Show();

	Display::Default().SetCurrentWorkspace(1);
	ASSERT_TRUE(test::WaitFor([&] { return all.Has("workspace 1 on"); }));
	ASSERT_TRUE(test::WaitFor([&] { return current.Has("workspace 0 off"); }));
	// Both windows have the default frame and cover (60, 70), but only the one on all workspaces
	// is there to be found on workspace 1.
	EXPECT_EQ(HandleOf("on all workspaces"), Display::Default().WindowAt(60, 70));
	Display::Default().SetCurrentWorkspace(0);
	ASSERT_TRUE(test::WaitFor([&] { return current.Has("workspace 0 on"); }));
	// The window on workspace 0 hears of its own workspace alone; an entry about workspace 1 would
	// fail the comparison. Separate logs keep the other window's entries out.
	EXPECT_EQ((std::vector<std::string>{"workspace 0 off", "workspace 0 on"}), current.Entries());
	Quit(here);
	Quit(everywhere);
}

TEST(WindowTest, ShownWindowTakesTheFocusUnlessItAvoidsIt)
{
	Log log;
	RecordingWindow* first = new RecordingWindow("first", log);
	RecordingWindow* second = new RecordingWindow("second", log);
	RecordingWindow* shy = new RecordingWindow("shy", log, B_AVOID_FOCUS);
	first->Show();
	// Activation reaches the window later, through its own thread, so the test polls for it rather
	// than checking right after Show.
	ASSERT_TRUE(test::WaitFor([&] { return first->IsActive(); }));
	second->Show();
	ASSERT_TRUE(test::WaitFor([&] { return second->IsActive() && !first->IsActive(); }));
	shy->Show();
	shy->Lock();
	// Neither Show nor an explicit Activate may give this window the focus, so the second window
	// has to keep it.
	shy->Activate();
	shy->Unlock();
	EXPECT_EQ(HandleOf("second"), Display::Default().FocusedWindow());
	EXPECT_FALSE(shy->IsActive());

	first->Lock();
	first->Activate();
	first->Unlock();
	// Waits for both halves of the change, as each window learns of it in its own thread.
	ASSERT_TRUE(test::WaitFor([&] { return first->IsActive() && !second->IsActive(); }));
	Quit(first);
	Quit(second);
	Quit(shy);
}

// Activation brings a window to the front and gives it the keyboard; one that avoids the
// front takes only the keyboard and stays where it is stacked.
TEST(WindowTest, ActivatingAWindowThatAvoidsTheFrontLeavesItWhereItIs)
{
	Log log;
	RecordingWindow* back = new RecordingWindow("stays back", log, B_AVOID_FRONT);
	RecordingWindow* front = new RecordingWindow("in front", log);
	back->Show();
	front->Show();
	ASSERT_TRUE(test::WaitFor([&] { return front->IsActive(); }));
	// The list runs from front to back, so its first entry is the topmost window.
	auto frontmost = [] { return Display::Default().Windows().front().handle; };
	ASSERT_EQ(HandleOf("in front"), frontmost());

	back->Lock();
	back->Activate();
	back->Unlock();
	ASSERT_TRUE(test::WaitFor([&] { return back->IsActive() && !front->IsActive(); }));
	// The keyboard has moved to the other window, but the stacking order has not changed.
	EXPECT_EQ(HandleOf("in front"), frontmost());

	front->Lock();
	// This window is already in front, so what it regains here is the keyboard alone.
	front->Activate();
	front->Unlock();
	ASSERT_TRUE(test::WaitFor([&] { return front->IsActive(); }));
	EXPECT_EQ(HandleOf("in front"), frontmost());
	Quit(back);
	Quit(front);
}
