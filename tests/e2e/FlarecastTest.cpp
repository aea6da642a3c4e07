// IM_Flarecast as a user runs it: the IM server, the popper and parlora-post as processes on
// the headless display, looked at and clicked through be-inspect.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Deskbar.h>
#include <Font.h>
#include <MimeType.h>
#include <Roster.h>

#include <math.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "InspectSupport.h"
#include "interface/PngFile.h"
#include "ServerLink.h"
#include "TestSupport.h"

using test::Inspect;
using test::Lines;

namespace {

const char* const kSignature = "application/x-vnd.quendra.IM_Flarecast";

BRect
ParseFrame(const std::string& text)
{
	BRect frame;
	sscanf(text.c_str(), "%f,%f,%f,%f", &frame.left, &frame.top, &frame.right, &frame.bottom);
	return frame;
}

// The popper's window as be-inspect lists it.
struct PopperWindow
{
	std::string id;
	BRect frame;
	bool shown = false;
	std::string workspaces;
	std::vector<BRect> entries; // from its view tree, oldest first
};

float
EntryWidth(const char* text)
{
	return be_plain_font->StringWidth(text) + 2;
}

uint32
Pixel(const BPrivate::DisplayImage& image, int32 x, int32 y)
{
	return image.pixels[size_t(y) * image.width + x] & 0xffffff;
}

class FlarecastTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string boot = test::MakeTempFolder("boot");
		setenv("BE_BOOT", boot.c_str(), 1);
		fFolder = test::MakeTempFolder("flarecast");
		fServer = test::Spawn({"parlora-server"});
		ASSERT_TRUE(test::WaitFor([] {
			BMessenger server;
			return IM::GetServer(&server, false) == B_OK;
		})) << "parlora-server did not come up";
		fPerson = fFolder + "/Ann";
		test::RunResult made = test::Run({"be-person", "--name", "Ann Smith", "--nickname", "annie",
										  "--email", "ann@x.org", fPerson});
		ASSERT_EQ(0, made.status) << made.err;
	}

	void TearDown() override
	{
		test::Stop(fPopper);
		test::Stop(fServer);
	}

	// Starts the popper, its standard output through a pipe into a file, and waits until it
	// printed its templates, which it does once it is ready for events.
	void StartPopper(const char* output = "popper.out")
	{
		fOutput = fFolder + "/" + output;
		// The popper itself in place of the shell, so stopping it ends the popper.
		fErrors = fFolder + "/" + output + ".err";
		fPopper = test::Spawn({"/bin/bash", "-c",
							   "exec " + test::BinPath("IM_Flarecast") + " > >(cat > " + fOutput +
								   ") 2> " + fErrors});
		ASSERT_TRUE(test::WaitFor([&] { return Lines(test::ReadFile(fOutput)).size() >= 3; }))
			<< "the popper never printed its templates: " << test::ReadFile(fOutput);
	}

	PopperWindow Window()
	{
		PopperWindow window;
		auto list = [&] {
			for (const std::string& line : Lines(Inspect({"windows"}).out)) {
				std::smatch match;
				if (std::regex_match(
						line, match,
						std::regex(std::string("([0-9:]+)\t") + kSignature +
								   "\tInfoWindow\t([-0-9.,]+)\t(shown|hidden)\t(.*)"))) {
					window.id = match[1];
					window.frame = ParseFrame(match[2]);
					window.shown = match[3] == "shown";
					window.workspaces = match[4];
				}
			}
		};
		list();
		if (window.id.empty())
			return window;
		for (const std::string& line : Lines(Inspect({"tree", window.id}).out)) {
			std::smatch match;
			if (std::regex_match(line, match, std::regex("  InfoView\tInfoView\t([-0-9.,]+)")))
				window.entries.push_back(ParseFrame(match[1]));
		}
		// The frame once more, after the tree: the window lays out an entry in one go, so
		// a frame listed before its tree may be from before an entry the tree shows.
		list();
		return window;
	}

	// The strings the window shows, each as VIEW<TAB>TEXT, in drawing order.
	std::vector<std::string> Texts(const std::string& id)
	{
		std::vector<std::string> texts;
		for (const std::string& line : Lines(Inspect({"texts", id}).out))
			texts.push_back(std::regex_replace(line, std::regex("\t[-0-9.]+,[-0-9.]+\t"), "\t"));
		return texts;
	}

	// Waits until the window shows `count` entries.
	PopperWindow WaitForEntries(size_t count)
	{
		PopperWindow window;
		EXPECT_TRUE(test::WaitFor([&] {
			window = Window();
			return (count == 0 ? !window.shown : window.shown) && window.entries.size() == count;
		})) << "never "
			<< count << " entries; " << window.entries.size() << " shown";
		return window;
	}

	void Post(const std::vector<std::string>& arguments)
	{
		std::vector<std::string> argv = {"parlora-post"};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		test::RunResult posted = test::Run(argv);
		ASSERT_EQ(0, posted.status) << posted.err;
	}

	void PostMessage(const char* text)
	{
		Post({"message", "--contact", fPerson, "--protocol", "jabber", "--id", "ann@x.org",
			  "--text", text});
	}

	void PostStatus(const char* status)
	{
		Post({"status", "--contact", fPerson, "--protocol", "jabber", "--id", "ann@x.org",
			  "--status", status, "--old-status", "offline"});
	}

	std::string fFolder;
	std::string fPerson;
	std::string fOutput;
	std::string fErrors;
	int fServer = -1;
	int fPopper = -1;
};

} // namespace

// The templates reach the pipe at once; the application runs alone in the background with
// its icons; its template is published with its rows.
TEST_F(FlarecastTest, StartsInTheBackgroundAndPrintsItsTemplates)
{
	StartPopper();
	EXPECT_EQ((std::vector<std::string>{"Message: $nickname$ says:", "$shortmsg$",
										"Status: $nickname$ ($protocol$:$id$) is now $status$"}),
			  Lines(test::ReadFile(fOutput)));
	EXPECT_EQ(0, waitpid(fPopper, NULL, WNOHANG)) << "the popper ended";

	app_info info;
	ASSERT_EQ(B_OK, be_roster->GetAppInfo(kSignature, &info));
	EXPECT_EQ(uint32(B_EXCLUSIVE_LAUNCH | B_BACKGROUND_APP), info.flags);
	BMimeType type(kSignature);
	for (icon_size size : {B_LARGE_ICON, B_MINI_ICON}) {
		BBitmap icon(BRect(0, 0, size - 1, size - 1), B_CMAP8);
		EXPECT_EQ(B_OK, type.GetIcon(&icon, size)) << size;
	}

	test::RunResult settingsTemplate = test::Run({"parlora-settings", "template", "Flarecast"});
	EXPECT_EQ(
		(std::vector<std::string>{
			"NAME\tTYPE\tDEFAULT\tDESCRIPTION", "auto_start\tbool\ttrue\tAuto-start",
			"app_sig\tstring\ttrue\tApplication signature",
			"status_text\tstring\t$nickname$ is now $status$\tStatus change text",
			"msg_text\tstring\t$nickname$ says $shortmsg$\tMessage received text",
			"paused\tbool\tfalse\tDo not disturb", "timeout\tint32\t5\tSeconds a notice is shown"}),
		Lines(settingsTemplate.out));

	// A second start hands over to the running one and ends.
	test::RunResult second = test::Run({"IM_Flarecast"});
	EXPECT_EQ(0, second.status);
	EXPECT_EQ("", second.out);
	std::vector<std::string> apps = Lines(Inspect({"apps"}).out);
	EXPECT_EQ(1, std::count(apps.begin(), apps.end(), std::to_string(fPopper) + "\t" + kSignature));
	EXPECT_EQ(2u, apps.size()); // the server and the popper
}

// Started with its output into a pipe that nobody reads any more, the popper runs on and
// shows what comes.
TEST_F(FlarecastTest, RunsOnWhenNobodyReadsItsOutput)
{
	// A pipe whose only reader is gone before the popper writes.
	std::string pipe = fFolder + "/unread";
	fPopper = test::Spawn({"/bin/bash", "-c",
						   "mkfifo \"$0\" && exec 4<>\"$0\" 5>\"$0\" 4<&- && exec \"$1\" >&5 5>&-",
						   pipe, test::BinPath("IM_Flarecast")});
	ASSERT_TRUE(test::WaitFor([&] {
		PostStatus("here");
		return Window().entries.size() > 0;
	})) << "the popper never showed an entry";
	EXPECT_EQ(0, waitpid(fPopper, NULL, WNOHANG)) << "the popper ended";
}

// A received message, a status change and an error, stacked by the Deskbar at the top right:
// white, grey and red entries inside the black outline of the light blue frame.
TEST_F(FlarecastTest, ThreeKindsStackByTheDeskbar)
{
	StartPopper();
	EXPECT_FALSE(Window().shown);
	PostMessage("hello there");
	PostStatus("online");
	Post({"error", "--error", "the line went down"});
	PopperWindow window = WaitForEntries(3);
	EXPECT_EQ("0xffffffff", window.workspaces);
	EXPECT_EQ((std::vector<std::string>{"borderView\tIM info",
										"InfoView\tannie says:", "InfoView\thello there",
										"InfoView\tannie (jabber:ann@x.org) is now online",
										"InfoView\tError: the line went down"}),
			  Texts(window.id));

	float widest = EntryWidth("annie (jabber:ann@x.org) is now online");
	EXPECT_FLOAT_EQ(floorf(widest + 10 + 0.5f), window.frame.Width());
	BRect bar = BDeskbar().Frame();
	EXPECT_FLOAT_EQ(bar.left - window.frame.Width() - 2, window.frame.left);
	EXPECT_FLOAT_EQ(bar.top + 2, window.frame.top);
	EXPECT_FLOAT_EQ(25, window.entries[0].top);
	for (size_t i = 1; i < window.entries.size(); i++)
		EXPECT_FLOAT_EQ(window.entries[i - 1].bottom + 1, window.entries[i].top);

	std::string shot = fFolder + "/popper.png";
	ASSERT_EQ(0, Inspect({"shot", window.id, shot}).status);
	BPrivate::DisplayImage image;
	ASSERT_EQ(B_OK, BPrivate::ReadPng(shot, image));
	const uint32 colors[] = {0xffffff, 0xdadada, 0xff0000};
	for (size_t i = 0; i < 3; i++) {
		const BRect& entry = window.entries[i];
		EXPECT_EQ(colors[i], Pixel(image, entry.right - 1, entry.top + 1)) << i;
	}
	int32 right = image.width - 1;
	int32 bottom = image.height - 1;
	EXPECT_EQ(0x000000u, Pixel(image, 4, 24));
	EXPECT_EQ(0x000000u, Pixel(image, right - 4, bottom - 4));
	EXPECT_EQ(0x8080ffu, Pixel(image, 2, 2));
	EXPECT_EQ(0x8080ffu, Pixel(image, right - 2, bottom - 2));
}

// A click through be-inspect removes the entry at once; an entry left alone goes after five
// seconds, and the window with it.
TEST_F(FlarecastTest, ClickRemovesAndFiveSecondsHide)
{
	StartPopper();
	PostMessage("click me");
	PopperWindow window = WaitForEntries(1);
	BPoint click(window.frame.left + window.entries[0].left + 4,
				 window.frame.top + window.entries[0].top + 4);
	EXPECT_EQ(
		0, Inspect({"click", std::to_string(int(click.x)), std::to_string(int(click.y))}).status);
	WaitForEntries(0);

	PostStatus("away");
	auto shown = std::chrono::steady_clock::now();
	WaitForEntries(1);
	WaitForEntries(0);
	EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(4500));
}

// The window follows the Deskbar only at its next layout pass: the next entry.
TEST_F(FlarecastTest, NextEntryFollowsAMovedDeskbar)
{
	StartPopper();
	PostMessage("one");
	BRect before = WaitForEntries(1).frame;
	ASSERT_EQ(0, Inspect({"deskbar", "bottom"}).status);
	EXPECT_EQ(before, Window().frame);

	PostMessage("two");
	PopperWindow window = WaitForEntries(2);
	BRect bar = BDeskbar().Frame();
	EXPECT_EQ(B_DESKBAR_BOTTOM, BDeskbar().Location());
	EXPECT_FLOAT_EQ(bar.top - 2, window.frame.bottom);
	EXPECT_FLOAT_EQ(bar.right - 2, window.frame.right);
}

// parlora-settings changes a template; the server tells the popper, and the next entry uses
// the new text. A message with a multi-byte character at the cut shows whole characters.
TEST_F(FlarecastTest, ChangedTemplateMakesTheNextEntry)
{
	StartPopper();
	test::RunResult set = test::Run(
		{"parlora-settings", "set", "Flarecast", "status_text", "$contactname$: $status$"});
	ASSERT_EQ(0, set.status) << set.err;
	PostStatus("busy");
	PopperWindow window = WaitForEntries(1);
	EXPECT_EQ((std::vector<std::string>{"borderView\tIM info", "InfoView\tAnn Smith: busy"}),
			  Texts(window.id));
	float width = EntryWidth("Ann Smith: busy");
	EXPECT_FLOAT_EQ(floorf(width + 10 + 0.5f), window.frame.Width());
	EXPECT_FLOAT_EQ(floorf(width + 10 + 0.5f) - 10, window.entries[0].Width());

	// 25 bytes, then a three-byte character on bytes 26 to 28.
	PostMessage("Tomorrow we meet at nine \xe2\x82\xac twenty for the tickets");
	window = WaitForEntries(2);
	std::vector<std::string> texts = Texts(window.id);
	ASSERT_EQ(4u, texts.size());
	EXPECT_EQ("InfoView\tTomorrow we meet at nine ...", texts[3]);
}

// The IM server ends and a new one starts: the popper goes on showing what it posts.
TEST_F(FlarecastTest, KeepsShowingAfterTheServerRestarts)
{
	StartPopper();
	PostMessage("before");
	WaitForEntries(1);
	test::Stop(fServer);
	fServer = test::Spawn({"parlora-server"});
	ASSERT_TRUE(test::WaitFor([] {
		BMessenger server;
		return IM::GetServer(&server, false) == B_OK;
	})) << "parlora-server did not come up again";
	EXPECT_EQ(0, waitpid(fPopper, NULL, WNOHANG)) << "the popper ended with the server";
	// The popper is listening again once the new server has passed a status change on.
	ASSERT_TRUE(test::WaitFor([&] {
		PostStatus("back");
		PopperWindow window = Window();
		for (const std::string& text : Texts(window.id)) {
			if (text == "InfoView\tannie (jabber:ann@x.org) is now back")
				return true;
		}
		return false;
	})) << "nothing shown after the server's restart";
}

namespace {

// A JSON line for parlora-post --from: an event of `kind` with string fields.
std::string
JsonEvent(int kind, const std::vector<std::pair<std::string, std::string>>& strings)
{
	std::string line = "{\"what\": \"IMme\", \"fields\": [{\"name\": \"im_what\", \"type\": "
					   "\"LONG\", \"values\": [" +
					   std::to_string(kind) + "]}";
	for (const auto& [name, value] : strings)
		line +=
			", {\"name\": \"" + name + "\", \"type\": \"CSTR\", \"values\": [\"" + value + "\"]}";
	return line + "]}\n";
}

// The greatest resident size the process ever had, in kB.
long
PeakMemory(int pid)
{
	std::string status = test::ReadFile("/proc/" + std::to_string(pid) + "/status");
	size_t at = status.find("VmHWM:");
	return at == std::string::npos ? -1 : atol(status.c_str() + at + 6);
}

} // namespace

// What a message, a status or a name carries is shown as it came, placeholders and
// backslashes included; only the template's own backslash and n breaks the line.
TEST_F(FlarecastTest, TextsFromOutsideShowAsTheyCame)
{
	StartPopper();
	test::RunResult set =
		test::Run({"parlora-settings", "set", "Flarecast", "msg_text", "$nickname$:\\n$message$"});
	ASSERT_EQ(0, set.status) << set.err;
	PostMessage("$protocol$");
	PostMessage("$nickname$ $email$ \\n $id$");
	PopperWindow window = WaitForEntries(2);
	EXPECT_EQ(
		(std::vector<std::string>{"borderView\tIM info", "InfoView\tannie:", "InfoView\t$protocol$",
								  "InfoView\tannie:", "InfoView\t$nickname$ $email$ \\\\n $id$"}),
		Texts(window.id));
}

// A megabyte in one message: the entry is cut to half the screen with an ellipsis, the
// popper stays small, and it goes on showing what comes.
TEST_F(FlarecastTest, AMegabyteMessageIsCutToHalfTheScreen)
{
	StartPopper();
	test::RunResult set =
		test::Run({"parlora-settings", "set", "Flarecast", "msg_text", "$message$"});
	ASSERT_EQ(0, set.status) << set.err;
	std::string events = fFolder + "/big.jsonl";
	test::WriteFile(events, JsonEvent(4, {{"message", std::string(1 << 20, 'm')}}));
	Post({"--from", events});
	PopperWindow window = WaitForEntries(1);
	BRect screen(0, 0, 1279, 799);
	EXPECT_LE(window.frame.Width(), screen.Width() / 2 + 10);
	std::vector<std::string> texts = Texts(window.id);
	ASSERT_EQ(2u, texts.size());
	EXPECT_EQ("\xe2\x80\xa6", texts[1].substr(texts[1].size() - 3));
	EXPECT_LT(texts[1].size(), 200u);
	EXPECT_LE(PeakMemory(fPopper), 50 * 1024);

	PostMessage("still here");
	WaitForEntries(2);
}

// A flood: the window never grows past the screen, the rest wait in order with the frame's
// last line saying how many, beyond a thousand the oldest waiting are dropped, and each
// entry has its five seconds from when it is shown.
TEST_F(FlarecastTest, AFloodWaitsItsTurn)
{
	StartPopper();
	std::string stream;
	for (int i = 0; i < 1500; i++) {
		stream += JsonEvent(5, {{"protocol", "jabber"},
								{"id", "ann"},
								{"status", "away " + std::to_string(i)},
								{"old_status", "online"}});
	}
	std::string events = fFolder + "/flood.jsonl";
	test::WriteFile(events, stream);
	// Nothing is shown before the events are posted, so every time below is counted from here.
	auto posted = std::chrono::steady_clock::now();
	Post({"--from", events});

	// The frame's texts: the title, the waiting line when there is one, then the entries.
	struct Shown
	{
		PopperWindow window;
		std::string waiting;
		std::vector<std::string> entries;
	};
	auto look = [&] {
		Shown shown;
		shown.window = Window();
		for (const std::string& text : Texts(shown.window.id)) {
			if (text.rfind("InfoView\t", 0) == 0)
				shown.entries.push_back(text.substr(9));
			else if (text != "borderView\tIM info")
				shown.waiting = text.substr(11);
		}
		return shown;
	};
	const std::string status = "<unknown nick> (jabber:ann) is now away ";
	std::regex waiting("1000 more, ([0-9]+) dropped");
	std::smatch match;
	Shown first;
	ASSERT_TRUE(test::WaitFor([&] {
		return std::regex_match((first = look()).waiting, match, waiting);
	})) << first.waiting;
	size_t shown = first.window.entries.size();
	size_t dropped = std::stoul(match[1]);
	EXPECT_EQ(1500u, shown + 1000 + dropped);
	EXPECT_GE(first.window.frame.top, 0);
	EXPECT_LE(first.window.frame.bottom, 799);
	ASSERT_EQ(shown, first.entries.size());
	for (size_t i = 0; i < shown; i++)
		EXPECT_EQ(status + std::to_string(i), first.entries[i]);

	// The first ones go after their five seconds; the oldest kept come in their place and
	// stay five seconds from then, not from when they came: so the first of them is shown
	// no sooner than five seconds after the posting, and goes no sooner than ten.
	std::string next = status + std::to_string(shown + dropped);
	Shown second;
	ASSERT_TRUE(test::WaitFor(
		[&] {
			second = look();
			return !second.entries.empty() && second.entries[0] == next;
		},
		std::chrono::seconds(20)))
		<< (second.entries.empty() ? "" : second.entries[0]);
	EXPECT_GE(std::chrono::steady_clock::now() - posted, std::chrono::milliseconds(5000));
	// The dropped stay counted while some wait.
	EXPECT_EQ(std::to_string(1000 - second.entries.size()) + " more, " + std::to_string(dropped) +
				  " dropped",
			  second.waiting);
	ASSERT_TRUE(test::WaitFor(
		[&] {
			second = look();
			return second.entries.empty() || second.entries[0] != next;
		},
		std::chrono::seconds(20)));
	EXPECT_GE(std::chrono::steady_clock::now() - posted, std::chrono::milliseconds(10000));
}

// Stored templates reach the terminal with what it would act on escaped as the tools escape
// it; their line breaks stay line breaks.
TEST_F(FlarecastTest, PrintedTemplatesAreEscaped)
{
	StartPopper();
	const std::pair<const char*, const char*> settings[] = {
		{"msg_text", "\x1b]0;owned\a$message$\ttab\nnext \\n \x9b"},
		{"status_text", "\x1b[2J$status$"}};
	for (const auto& [name, value] : settings) {
		test::RunResult set = test::Run({"parlora-settings", "set", "Flarecast", name, value});
		ASSERT_EQ(0, set.status) << set.err;
	}
	test::Stop(fPopper);
	StartPopper("again.out");
	EXPECT_EQ((std::vector<std::string>{"Message: \\033]0;owned\\a$message$\\ttab",
										"next \\n \\233", "Status: \\033[2J$status$"}),
			  Lines(test::ReadFile(fOutput)));
}

// Do not disturb: while "paused" nothing but error reports is shown and the rest wait; once
// it is off again they come in order, each for its whole time.
TEST_F(FlarecastTest, PausedHoldsAllButErrors)
{
	// Stored before the popper starts, so that it is paused for the first event. Entries
	// last ten seconds, so that the error shown while paused is still there with the others
	// on a loaded machine.
	StartPopper();
	test::RunResult set = test::Run({"parlora-settings", "set", "Flarecast", "paused", "true"});
	ASSERT_EQ(0, set.status) << set.err;
	set = test::Run({"parlora-settings", "set", "Flarecast", "timeout", "10"});
	ASSERT_EQ(0, set.status) << set.err;
	test::Stop(fPopper);
	StartPopper("paused.out");
	PostStatus("first");
	PostMessage("second");
	Post({"error", "--error", "the line went down"});
	PopperWindow window = WaitForEntries(1);
	EXPECT_EQ((std::vector<std::string>{"borderView\tIM info", "borderView\t2 more",
										"InfoView\tError: the line went down"}),
			  Texts(window.id));

	auto resumed = std::chrono::steady_clock::now();
	set = test::Run({"parlora-settings", "set", "Flarecast", "paused", "false"});
	ASSERT_EQ(0, set.status) << set.err;
	window = WaitForEntries(3);
	std::vector<std::string> texts = Texts(window.id);
	ASSERT_GE(texts.size(), 4u) << testing::PrintToString(texts);
	EXPECT_EQ((std::vector<std::string>{"InfoView\tError: the line went down",
										"InfoView\tannie (jabber:ann@x.org) is now first",
										"InfoView\tannie says:", "InfoView\tsecond"}),
			  std::vector<std::string>(texts.end() - 4, texts.end()));
	// The ones that waited have their ten seconds from the resume.
	WaitForEntries(0);
	EXPECT_GE(std::chrono::steady_clock::now() - resumed, std::chrono::milliseconds(9500));
}

// "timeout" sets an entry's seconds; a value outside 1 to 3600 is said once and 5 is used.
TEST_F(FlarecastTest, TimeoutSetsTheSecondsShown)
{
	StartPopper();
	test::RunResult set = test::Run({"parlora-settings", "set", "Flarecast", "timeout", "1"});
	ASSERT_EQ(0, set.status) << set.err;
	test::Stop(fPopper);
	StartPopper("timeout.out");
	auto shown = std::chrono::steady_clock::now();
	PostStatus("one second");
	WaitForEntries(1);
	WaitForEntries(0);
	EXPECT_LT(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(4000));

	for (const char* bad : {"0", "3601"}) {
		set = test::Run({"parlora-settings", "set", "Flarecast", "timeout", bad});
		ASSERT_EQ(0, set.status) << set.err;
	}
	std::string said = "IM_Flarecast: timeout: 3601 seconds is outside 1 to 3600; 5 is used";
	ASSERT_TRUE(test::WaitFor([&] {
		return test::ReadFile(fErrors).find(said) != std::string::npos;
	})) << test::ReadFile(fErrors);
	// Said once, however often the settings are read again.
	set = test::Run({"parlora-settings", "set", "Flarecast", "status_text", "$status$"});
	ASSERT_EQ(0, set.status) << set.err;
	auto longShown = std::chrono::steady_clock::now();
	PostStatus("long again");
	WaitForEntries(1);
	WaitForEntries(0);
	EXPECT_GE(std::chrono::steady_clock::now() - longShown, std::chrono::milliseconds(4500));
	std::vector<std::string> lines = Lines(test::ReadFile(fErrors));
	EXPECT_EQ(1, std::count(lines.begin(), lines.end(), said));
}

// A click with the secondary button opens the contact's log in the viewer and removes the
// entry; on an error report it only removes it.
TEST_F(FlarecastTest, SecondaryClickOpensTheContactsLog)
{
	ASSERT_EQ(0, test::Run({"be-rescomp", "--register", test::BinPath("skimbrel")}).status);
	int logger = test::Spawn({"quillet"});
	std::string store = std::string(getenv("BE_BOOT")) + "/home/Logs/IM/binlog";
	ASSERT_TRUE(test::WaitFor([&] { return std::filesystem::is_directory(store); }))
		<< "quillet never made its store root";
	std::string bea = fFolder + "/Bea";
	ASSERT_EQ(0, test::Run({"be-person", "--name", "Bea", "--nickname", "bea", "--connections",
							"jabber:bea@x.org", bea})
					 .status);
	StartPopper();
	Post({"message", "--contact", bea, "--protocol", "jabber", "--id", "bea@x.org", "--text",
		  "see my log"});
	Post({"error", "--error", "the line went down"});
	PopperWindow window = WaitForEntries(2);
	// quillet has logged it once the People file names its log folder.
	ASSERT_TRUE(test::WaitFor([&] {
		return test::Run({"catattr", "IM:binarylog", bea}).status == 0;
	}));

	auto secondaryClick = [&](const BRect& entry) {
		std::string x = std::to_string(int(window.frame.left + entry.left + 4));
		std::string y = std::to_string(int(window.frame.top + entry.top + 4));
		EXPECT_EQ(0, Inspect({"mouse", "down", x, y, "2"}).status);
		EXPECT_EQ(0, Inspect({"mouse", "up", x, y, "0"}).status);
	};
	auto viewerWindows = [] {
		std::vector<std::string> titles;
		for (const std::string& line : Lines(Inspect({"windows"}).out)) {
			if (line.find("\tapplication/x-vnd.Quendra.skimbrel\t") != std::string::npos)
				titles.push_back(line);
		}
		return titles;
	};
	secondaryClick(window.entries[1]);
	window = WaitForEntries(1);
	EXPECT_TRUE(viewerWindows().empty());

	secondaryClick(window.entries[0]);
	WaitForEntries(0);
	std::vector<std::string> titles;
	EXPECT_TRUE(test::WaitFor([&] { return !(titles = viewerWindows()).empty(); }))
		<< "the viewer never opened; the popper (and a viewer it started) said: "
		<< test::ReadFile(fErrors);
	ASSERT_EQ(1u, titles.size());
	EXPECT_NE(std::string::npos, titles[0].find("\tParlora - Log Viewer: Bea (bea)\t"))
		<< titles[0];
	EXPECT_EQ(0, Inspect({"quit", "application/x-vnd.Quendra.skimbrel"}).status);
	test::Stop(logger);
}
