// What both display back ends do alike, shown through be-inspect against a real application:
// each case on the headless display and on SDL under Xvfb, where the X screen must also show
// what the layer drew.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <regex>
#include <string>
#include <vector>

#include "InspectSupport.h"
#include "interface/PngFile.h"
#include "TestSupport.h"
#include "XScreen.h"
#include "XvfbServer.h"

using BPrivate::DisplayImage;
using BPrivate::DisplayRect;
using test::Inspect;
using test::Lines;
using test::WindowId;

namespace {

const char* const kSignature = "application/x-vnd.be-test-window";
// The test window's frame, and its background view's colour (the panel's).
const DisplayRect kFrame{100, 80, 399, 279};
const uint32 kPanel = 0xd8d8d8;

uint32
Pixel(const DisplayImage& image, int32 x, int32 y)
{
	return image.pixels[size_t(y) * image.width + x] & 0xffffff;
}

class DisplayBackEndTest : public testing::TestWithParam<const char*>
{
protected:
	void SetUp() override
	{
		if (Sdl())
			BE_START_XVFB_OR_SKIP(fScreen);
		setenv("BE_DISPLAY", GetParam(), 1);
		fFolder = test::MakeTempFolder("backend");
	}

	void TearDown() override
	{
		if (fPid > 0)
			test::Stop(fPid);
		fScreen.Stop();
	}

	bool Sdl() const { return strcmp(GetParam(), "sdl") == 0; }

	// The test application, once its window has the keyboard.
	void Start(const char* options = "")
	{
		fOutput = fFolder + "/out.txt";
		fPid = test::Spawn(
			{"/bin/sh", "-c",
			 "exec " + test::BinPath("be-test-window") + " " + options + " > " + fOutput});
		ASSERT_TRUE(test::WaitFor([&] { return Printed("activated"); }))
			<< "the test window never got the keyboard: " << test::ReadFile(fOutput);
		fId = WindowId("Inspect me");
	}

	bool Printed(const std::string& line) { return test::HasLine(fOutput, line); }

	DisplayImage Shot(const std::string& id)
	{
		DisplayImage image;
		std::string path = fFolder + "/shot.png";
		EXPECT_EQ(0, Inspect({"shot", id, path}).status);
		EXPECT_EQ(B_OK, BPrivate::ReadPng(path, image));
		return image;
	}

	// Empty when the shot is the frame's size and, on SDL, the X screen shows it at the
	// frame; else what differs.
	std::string Mismatch(const DisplayRect& frame, const DisplayImage& shot)
	{
		return Sdl() ? test::CompareWithScreen(fScreen, frame, shot)
					 : test::SizeMismatch(frame, shot);
	}

	// The same, once the X screen had a moment to follow what the layer drew.
	std::string ScreenMismatch(const DisplayRect& frame, const DisplayImage& shot)
	{
		std::string mismatch;
		test::WaitFor([&] {
			mismatch = Mismatch(frame, shot);
			return mismatch.empty();
		});
		return mismatch;
	}

	test::XScreen fScreen;
	std::string fFolder;
	std::string fOutput;
	std::string fId;
	int fPid = -1;
};

std::string
FrameText(const DisplayRect& frame)
{
	return std::to_string(frame.left) + "," + std::to_string(frame.top) + "," +
		   std::to_string(frame.right) + "," + std::to_string(frame.bottom);
}

} // namespace

// The fixed form of the listings; a notice on every workspace that avoids the focus leaves
// the keyboard with the titled window.
TEST_P(DisplayBackEndTest, ListsWindowsWithTheirTraits)
{
	ASSERT_NO_FATAL_FAILURE(Start("--notice"));
	ASSERT_TRUE(test::WaitFor([] { return !WindowId("Notice").empty(); }));
	test::RunResult apps = Inspect({"apps"});
	EXPECT_EQ(0, apps.status);
	EXPECT_EQ((std::vector<std::string>{std::to_string(fPid) + "\t" + kSignature}),
			  Lines(apps.out));

	test::RunResult windows = Inspect({"windows"});
	EXPECT_EQ(0, windows.status);
	std::vector<std::string> lines = Lines(windows.out);
	ASSERT_EQ(2u, lines.size());
	std::string prefix = std::to_string(fPid) + ":[0-9]+\t" + kSignature;
	std::regex titled(prefix + "\tInspect me\t" + FrameText(kFrame) + "\tshown\t0x1");
	std::regex notice(prefix + "\tNotice\t500,100,699,159\tshown\t0xffffffff");
	EXPECT_TRUE(std::regex_match(lines[0], titled) || std::regex_match(lines[1], titled))
		<< windows.out;
	EXPECT_TRUE(std::regex_match(lines[0], notice) || std::regex_match(lines[1], notice))
		<< windows.out;

	EXPECT_EQ(0, Inspect({"key", "a"}).status);
	EXPECT_TRUE(test::WaitFor([&] { return Printed("key 97 modifiers 0"); }))
		<< test::ReadFile(fOutput);
}

TEST_P(DisplayBackEndTest, ShotsShowTheWindowAsTheScreenDoes)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	DisplayImage window = Shot(fId);
	ASSERT_EQ(300, window.width);
	ASSERT_EQ(200, window.height);
	// The report view at (10, 40) fills (10, 10)-(49, 29) with yellow.
	EXPECT_EQ(0xfac814u, Pixel(window, 20, 50));
	EXPECT_EQ(0xfac814u, Pixel(window, 59, 69));
	EXPECT_NE(0xfac814u, Pixel(window, 60, 69));

	std::string path = fFolder + "/screen.png";
	ASSERT_EQ(0, Inspect({"shot", "--screen", path}).status);
	DisplayImage screen;
	ASSERT_EQ(B_OK, BPrivate::ReadPng(path, screen));
	EXPECT_EQ(1280, screen.width);
	EXPECT_EQ(800, screen.height);
	for (int32 y = 0; y < 200; y += 7) {
		for (int32 x = 0; x < 300; x += 7)
			ASSERT_EQ(Pixel(window, x, y), Pixel(screen, 100 + x, 80 + y)) << x << "," << y;
	}
	EXPECT_EQ(0x336698u, Pixel(screen, 5, 5));
	EXPECT_EQ("", ScreenMismatch(kFrame, window));
}

TEST_P(DisplayBackEndTest, InputReachesTheViewUnderThePointAndTheFocus)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	// The report view starts at (10, 40) in the window at (100, 80).
	EXPECT_EQ(0, Inspect({"click", "140", "140"}).status);
	ASSERT_TRUE(test::WaitFor([&] { return Printed("up 30 20"); }));
	EXPECT_TRUE(Printed("down 30 20"));

	EXPECT_EQ(0, Inspect({"key", "a", "shift"}).status);
	ASSERT_TRUE(test::WaitFor([&] { return Printed("key 97 modifiers 1"); }));
	EXPECT_EQ(0, Inspect({"key", "Escape"}).status);
	ASSERT_TRUE(test::WaitFor([&] { return Printed("key 27 modifiers 0"); }));

	EXPECT_EQ(0, Inspect({"mouse", "down", "340", "260"}).status);
	EXPECT_EQ(0, Inspect({"mouse", "up", "340", "260"}).status);
	ASSERT_TRUE(test::WaitFor([&] { return Printed("button"); }));
}

// A window that grew and has not drawn yet shows its view colour where it grew, on the
// screen too, never white or what was there before; once it draws, the screen follows.
TEST_P(DisplayBackEndTest, GrownWindowShowsItsViewColourUntilItDraws)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	const DisplayRect grown{100, 80, 459, 319};
	EXPECT_EQ(0, Inspect({"key", "g"}).status);
	ASSERT_TRUE(test::WaitFor([&] {
		return Inspect({"windows"}).out.find("\tInspect me\t" + FrameText(grown) + "\t") !=
			   std::string::npos;
	})) << Inspect({"windows"}).out;
	DisplayImage held = Shot(fId);
	ASSERT_EQ(360, held.width);
	ASSERT_EQ(240, held.height);
	for (int32 y = 0; y < 240; y += 3) {
		for (int32 x = 300; x < 360; x += 3)
			ASSERT_EQ(kPanel, Pixel(held, x, y)) << x << "," << y;
	}
	for (int32 x = 0; x < 360; x += 3) {
		for (int32 y = 200; y < 240; y += 3)
			ASSERT_EQ(kPanel, Pixel(held, x, y)) << x << "," << y;
	}
	// What was drawn before stays.
	EXPECT_EQ(0xfac814u, Pixel(held, 20, 50));
	EXPECT_EQ("", ScreenMismatch(grown, held));

	EXPECT_EQ(0, Inspect({"key", "d"}).status);
	ASSERT_TRUE(test::WaitFor([&] { return Printed("key 100 modifiers 0"); }));
	DisplayImage drawn = Shot(fId);
	ASSERT_EQ(360, drawn.width);
	EXPECT_EQ("", ScreenMismatch(grown, drawn));
}

// A window that resizes itself step by step, one message each, drawing between the steps while
// the window system answers them: each walk ends with the whole last picture at its frame.
TEST_P(DisplayBackEndTest, WindowResizedStepByStepEndsWholeAtItsFrame)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	for (int walk = 0; walk < 8 && !HasFailure(); walk++) {
		DisplayRect frame = kFrame;
		if (walk % 2 == 0)
			frame.bottom += 300;
		EXPECT_EQ(0, Inspect({"key", "s"}).status);
		ASSERT_TRUE(test::WaitFor([&] {
			return Inspect({"windows"}).out.find("\tInspect me\t" + FrameText(frame) + "\t") !=
				   std::string::npos;
		})) << "walk "
			<< walk << ": " << Inspect({"windows"}).out;
		std::string mismatch;
		EXPECT_TRUE(test::WaitFor(
			[&] {
				mismatch = Mismatch(frame, Shot(fId));
				return mismatch.empty();
			},
			std::chrono::seconds(3)))
			<< "walk " << walk << ": " << mismatch;
	}
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DisplayBackEndTest, testing::Values("headless", "sdl"),
						 [](const testing::TestParamInfo<const char*>& info) {
							 return std::string(info.param);
						 });
