// be-inspect run as a user runs it, against a real application on the headless display: the
// view tree, the window system's decorations, workspaces, the Deskbar, alerts and the errors.
// Listings, shots and input, which both display back ends share, are in DisplayBackEndTest.
#include <gtest/gtest.h>

#include <Deskbar.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "InspectSupport.h"
#include "interface/DeskbarSettings.h"
#include "interface/PngFile.h"
#include "TestSupport.h"

using test::Inspect;
using test::Lines;
using test::WindowId;

namespace {

const char* const kSignature = "application/x-vnd.be-test-window";

uint32
Pixel(const BPrivate::DisplayImage& image, int32 x, int32 y)
{
	return image.pixels[size_t(y) * image.width + x] & 0xffffff;
}

// The test application in the background, its standard output in a file.
class InspectTest : public testing::Test
{
protected:
	void Start(const char* options = "")
	{
		fOutput = test::MakeTempFolder("app") + "/out.txt";
		fPid = test::Spawn(
			{"/bin/sh", "-c",
			 "exec " + test::BinPath("be-test-window") + " " + options + " > " + fOutput});
		ASSERT_TRUE(test::WaitFor([&] { return !WindowId("Inspect me").empty(); }))
			<< "the test application never showed its window";
		fId = WindowId("Inspect me");
	}

	void TearDown() override
	{
		if (fPid > 0)
			test::Stop(fPid);
	}

	bool Printed(const std::string& line) { return test::HasLine(fOutput, line); }

	int fPid = -1;
	std::string fOutput;
	std::string fId;
};

} // namespace

TEST_F(InspectTest, DumpsTheViewTree)
{
	Start();
	test::RunResult tree = Inspect({"tree", fId});
	EXPECT_EQ(0, tree.status);
	std::vector<std::string> expected = {
		"BView\tbackground\t0,0,299,199",
		"  BStringView\tlabel\t10,10,189,29\tHello there",
		"  BButton\tok\t200,160,289,189\tOK",
		"  (anonymous namespace)::ReportView\treport\t10,40,189,149",
	};
	EXPECT_EQ(expected, Lines(tree.out));
}

// The composed screen shows what the window system draws round the windows: the tab (yellow
// on the focused window, grey on the others) and border of a titled window, the thin border
// of a bordered one, and the Deskbar's panel with the applications that show in it.
TEST_F(InspectTest, ScreenShowsTheWindowSystemsDecorations)
{
	Start("--alert --notice");
	ASSERT_TRUE(test::WaitFor([&] { return !WindowId("Question").empty(); }));
	std::string alertFrame;
	for (const std::string& line : Lines(Inspect({"windows"}).out)) {
		std::smatch match;
		if (std::regex_search(line, match, std::regex("\tQuestion\t([0-9]+),([0-9]+),")))
			alertFrame = match[1].str() + "," + match[2].str();
	}
	ASSERT_FALSE(alertFrame.empty());
	int32 alertLeft = atoi(alertFrame.c_str());
	int32 alertTop = atoi(alertFrame.c_str() + alertFrame.find(',') + 1);

	std::string folder = test::MakeTempFolder("decorations");
	ASSERT_EQ(0, Inspect({"shot", "--screen", folder + "/screen.png"}).status);
	BPrivate::DisplayImage screen;
	ASSERT_EQ(B_OK, BPrivate::ReadPng(folder + "/screen.png", screen));
	const uint32 line = 0x989898, frame = 0xd8d8d8, desktop = 0x336698;
	const uint32 focusedTab = 0xffcb00, otherTab = 0xe8e8e8;
	struct Case
	{
		const char* what;
		int32 x, y;
		uint32 color;
	} cases[] = {
		// "Inspect me" at (100, 80)-(399, 279), behind the alert that has the focus: a tab of
		// 21 rows above its 5-pixel border, from the border's left edge.
		{"tab, unfocused", 102, 80 - 5 - 21 + 2, otherTab},
		{"tab outline", 95, 80 - 5 - 10, line},
		{"above the tab", 102, 80 - 5 - 22, desktop},
		{"border's outer line", 95, 150, line},
		{"border", 97, 150, frame},
		{"border's inner line", 99, 150, line},
		{"border's bottom", 250, 283, frame},
		{"below the border", 250, 285, desktop},
		{"right of the border", 405, 150, desktop},
		{"tab, focused", alertLeft + 2, alertTop - 5 - 21 + 2, focusedTab},
		// The notice at (500, 100)-(699, 159) is a bordered window.
		{"thin border", 499, 130, line},
		{"thin border, right", 700, 130, line},
		{"outside the thin border", 498, 130, desktop},
		{"no tab on a bordered window", 520, 90, desktop},
		// The Deskbar at its default place, (1146, 0)-(1279, 73).
		{"Deskbar's outline", 1146, 40, line},
		{"Deskbar", 1200, 60, frame},
		{"left of the Deskbar", 1145, 40, desktop},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.color, Pixel(screen, c.x, c.y)) << c.what << " at " << c.x << "," << c.y;

	// The Deskbar names the applications that show in it: the background test application
	// is not one of them, the gallery is.
	auto firstRowDrawn = [](const BPrivate::DisplayImage& image) {
		for (int32 y = 1; y <= 20; y++) {
			for (int32 x = 1147; x < 1279; x++) {
				if (Pixel(image, x, y) != 0xd8d8d8)
					return true;
			}
		}
		return false;
	};
	EXPECT_FALSE(firstRowDrawn(screen));
	int gallery = test::Spawn({"be-gallery"});
	EXPECT_TRUE(test::WaitFor([&] {
		BPrivate::DisplayImage again;
		return Inspect({"shot", "--screen", folder + "/gallery.png"}).status == 0 &&
			   BPrivate::ReadPng(folder + "/gallery.png", again) == B_OK && firstRowDrawn(again);
	}));
	test::Stop(gallery);
}

TEST_F(InspectTest, WorkspaceSwitchHidesTheWindowFromTheScreen)
{
	Start();
	std::string folder = test::MakeTempFolder("workspace");
	ASSERT_EQ(0, Inspect({"workspace", "2"}).status);
	ASSERT_EQ(0, Inspect({"shot", "--screen", folder + "/away.png"}).status);
	BPrivate::DisplayImage away;
	ASSERT_EQ(B_OK, BPrivate::ReadPng(folder + "/away.png", away));
	EXPECT_EQ(0x336698u, Pixel(away, 130, 130));
	EXPECT_EQ(1, Inspect({"click", "130", "130"}).status);

	ASSERT_EQ(0, Inspect({"workspace", "0"}).status);
	ASSERT_EQ(0, Inspect({"shot", "--screen", folder + "/back.png"}).status);
	BPrivate::DisplayImage back;
	ASSERT_EQ(B_OK, BPrivate::ReadPng(folder + "/back.png", back));
	EXPECT_NE(0x336698u, Pixel(back, 130, 130));
}

TEST_F(InspectTest, DeskbarCommandChangesWhatBDeskbarAnswers)
{
	ASSERT_EQ(0, Inspect({"deskbar", "left-bottom"}).status);
	BDeskbar deskbar;
	EXPECT_EQ(B_DESKBAR_LEFT_BOTTOM, deskbar.Location());
	EXPECT_EQ(BRect(0, 726, 133, 799), deskbar.Frame());

	ASSERT_EQ(0, Inspect({"deskbar", "1", "0", "770", "1279", "799"}).status);
	EXPECT_EQ(B_DESKBAR_BOTTOM, deskbar.Location());
	EXPECT_EQ(BRect(0, 770, 1279, 799), deskbar.Frame());
	unlink(BPrivate::DeskbarSettingsPath().c_str());
}

TEST_F(InspectTest, ErrorsEndWithAMessageAndANonZeroStatus)
{
	Start();
	struct Case
	{
		std::vector<std::string> args;
		int status;
		const char* message;
	};
	const Case cases[] = {
		{{"tree", "999999:1"}, 1, "no window 999999:1"},
		{{"tree", fId.substr(0, fId.find(':')) + ":77"}, 1, "no window"},
		{{"shot", "999999:1", "/tmp/never.png"}, 1, "no window"},
		{{"shot", fId, "/nonexistent-folder/x.png"}, 1, "cannot write"},
		{{"click", "5", "5"}, 1, "no window at 5,5"},
		{{"click", "five", "5"}, 2, "usage"},
		{{"mouse", "wiggle", "140", "140"}, 2, "usage"},
		{{"key", "Nonsense"}, 1, "unknown key"},
		{{"key", "a", "hyper"}, 1, "unknown modifiers"},
		{{"workspace", "40"}, 1, "no workspace"},
		{{"deskbar", "sideways"}, 1, "unknown Deskbar location"},
		{{"deskbar", "top", "1", "2"}, 2, "usage"},
		{{"deskbar", "top", "10", "10", "5", "5"}, 1, "frame"},
		{{"frobnicate"}, 2, "usage"},
		{{}, 2, "usage"},
	};
	for (const Case& c : cases) {
		std::string joined;
		for (const std::string& arg : c.args)
			joined += arg + " ";
		SCOPED_TRACE(joined);
		test::RunResult result = Inspect(c.args);
		EXPECT_EQ(c.status, result.status);
		EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
		EXPECT_EQ("", result.out);
	}
}

TEST_F(InspectTest, NothingAnswersWhenNoApplicationRuns)
{
	for (const char* command : {"apps", "windows"}) {
		test::RunResult result = Inspect({command});
		EXPECT_EQ(1, result.status) << command;
		EXPECT_NE(std::string::npos, result.err.find("no application")) << result.err;
	}
	EXPECT_EQ(1, Inspect({"key", "a"}).status);
	EXPECT_EQ(1, Inspect({"workspace", "1"}).status);
	EXPECT_EQ(1, Inspect({"shot", "--screen", "/tmp/never.png"}).status);
}

// The application's thread waits in Go(); the alert still answers and takes the key.
TEST_F(InspectTest, AlertIsDismissedByItsEscapeShortcut)
{
	Start("--alert");
	ASSERT_TRUE(test::WaitFor([&] { return !WindowId("Question").empty(); }));
	test::RunResult tree = Inspect({"tree", WindowId("Question")});
	EXPECT_NE(std::string::npos, tree.out.find("\tDo you want to leave the test?"));

	test::RunResult key = Inspect({"key", "Escape"});
	EXPECT_EQ(0, key.status) << key.err;
	ASSERT_TRUE(test::WaitFor([&] { return Printed("alert 0"); }));
	// The application quits after the alert.
	int status;
	ASSERT_TRUE(test::WaitFor([&] { return waitpid(fPid, &status, WNOHANG) == fPid; }));
	fPid = -1;
}
