// The notification entry (sizes, colours, its timer and its click), the frame view and the
// click filter, in windows of the test process on the headless display.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Font.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <mutex>
#include <string>
#include <vector>

#include "BorderView.h"
#include "InfoView.h"
#include "InputFilter.h"
#include "TestSupport.h"
#include "WindowSupport.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;
using BPrivate::DisplayImage;

namespace {

testing::Environment* const sApp = testing::AddGlobalTestEnvironment(
	new test::AppEnvironment("application/x-vnd.flarecast-views-test"));

const uint32 kMarker = 'mark';

float
LineHeight()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return height.ascent + height.descent + height.leading;
}

// What reached a handler: removal requests and markers, with when they came.
struct Arrival
{
	uint32 what;
	void* view;
	int64 serial;
	bool clicked;
	int32 buttons;
	bigtime_t when;
};

class Record
{
public:
	void Add(BMessage* message)
	{
		std::lock_guard<std::mutex> lock(fLock);
		void* view = NULL;
		message->FindPointer(kRemoveViewField, &view);
		fArrivals.push_back({message->what, view, message->GetInt64(kRemoveSerialField, 0),
							 message->GetBool("clicked", false), message->GetInt32("buttons", -1),
							 system_time()});
	}
	std::vector<Arrival> Arrivals()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fArrivals;
	}
	size_t Count(uint32 what)
	{
		size_t count = 0;
		for (const Arrival& arrival : Arrivals())
			count += arrival.what == what;
		return count;
	}

private:
	std::mutex fLock;
	std::vector<Arrival> fArrivals;
};

// A window that records the removal requests its entries send it.
class EntryWindow : public BWindow
{
public:
	EntryWindow(const char* title, Record& record, BRect frame = BRect(100, 100, 399, 199))
		: BWindow(frame, title, B_TITLED_WINDOW, 0), fRecord(record)
	{
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kRemoveViewRequest || message->what == kMarker)
			fRecord.Add(message);
		else
			BWindow::MessageReceived(message);
	}

private:
	Record& fRecord;
};

// A view that records the click reports that its filter sends it.
class ClickTarget : public BView
{
public:
	ClickTarget(Record& record)
		: BView(BRect(0, 0, 50, 50), "target", B_FOLLOW_NONE, 0), fRecord(record)
	{
	}
	void MessageReceived(BMessage* message) override { fRecord.Add(message); }

private:
	Record& fRecord;
};

void
Quit(BWindow* window)
{
	if (window->Lock())
		window->Quit();
}

// The window's content once the display has a picture of the given size.
DisplayImage
Content(const char* title, int32 width, int32 height)
{
	DisplayImage image;
	EXPECT_TRUE(test::WaitFor([&] {
		return Display::Default().Content(test::HandleOf(title), image) && image.width == width &&
			   image.height == height;
	})) << title
		<< " never showed at " << width << "x" << height;
	return image;
}

uint32
Pixel(const DisplayImage& image, int32 x, int32 y)
{
	return image.pixels[size_t(y) * image.width + x] & 0xffffff;
}

// The darkest pixel of a rectangle, by its green (the text is black on every background).
uint32
Darkest(const DisplayImage& image, BRect rect)
{
	uint32 darkest = 0xffffff;
	for (int32 y = rect.top; y <= rect.bottom; y++) {
		for (int32 x = rect.left; x <= rect.right; x++) {
			uint32 pixel = Pixel(image, x, y);
			if (((pixel >> 8) & 0xff) < ((darkest >> 8) & 0xff))
				darkest = pixel;
		}
	}
	return darkest;
}

} // namespace

TEST(InfoViewTest, SizeShowsEveryLine)
{
	const float line = LineHeight();
	const std::string longLine(60, 'w');
	struct Case
	{
		const char* what;
		std::string text;
		int lines;
		std::vector<std::string> measured; // the lines whose width counts
	} cases[] = {
		{"one line", "hello", 1, {"hello"}},
		{"three lines", "one\ntwo\nthree", 3, {"one", "two", "three"}},
		{"an empty line inside", "one\n\nthree", 3, {"one", "three"}},
		{"a trailing line feed", "one\ntwo\n", 2, {"one", "two"}},
		{"a single line feed", "\n", 1, {}},
		{"two line feeds", "\n\n", 2, {}},
		{"60 characters", longLine, 1, {longLine}},
		{"widths within 2", "Winc\nWine", 2, {"Winc", "Wine"}},
	};
	float difference = be_plain_font->StringWidth("Wine") - be_plain_font->StringWidth("Winc");
	ASSERT_GT(difference, 0);
	ASSERT_LT(difference, 2);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		InfoView entry(InfoView::INFO_MESSAGE, c.text.c_str());
		float widest = 0;
		for (const std::string& measured : c.measured)
			widest = std::max(widest, be_plain_font->StringWidth(measured.c_str()));
		float width, height;
		entry.GetPreferredSize(&width, &height);
		EXPECT_FLOAT_EQ(c.lines * line + 2, height);
		EXPECT_FLOAT_EQ(c.measured.empty() ? 0 : widest + 2, width);
		// The entry is made at its preferred size.
		EXPECT_FLOAT_EQ(width, entry.Bounds().Width());
		EXPECT_FLOAT_EQ(height, entry.Bounds().Height());
		EXPECT_EQ(B_FOLLOW_LEFT_RIGHT, entry.ResizingMode());
		EXPECT_STREQ("InfoView", entry.Name());
	}
}

// No entry is wider or taller than half the screen (1280 by 800 here): a longer line is cut
// with an ellipsis as the platform truncates, and when more lines follow than fit, the last
// one shown ends with one. A text of a megabyte costs no more than that.
TEST(InfoViewTest, LongTextsAreCutToHalfTheScreen)
{
	const float line = LineHeight();
	const size_t mostLines = size_t((400 - 2) / line);
	auto truncated = [](const std::string& text) {
		BString cut(text.c_str());
		be_plain_font->TruncateString(&cut, B_TRUNCATE_END, 640 - 2);
		return std::string(cut.String());
	};
	std::string manyLines;
	for (int i = 0; i < 100000; i++)
		manyLines += "line " + std::to_string(i) + "\n";
	struct Case
	{
		const char* what;
		std::string text;
		size_t lines;
		std::string widest; // as drawn
	} cases[] = {
		{"300 characters", std::string(300, 'w'), 1, truncated(std::string(300, 'w'))},
		{"a megabyte on one line", std::string(1 << 20, 'm'), 1,
		 truncated(std::string(1 << 20, 'm'))},
		{"a hundred thousand lines", manyLines, mostLines,
		 "line " + std::to_string(mostLines - 1) + "\xe2\x80\xa6"},
		{"just as many lines as fit",
		 manyLines.substr(0, manyLines.find("line " + std::to_string(mostLines) + "\n")), mostLines,
		 "line " + std::to_string(mostLines - 1)},
		{"a line feed after all", std::string(mostLines, '\n') + "last", mostLines, "\xe2\x80\xa6"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		InfoView entry(InfoView::INFO_MESSAGE, c.text.c_str());
		float width, height;
		entry.GetPreferredSize(&width, &height);
		EXPECT_FLOAT_EQ(c.lines * line + 2, height);
		EXPECT_LE(width, 640);
		EXPECT_LE(height, 400);
		if (c.lines == 1) {
			EXPECT_EQ("\xe2\x80\xa6", c.widest.substr(c.widest.size() - 3));
			EXPECT_FLOAT_EQ(be_plain_font->StringWidth(c.widest.c_str()) + 2, width);
		} else {
			EXPECT_LE(be_plain_font->StringWidth(c.widest.c_str()) + 2, width);
		}
	}
}

// Black text on grey, white or red; any other kind keeps the default view colour.
TEST(InfoViewTest, KindsGiveTheirColours)
{
	struct Case
	{
		int32 kind;
		uint32 background;
	} cases[] = {
		{InfoView::INFO_STATUS, 0xdadada},
		{InfoView::INFO_MESSAGE, 0xffffff},
		{InfoView::INFO_ERROR, 0xff0000},
		{7, 0xffffff},
	};
	Record record;
	EntryWindow* window = new EntryWindow("colours", record, BRect(100, 100, 399, 299));
	float line = LineHeight();
	std::vector<InfoView*> entries;
	for (const Case& c : cases) {
		InfoView* entry = new InfoView(InfoView::info_type(c.kind), "Wy\nWy");
		entry->MoveTo(10, 10 + entries.size() * 40);
		window->AddChild(entry);
		entries.push_back(entry);
	}
	window->Show();
	DisplayImage image = Content("colours", 300, 200);
	if (window->Lock()) {
		for (size_t i = 0; i < entries.size(); i++) {
			SCOPED_TRACE(i);
			BRect frame = entries[i]->Frame();
			EXPECT_EQ(cases[i].background, Pixel(image, frame.right, frame.top));
			EXPECT_EQ(cases[i].background, Pixel(image, frame.left, frame.bottom));
			// The first line's text lies below the top row and right of the left column.
			BRect firstLine(frame.left + 1, frame.top + 1, frame.right, frame.top + line);
			EXPECT_LT((Darkest(image, firstLine) >> 8) & 0xff, 0x30u);
			BRect secondLine = firstLine.OffsetByCopy(0, line);
			EXPECT_LT((Darkest(image, secondLine) >> 8) & 0xff, 0x30u);
			EXPECT_EQ(cases[i].background,
					  Darkest(image, BRect(frame.left, frame.top, frame.right, frame.top)));
		}
		window->Quit();
	}
}

// Five seconds after it is attached the entry asks its window once for its removal.
TEST(InfoViewTest, TimerAsksForRemovalOnceAfterFiveSeconds)
{
	Record record;
	EntryWindow* window = new EntryWindow("timer", record);
	window->Show();
	InfoView* entry = new InfoView(InfoView::INFO_STATUS, "going in five seconds");
	bigtime_t attached = 0;
	BMessage marker(kMarker);
	BMessageRunner* later = NULL;
	if (window->Lock()) {
		window->AddChild(entry);
		attached = system_time();
		later = new BMessageRunner(BMessenger(window), &marker, 6000000, 1);
		window->Unlock();
	}
	ASSERT_TRUE(test::WaitFor([&] { return record.Count(kMarker) == 1; }))
		<< "the marker never came";
	std::vector<Arrival> arrivals = record.Arrivals();
	ASSERT_EQ(2u, arrivals.size());
	EXPECT_EQ(kRemoveViewRequest, arrivals[0].what);
	EXPECT_EQ(entry, arrivals[0].view);
	EXPECT_EQ(entry->Serial(), arrivals[0].serial);
	EXPECT_GE(arrivals[0].when - attached, 4900000);
	delete later;
	Quit(window);
}

// A click turns into the same request at once; the entry's timer still asks later.
TEST(InfoViewTest, ClickAsksForRemovalAtOnce)
{
	Record record;
	EntryWindow* window = new EntryWindow("click", record);
	InfoView* entry = new InfoView(InfoView::INFO_MESSAGE, "click me");
	entry->MoveTo(20, 20);
	window->AddChild(entry);
	window->Show();
	bigtime_t shown = system_time();
	int32 handle = test::HandleOf("click");
	Display::Default().Deliver(handle, test::Mouse(DisplayEvent::kMouseDown, 25, 25));
	Display::Default().Deliver(handle, test::Mouse(DisplayEvent::kMouseUp, 25, 25));
	ASSERT_TRUE(test::WaitFor([&] { return record.Count(kRemoveViewRequest) == 1; }));
	Arrival request = record.Arrivals()[0];
	EXPECT_EQ(entry, request.view);
	EXPECT_EQ(entry->Serial(), request.serial);
	EXPECT_FALSE(request.clicked); // the window's request is the entry's own, like the timer's
	EXPECT_LT(request.when - shown, 4000000);
	Quit(window);
}

// Only a mouse-up is reported, once, with "clicked"; every message is dispatched.
TEST(InputFilterTest, ReportsEachMouseUpToItsView)
{
	Record record;
	EntryWindow* window = new EntryWindow("filter", record);
	ClickTarget* target = new ClickTarget(record);
	window->AddChild(target);
	window->Show();

	InputFilter filter(target);
	EXPECT_EQ(B_ANY_DELIVERY, filter.MessageDelivery());
	EXPECT_EQ(B_ANY_SOURCE, filter.MessageSource());
	EXPECT_TRUE(filter.FiltersAnyCommand());
	for (uint32 what : {B_MOUSE_DOWN, B_MOUSE_MOVED, B_MOUSE_UP, B_MOUSE_DOWN, B_KEY_DOWN}) {
		BMessage message(what);
		// The press names its button; the release, as the platform sends it, none.
		message.AddInt32("buttons", what == B_MOUSE_DOWN ? B_SECONDARY_MOUSE_BUTTON : 0);
		BHandler* handler = target;
		EXPECT_EQ(B_DISPATCH_MESSAGE, filter.Filter(&message, &handler));
		EXPECT_EQ(target, handler);
	}
	// Sent after the reports, so it comes after them.
	BMessenger(target).SendMessage(kMarker);
	ASSERT_TRUE(test::WaitFor([&] { return record.Count(kMarker) == 1; }));
	std::vector<Arrival> arrivals = record.Arrivals();
	ASSERT_EQ(2u, arrivals.size());
	EXPECT_EQ(kRemoveViewRequest, arrivals[0].what);
	EXPECT_TRUE(arrivals[0].clicked);
	EXPECT_EQ(B_SECONDARY_MOUSE_BUTTON, arrivals[0].buttons);
	Quit(window);
}

TEST(BorderViewTest, FrameOutlineAndTitle)
{
	Record record;
	EntryWindow* window = new EntryWindow("border", record, BRect(100, 100, 299, 179));
	BorderView* border = new BorderView(window->Bounds(), "IM info");
	window->AddChild(border);
	float width, height;
	border->GetPreferredSize(&width, &height);
	EXPECT_EQ(10, width);
	EXPECT_EQ(30, height);
	EXPECT_EQ(B_FOLLOW_ALL_SIDES, border->ResizingMode());
	EXPECT_EQ(uint32(B_WILL_DRAW | B_FRAME_EVENTS), border->Flags());
	EXPECT_STREQ("borderView", border->Name());
	window->Show();

	const uint32 blue = 0x8080ff;
	const uint32 black = 0x000000;
	DisplayImage image = Content("border", 200, 80);
	// The outline from (4, 24) to (195, 75); light blue inside and out.
	for (int32 x : {4, 100, 195}) {
		EXPECT_EQ(black, Pixel(image, x, 24)) << x;
		EXPECT_EQ(black, Pixel(image, x, 75)) << x;
		EXPECT_EQ(blue, Pixel(image, x, 23)) << x;
		EXPECT_EQ(blue, Pixel(image, x, 76)) << x;
	}
	EXPECT_EQ(blue, Pixel(image, 5, 25));
	EXPECT_EQ(blue, Pixel(image, 194, 74));
	for (int32 y : {24, 50, 75}) {
		EXPECT_EQ(black, Pixel(image, 4, y)) << y;
		EXPECT_EQ(black, Pixel(image, 195, y)) << y;
		EXPECT_EQ(blue, Pixel(image, 3, y)) << y;
		EXPECT_EQ(blue, Pixel(image, 196, y)) << y;
	}
	// White bold title in the band, from x 5, its baseline on row 20.
	int white = 0;
	for (int32 y = 0; y < 24; y++) {
		for (int32 x = 0; x < 200; x++) {
			uint32 pixel = Pixel(image, x, y);
			white += pixel == 0xffffff;
			if (x < 5) {
				EXPECT_EQ(blue, pixel) << x << "," << y;
			}
		}
	}
	EXPECT_GT(white, 20);

	// A larger window paints the whole frame again: the old outline's corner is gone.
	if (window->Lock()) {
		window->ResizeTo(239, 99);
		window->Unlock();
	}
	ASSERT_TRUE(test::WaitFor([&] {
		image = Content("border", 240, 100);
		return Pixel(image, 235, 95) == black && Pixel(image, 195, 75) == blue;
	})) << "the frame was not painted again";
	EXPECT_EQ(blue, Pixel(image, 195, 24 + 20));
	Quit(window);
}
