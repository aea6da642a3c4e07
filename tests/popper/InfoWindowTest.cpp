// The notification window in the test process, with the IM server as a process: the settings
// at start-up and at a re-read, the stacking of entries, the window's size and place by the
// Deskbar in its six places, and the removal of entries, stale requests included.
#include <gtest/gtest.h>

#include <Application.h>
#include <Deskbar.h>
#include <Font.h>
#include <Message.h>
#include <Messenger.h>

#include <math.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "IMClient.h"
#include "IMEvents.h"
#include "InfoView.h"
#include "InfoWindow.h"
#include "interface/DeskbarSettings.h"
#include "interface/Display.h"
#include "interface/InspectProtocol.h"
#include "ServerLink.h"
#include "TestSupport.h"
#include "WindowSupport.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;

namespace {

testing::Environment* const sApp = testing::AddGlobalTestEnvironment(
	new test::AppEnvironment("application/x-vnd.flarecast-window-test"));

const char* const kStartUpStatus = "$nickname$ ($protocol$:$id$) is now $status$";
const char* const kStartUpMessage = "$nickname$ says:\n$shortmsg$";

struct Entry
{
	InfoView* view;
	int64 serial;
	BRect frame;
	float preferredWidth; // of its text, whatever width the layout gave it
	rgb_color color;
};

// The window's entries and frame, as its thread left them.
struct Look
{
	std::vector<Entry> entries;
	BRect frame;
	bool hidden = true;
};

BMessage
Status(const char* status)
{
	BMessage event(kIMEvent);
	event.AddInt32(kIMWhatField, kIMStatusChanged);
	event.AddString(kIMStatusField, status);
	event.AddString(kIMOldStatusField, "offline");
	event.AddString(kIMProtocolField, "jabber");
	event.AddString(kIMIdField, "ann");
	return event;
}

BMessage
Received(const char* text)
{
	BMessage event(kIMEvent);
	event.AddInt32(kIMWhatField, kIMMessageReceived);
	event.AddString(kIMMessageField, text);
	return event;
}

BMessage
Error(const char* text)
{
	BMessage event(kIMError);
	event.AddString(kIMErrorField, text);
	return event;
}

BMessage
Removal(const Entry& entry)
{
	BMessage request(kRemoveViewRequest);
	request.AddPointer(kRemoveViewField, entry.view);
	request.AddInt64(kRemoveSerialField, entry.serial);
	return request;
}

// The width an entry of one line of this text wants.
float
EntryWidth(const char* text)
{
	return be_plain_font->StringWidth(text) + 2;
}

float
LineHeight()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return height.ascent + height.descent + height.leading;
}

// The window rounds its size to whole pixels; its entries follow it.
float
Rounded(float size)
{
	return floorf(size + 0.5f);
}

bool
SameColor(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void
SetDeskbar(deskbar_location location, BRect frame)
{
	BPrivate::DeskbarSettings settings;
	settings.location = location;
	settings.hasFrame = true;
	settings.frame = frame;
	ASSERT_EQ(B_OK, BPrivate::WriteDeskbarSettings(settings));
}

class InfoWindowTest : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		sServer = test::Spawn({"parlora-server"});
		ASSERT_TRUE(test::WaitFor([] {
			BMessenger server;
			return IM::GetServer(&server, false) == B_OK;
		})) << "parlora-server did not come up";
	}
	static void TearDownTestSuite() { test::Stop(sServer); }

	// Nothing stored, and the Deskbar in its default place.
	void SetUp() override
	{
		// Only the popper's own files: the suite's server keeps its files beside them and may
		// be rewriting one as the last test's window stops listening.
		const std::string folder = test::BootFolder() + "/home/config/settings/parlora/";
		for (const char* suffix : {".settings", ".template"})
			std::filesystem::remove(folder + kFlarecastClientName + suffix);
		std::filesystem::remove(BPrivate::DeskbarSettingsPath());
	}

	void TearDown() override { Close(); }

	// Starts the window; what it printed is kept in fPrinted.
	void Open()
	{
		testing::internal::CaptureStdout();
		fWindow = new InfoWindow();
		fPrinted = testing::internal::GetCapturedStdout();
	}

	void Close()
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
		fWindow = NULL;
	}

	Look Now()
	{
		Look look;
		if (!fWindow->Lock())
			return look;
		BView* border = fWindow->FindView("borderView");
		for (int32 i = 0; border != NULL && i < border->CountChildren(); i++) {
			InfoView* view = dynamic_cast<InfoView*>(border->ChildAt(i));
			if (view == NULL)
				continue;
			float width, height;
			view->GetPreferredSize(&width, &height);
			look.entries.push_back({view, view->Serial(), view->Frame(), width, view->ViewColor()});
		}
		look.frame = fWindow->Frame();
		look.hidden = fWindow->IsHidden();
		fWindow->Unlock();
		return look;
	}

	// Posts the event and waits until the window shows `count` entries.
	Look Post(const BMessage& event, size_t count)
	{
		fWindow->PostMessage(const_cast<BMessage*>(&event));
		Look look;
		EXPECT_TRUE(test::WaitFor([&] {
			look = Now();
			return look.entries.size() == count;
		})) << "the window never showed "
			<< count << " entries";
		return look;
	}

	// What the window shows once it has handled everything posted before: it answers a
	// message of no meaning to it with B_NO_REPLY.
	Look Settle()
	{
		BMessage reply;
		EXPECT_EQ(B_OK, BMessenger(fWindow).SendMessage('sttl', &reply));
		return Now();
	}

	// The frame's waiting line as the window draws it; empty while it shows none.
	std::string WaitingLine()
	{
		BMessage sync(BPrivate::kWindowSync);
		BMessage reply;
		EXPECT_EQ(B_OK, BMessenger(fWindow).SendMessage(&sync, &reply));
		if (Now().hidden)
			return "";
		BMessage request(BPrivate::kWindowTexts);
		EXPECT_EQ(B_OK, BMessenger(fWindow).SendMessage(&request, &reply));
		const char* line;
		std::string waiting;
		for (int32 i = 0; reply.FindString("line", i, &line) == B_OK; i++) {
			std::string text(line);
			if (text.rfind("borderView\t", 0) == 0 && text.find("IM info") == std::string::npos)
				waiting = text.substr(text.rfind('\t') + 1);
		}
		return waiting;
	}

	// Posts the events at once and waits until the window laid them out.
	Look PostAll(const std::vector<BMessage>& events)
	{
		for (const BMessage& event : events)
			fWindow->PostMessage(const_cast<BMessage*>(&event));
		// The first settles what was posted; the layout it asked for comes before the second.
		Settle();
		return Settle();
	}

	// Removes the entries on show, as their timers would, and lays the window out again.
	Look RemoveShown()
	{
		for (const Entry& entry : Now().entries) {
			BMessage request = Removal(entry);
			fWindow->PostMessage(&request);
		}
		Settle();
		return Settle();
	}

	BMessage Stored()
	{
		BMessage settings;
		im_load_client_settings(kFlarecastClientName, &settings);
		return settings;
	}

	static int sServer;
	InfoWindow* fWindow = NULL;
	std::string fPrinted;
};

int InfoWindowTest::sServer = -1;

} // namespace

TEST_F(InfoWindowTest, FirstStartStoresAndPrintsTheStartUpDefaults)
{
	Open();
	EXPECT_EQ(std::string("Message: ") + kStartUpMessage + "\nStatus: " + kStartUpStatus + "\n",
			  fPrinted);
	BMessage stored = Stored();
	EXPECT_TRUE(stored.GetBool("auto_start", false));
	EXPECT_STREQ(kFlarecastSignature, stored.GetString("app_sig", ""));
	EXPECT_STREQ(kStartUpStatus, stored.GetString("status_text", ""));
	EXPECT_STREQ(kStartUpMessage, stored.GetString("msg_text", ""));

	Look look = Post(Status("online"), 1);
	EXPECT_FLOAT_EQ(EntryWidth("<unknown nick> (jabber:ann) is now online"),
					look.entries[0].preferredWidth);
	look = Post(Received("hi"), 2);
	// Two lines: "<unknown nick> says:" and "hi".
	EXPECT_FLOAT_EQ(2 * LineHeight() + 2, look.entries[1].frame.Height());
}

// Stored values are used as they are and saved back unchanged; an empty template makes no
// entry at all.
TEST_F(InfoWindowTest, StoredValuesAreKept)
{
	BMessage settings;
	settings.AddBool("auto_start", false);
	settings.AddString("app_sig", "application/x-vnd.someone-else");
	settings.AddString("status_text", "");
	settings.AddString("msg_text", "new: $message$");
	ASSERT_EQ(B_OK, im_save_client_settings(kFlarecastClientName, &settings));
	Open();
	EXPECT_EQ("Message: new: $message$\nStatus: \n", fPrinted);
	BMessage stored = Stored();
	EXPECT_FALSE(stored.GetBool("auto_start", true));
	EXPECT_STREQ("application/x-vnd.someone-else", stored.GetString("app_sig", ""));
	EXPECT_STREQ("", stored.GetString("status_text", "-"));
	EXPECT_STREQ("new: $message$", stored.GetString("msg_text", ""));

	BMessage status = Status("online");
	fWindow->PostMessage(&status);
	Look look = Post(Received("hello"), 1);
	EXPECT_FLOAT_EQ(EntryWidth("new: hello"), look.entries[0].preferredWidth);
}

// A re-read without "status_text" uses the re-read default without storing it; the next
// start uses and stores the start-up default.
TEST_F(InfoWindowTest, ReReadDefaultsThenTheNextStart)
{
	BMessage settings;
	settings.AddString("status_text", "S $status$");
	settings.AddString("msg_text", "M $message$");
	ASSERT_EQ(B_OK, im_save_client_settings(kFlarecastClientName, &settings));
	Open();
	EXPECT_FLOAT_EQ(EntryWidth("S online"), Post(Status("online"), 1).entries[0].preferredWidth);

	BMessage changed;
	changed.AddString("msg_text", "N $message$");
	ASSERT_EQ(B_OK, im_save_client_settings(kFlarecastClientName, &changed));
	fWindow->PostMessage(kIMSettingsChanged);
	Look look = Post(Status("away"), 2);
	// The entry on show keeps its text; the new ones have the re-read default and the new
	// message template.
	EXPECT_FLOAT_EQ(EntryWidth("S online"), look.entries[0].preferredWidth);
	EXPECT_FLOAT_EQ(EntryWidth("<unknown nick> is now away"), look.entries[1].preferredWidth);
	look = Post(Received("hey"), 3);
	EXPECT_FLOAT_EQ(EntryWidth("N hey"), look.entries[2].preferredWidth);
	EXPECT_FALSE(Stored().HasString("status_text"));
	Close();

	Open();
	EXPECT_EQ(std::string("Message: N $message$\nStatus: ") + kStartUpStatus + "\n", fPrinted);
	EXPECT_STREQ(kStartUpStatus, Stored().GetString("status_text", ""));
}

// Oldest first from (5, 25), each on the row below the last, all as wide as the widest; the
// window 10 wider and 5 below the last, by the Deskbar at the top right of the screen.
TEST_F(InfoWindowTest, EntriesStackInOrderOfArrival)
{
	Open();
	EXPECT_TRUE(Now().hidden);
	Post(Status("online"), 1);
	Post(Error("a much longer error text than the rest"), 2);
	Look look = Post(Received("short"), 3);

	const rgb_color grey = {218, 218, 218, 255};
	const rgb_color red = {255, 0, 0, 255};
	const rgb_color white = {255, 255, 255, 255};
	const rgb_color colors[] = {grey, red, white};
	float widest = EntryWidth("Error: a much longer error text than the rest");
	float y = 25;
	for (size_t i = 0; i < look.entries.size(); i++) {
		SCOPED_TRACE(i);
		const Entry& entry = look.entries[i];
		EXPECT_FLOAT_EQ(5, entry.frame.left);
		EXPECT_FLOAT_EQ(y, entry.frame.top);
		EXPECT_FLOAT_EQ(Rounded(widest + 10) - 10, entry.frame.Width());
		EXPECT_TRUE(SameColor(colors[i], entry.color));
		y = entry.frame.bottom + 1;
	}
	EXPECT_FALSE(look.hidden);
	EXPECT_TRUE(test::DisplayShows("InfoWindow"));
	EXPECT_FLOAT_EQ(Rounded(widest + 10), look.frame.Width());
	EXPECT_FLOAT_EQ(Rounded(y - 1 + 5), look.frame.Height());
	BRect bar = BDeskbar().Frame();
	EXPECT_FLOAT_EQ(bar.left - look.frame.Width() - 2, look.frame.left);
	EXPECT_FLOAT_EQ(bar.top + 2, look.frame.top);
}

TEST_F(InfoWindowTest, OneEntryGivesTheFrameAroundIt)
{
	Open();
	Look look = Post(Received("one"), 1);
	const Entry& entry = look.entries[0];
	float height = 2 * LineHeight() + 2;
	EXPECT_FLOAT_EQ(height, entry.frame.Height());
	float width = Rounded(EntryWidth("<unknown nick> says:") + 10);
	EXPECT_EQ(BRect(5, 25, 5 + width - 10, 25 + height), entry.frame);
	EXPECT_FLOAT_EQ(width, look.frame.Width());
	EXPECT_FLOAT_EQ(Rounded(height + 30), look.frame.Height());
}

// The window's corner by the Deskbar's frame in each of its six places, 2 pixels off it.
TEST_F(InfoWindowTest, PlacedByTheDeskbarInEachOfItsPlaces)
{
	const BRect bar(300, 200, 433, 273);
	struct Case
	{
		deskbar_location location;
		// the corner for a window of W by H
		std::function<BPoint(float, float)> corner;
	} cases[] = {
		{B_DESKBAR_TOP,
		 [&](float w, float h) { return BPoint(bar.right - w - 2, bar.bottom + 2); }},
		{B_DESKBAR_BOTTOM,
		 [&](float w, float h) { return BPoint(bar.right - w - 2, bar.top - h - 2); }},
		{B_DESKBAR_LEFT_TOP, [&](float w, float h) { return BPoint(bar.right + 2, bar.top + 2); }},
		{B_DESKBAR_RIGHT_TOP,
		 [&](float w, float h) { return BPoint(bar.left - w - 2, bar.top + 2); }},
		{B_DESKBAR_LEFT_BOTTOM,
		 [&](float w, float h) { return BPoint(bar.right + 2, bar.bottom - h - 2); }},
		{B_DESKBAR_RIGHT_BOTTOM,
		 [&](float w, float h) { return BPoint(bar.left - w - 2, bar.bottom - h - 2); }},
	};
	Open();
	size_t count = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(BPrivate::DeskbarLocationName(c.location));
		SetDeskbar(c.location, bar);
		Look look = Post(Status("online"), ++count);
		BPoint corner = c.corner(look.frame.Width(), look.frame.Height());
		EXPECT_FLOAT_EQ(corner.x, look.frame.left);
		EXPECT_FLOAT_EQ(corner.y, look.frame.top);
	}
	// At the bottom: one free row between the window and the bar, right edges 2 apart.
	SetDeskbar(B_DESKBAR_BOTTOM, bar);
	Look look = Post(Status("away"), ++count);
	EXPECT_FLOAT_EQ(bar.top - 2, look.frame.bottom);
	EXPECT_FLOAT_EQ(bar.right - 2, look.frame.right);
}

// Removing an entry closes its gap and places the smaller window again; removing the last
// hides the window, which keeps its size and place.
TEST_F(InfoWindowTest, RemovalClosesTheGapAndTheLastHides)
{
	SetDeskbar(B_DESKBAR_BOTTOM, BRect(0, 776, 1279, 799));
	Open();
	Post(Status("one"), 1);
	Post(Received("two\nlines"), 2);
	Look before = Post(Status("three"), 3);

	BMessage middle = Removal(before.entries[1]);
	fWindow->PostMessage(&middle);
	Look after;
	ASSERT_TRUE(test::WaitFor([&] {
		after = Now();
		return after.entries.size() == 2;
	}));
	EXPECT_EQ(before.entries[0].view, after.entries[0].view);
	EXPECT_EQ(before.entries[2].view, after.entries[1].view);
	EXPECT_FLOAT_EQ(after.entries[0].frame.bottom + 1, after.entries[1].frame.top);
	float left = after.entries[1].frame.bottom + 5;
	EXPECT_FLOAT_EQ(Rounded(left), after.frame.Height());
	EXPECT_LT(after.frame.Height(), before.frame.Height());
	EXPECT_FLOAT_EQ(774, after.frame.bottom);
	EXPECT_FALSE(after.hidden);

	BMessage first = Removal(after.entries[0]);
	fWindow->PostMessage(&first);
	ASSERT_TRUE(test::WaitFor([&] { return Now().entries.size() == 1; }));
	Look last = Settle();
	EXPECT_FLOAT_EQ(774, last.frame.bottom);
	BMessage lastRequest = Removal(last.entries[0]);
	fWindow->PostMessage(&lastRequest);
	ASSERT_TRUE(test::WaitFor([&] { return Now().entries.empty(); }));
	Look empty = Settle();
	EXPECT_TRUE(empty.hidden);
	EXPECT_FALSE(test::DisplayShows("InfoWindow"));
	EXPECT_EQ(last.frame, empty.frame);
}

// Activating a workspace lays the window out and places it again, by where the Deskbar is
// now; with no entries it stays hidden.
TEST_F(InfoWindowTest, WorkspaceActivationRunsTheLayout)
{
	Open();
	Look shown = Post(Status("online"), 1);
	SetDeskbar(B_DESKBAR_LEFT_TOP, BRect(0, 0, 133, 73));
	EXPECT_EQ(shown.frame, Settle().frame) << "moved before any layout pass";

	Display::Default().SetCurrentWorkspace(1);
	Look moved;
	EXPECT_TRUE(test::WaitFor([&] {
		moved = Now();
		return moved.frame.left == 135;
	})) << moved.frame.left;
	EXPECT_FLOAT_EQ(2, moved.frame.top);
	EXPECT_TRUE(test::DisplayShows("InfoWindow")) << "not on every workspace";

	BMessage request = Removal(moved.entries[0]);
	fWindow->PostMessage(&request);
	ASSERT_TRUE(test::WaitFor([&] { return Now().hidden; }));
	Display::Default().SetCurrentWorkspace(0);
	EXPECT_TRUE(Settle().hidden);
}

// A click removes its entry at once; the same entry's request that comes later (its timer's)
// changes nothing.
TEST_F(InfoWindowTest, ClickRemovesAtOnceAndALaterRequestChangesNothing)
{
	Open();
	Post(Status("online"), 1);
	Look look = Post(Received("click me"), 2);
	Entry clicked = look.entries[1];
	int32 handle = test::HandleOf("InfoWindow");
	BPoint where(clicked.frame.left + 3, clicked.frame.top + 3);
	Display::Default().Deliver(handle, test::Mouse(DisplayEvent::kMouseDown, where.x, where.y));
	Display::Default().Deliver(handle, test::Mouse(DisplayEvent::kMouseUp, where.x, where.y));
	ASSERT_TRUE(test::WaitFor([&] { return Now().entries.size() == 1; }));
	EXPECT_EQ(look.entries[0].view, Now().entries[0].view);

	BMessage later = Removal(clicked);
	fWindow->PostMessage(&later);
	Look after = Settle();
	ASSERT_EQ(1u, after.entries.size());
	EXPECT_EQ(look.entries[0].view, after.entries[0].view);
	EXPECT_FALSE(after.hidden);
}

// An entry that is gone may leave its address to a newer one: a request for the old entry,
// naming that address, leaves the newer one alone.
TEST_F(InfoWindowTest, StaleRequestLeavesANewerEntryAtTheSameAddress)
{
	Open();
	Entry old = Post(Status("online"), 1).entries[0];
	Entry newer = old;
	for (int attempt = 0; attempt < 20 && newer.view == old.view; attempt++) {
		BMessage request = Removal(newer);
		fWindow->PostMessage(&request);
		ASSERT_TRUE(test::WaitFor([&] { return Now().entries.empty(); }));
		newer = Post(Status("online"), 1).entries[0];
		if (newer.view != old.view)
			old = newer;
	}
	ASSERT_EQ(old.view, newer.view) << "no entry was ever made at a freed entry's address";
	ASSERT_NE(old.serial, newer.serial);

	BMessage stale = Removal(old);
	void* named = NULL;
	stale.FindPointer(kRemoveViewField, &named);
	EXPECT_EQ(newer.view, named);
	fWindow->PostMessage(&stale);
	Look after = Settle();
	ASSERT_EQ(1u, after.entries.size());
	EXPECT_EQ(newer.serial, after.entries[0].serial);
	EXPECT_FALSE(after.hidden);
}

// A request without "view" is ignored; one for an entry never shown changes nothing.
TEST_F(InfoWindowTest, RequestsThatNameNoEntry)
{
	Open();
	Look look = Post(Status("online"), 1);
	BMessage withoutView(kRemoveViewRequest);
	fWindow->PostMessage(&withoutView);
	InfoView stranger(InfoView::INFO_STATUS, "never shown");
	Entry notShown = {&stranger, stranger.Serial(), stranger.Frame(), 0, {}};
	BMessage request = Removal(notShown);
	fWindow->PostMessage(&request);
	EXPECT_EQ(1u, Settle().entries.size());
}

// Entries that do not fit wait, in order: the window stays on the screen and its last line
// says how many wait; each one removed lets the next in.
TEST_F(InfoWindowTest, EntriesThatDoNotFitWait)
{
	Open();
	std::vector<BMessage> events;
	for (int i = 0; i < 80; i++)
		events.push_back(Status(("s" + std::to_string(i)).c_str()));
	Look look = PostAll(events);
	size_t shown = look.entries.size();
	ASSERT_GT(shown, 10u);
	ASSERT_LT(shown, 80u);
	EXPECT_GE(look.frame.top, 0);
	EXPECT_LE(look.frame.bottom, 799);
	EXPECT_EQ(std::to_string(80 - shown) + " more", WaitingLine());
	for (size_t i = 1; i < shown; i++)
		EXPECT_EQ(look.entries[i - 1].serial + 1, look.entries[i].serial) << i;
	// The line lies below the entries, in the frame.
	EXPECT_LT(look.entries.back().frame.bottom + 5, look.frame.Height() - 10);

	BMessage first = Removal(look.entries[0]);
	fWindow->PostMessage(&first);
	Settle();
	Look after = Settle();
	ASSERT_EQ(shown, after.entries.size());
	EXPECT_EQ(look.entries.back().serial + 1, after.entries.back().serial);
	EXPECT_EQ(std::to_string(79 - shown) + " more", WaitingLine());

	while (!WaitingLine().empty())
		after = RemoveShown();
	ASSERT_FALSE(after.entries.empty());
	EXPECT_EQ(look.entries[0].serial + 79, after.entries.back().serial);
	float line = LineHeight() + 2;
	EXPECT_FLOAT_EQ(Rounded(25 + after.entries.size() * (line + 1) - 1 + 5), after.frame.Height());
}

// A text that waits for room, short or long (a long one is cut to its entry while it
// waits), comes in as it would have had it found room at once.
TEST_F(InfoWindowTest, WaitingTextsComeInAsTheyWouldHaveAtOnce)
{
	Open();
	const std::string shortText = "a short one";
	const std::string longText = std::string(3000, 'w') + "\nsecond line";
	Look look = PostAll({Received(shortText.c_str()), Received(longText.c_str())});
	ASSERT_EQ(2u, look.entries.size());
	const Entry atOnce[] = {look.entries[0], look.entries[1]};
	RemoveShown();

	std::vector<BMessage> events;
	for (int i = 0; i < 80; i++)
		events.push_back(Status(("s" + std::to_string(i)).c_str()));
	events.push_back(Received(shortText.c_str()));
	events.push_back(Received(longText.c_str()));
	ASSERT_FALSE(PostAll(events).entries.empty());
	ASSERT_FALSE(WaitingLine().empty());
	Look after;
	while (!WaitingLine().empty())
		after = RemoveShown();
	ASSERT_GE(after.entries.size(), 2u);
	for (size_t i = 0; i < 2; i++) {
		const Entry& came = after.entries[after.entries.size() - 2 + i];
		SCOPED_TRACE(i);
		EXPECT_FLOAT_EQ(atOnce[i].preferredWidth, came.preferredWidth);
		EXPECT_FLOAT_EQ(atOnce[i].frame.Height(), came.frame.Height());
	}
	EXPECT_LE(atOnce[1].preferredWidth, 640);
}

// Beyond a thousand waiting the oldest waiting are dropped, counted in the waiting line and
// said once on standard error when the line is empty again.
TEST_F(InfoWindowTest, BeyondAThousandWaitingTheOldestAreDropped)
{
	Open();
	std::vector<BMessage> events;
	for (int i = 0; i < 1100; i++)
		events.push_back(Status(("s" + std::to_string(i)).c_str()));
	testing::internal::CaptureStderr();
	Look look = PostAll(events);
	size_t shown = look.entries.size();
	size_t dropped = 1100 - shown - 1000;
	EXPECT_EQ("1000 more, " + std::to_string(dropped) + " dropped", WaitingLine());
	// The next shown is the oldest of those kept.
	Look next = RemoveShown();
	ASSERT_FALSE(next.entries.empty());
	EXPECT_EQ(look.entries.back().serial + 1 + int64(dropped), next.entries[0].serial);
	while (!WaitingLine().empty())
		RemoveShown();
	std::string said = testing::internal::GetCapturedStderr();
	EXPECT_EQ("IM_Flarecast: " + std::to_string(dropped) +
				  " notifications not shown: more than 1000 were waiting\n",
			  said);
}

// With one narrow entry the frame still shows its title whole: the entry is widened.
TEST_F(InfoWindowTest, NeverNarrowerThanItsTitle)
{
	BMessage settings;
	settings.AddString("status_text", "$status$");
	ASSERT_EQ(B_OK, im_save_client_settings(kFlarecastClientName, &settings));
	Open();
	Look look = Post(Status("x"), 1);
	BFont title(be_bold_font);
	title.SetSize(18);
	float width = ceilf(title.StringWidth("IM info"));
	EXPECT_GT(width, EntryWidth("x"));
	EXPECT_FLOAT_EQ(Rounded(width + 10), look.frame.Width());
	EXPECT_FLOAT_EQ(look.frame.Width() - 10, look.entries[0].frame.Width());
}
