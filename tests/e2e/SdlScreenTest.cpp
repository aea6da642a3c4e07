// The SDL back end under Xvfb, with windows that change while they draw: once a window stops
// changing, the X screen shows its whole last picture at its frame.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "InspectSupport.h"
#include "interface/PngFile.h"
#include "LogFixture.h"
#include "ServerLink.h"
#include "TestSupport.h"
#include "XScreen.h"
#include "XvfbServer.h"

using BPrivate::DisplayImage;
using BPrivate::DisplayRect;
using test::Inspect;
using test::Lines;

namespace {

struct Listed
{
	std::string id;
	DisplayRect frame;
	bool shown = false;
};

// The window of this title as be-inspect lists it; an empty id while there is none.
Listed
ListedWindow(const std::string& title)
{
	Listed window;
	for (const std::string& line : Lines(Inspect({"windows"}).out)) {
		std::smatch match;
		if (std::regex_match(
				line, match,
				std::regex("([0-9:]+)\t[^\t]*\t([^\t]*)\t(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),"
						   "(-?[0-9]+)\t(shown|hidden)\t.*")) &&
			match[2] == title) {
			window.id = match[1];
			window.frame = DisplayRect{atoi(match[3].str().c_str()), atoi(match[4].str().c_str()),
									   atoi(match[5].str().c_str()), atoi(match[6].str().c_str())};
			window.shown = match[7] == "shown";
		}
	}
	return window;
}

class SdlScreenTest : public testing::Test
{
protected:
	void SetUp() override
	{
		BE_START_XVFB_OR_SKIP(fScreen);
		setenv("BE_DISPLAY", "sdl", 1);
		fFolder = test::MakeTempFolder("screen");
	}

	void TearDown() override
	{
		// The applications that be-open started, then the test's own.
		auto started = [&] {
			std::vector<int> others;
			for (const std::string& line : Lines(Inspect({"apps"}).out)) {
				int pid = atoi(line.c_str());
				if (pid > 0 &&
					std::find(fPrograms.begin(), fPrograms.end(), pid) == fPrograms.end())
					others.push_back(pid);
			}
			return others;
		};
		for (int pid : started())
			kill(pid, SIGTERM);
		EXPECT_TRUE(test::WaitFor([&] { return started().empty(); }));
		for (auto pid = fPrograms.rbegin(); pid != fPrograms.rend(); ++pid)
			test::Stop(*pid);
		fScreen.Stop();
	}

	void StartServer()
	{
		fPrograms.push_back(test::Spawn({"parlora-server"}));
		ASSERT_TRUE(test::WaitFor([] {
			BMessenger server;
			return IM::GetServer(&server, false) == B_OK;
		})) << "parlora-server did not come up";
	}

	// Empty once the screen shows the window's whole picture at its frame, else what differs.
	std::string Mismatch(const std::string& title)
	{
		Listed before = ListedWindow(title);
		if (before.id.empty() || !before.shown)
			return "the window is not shown";
		std::string path = fFolder + "/shot.png";
		DisplayImage shot;
		if (Inspect({"shot", before.id, path}).status != 0 || BPrivate::ReadPng(path, shot) != B_OK)
			return "no shot of the window";
		Listed after = ListedWindow(title);
		if (!(after.frame == before.frame))
			return "the window is still changing";
		return test::CompareWithScreen(fScreen, after.frame, shot);
	}

	// Waits until the screen has caught up with the window; the fault, if any, on failure.
	void ExpectShownWhole(const std::string& title, const std::string& when)
	{
		std::string mismatch;
		EXPECT_TRUE(test::WaitFor(
			[&] {
				mismatch = Mismatch(title);
				return mismatch.empty();
			},
			std::chrono::seconds(3)))
			<< when << ": " << mismatch;
	}

	test::XScreen fScreen;
	std::string fFolder;
	std::vector<int> fPrograms; // ended last first
};

int
CountEntries(const std::string& id)
{
	int count = 0;
	for (const std::string& line : Lines(Inspect({"tree", id}).out))
		count += line.compare(0, 11, "  InfoView\t") == 0;
	return count;
}

} // namespace

// Thirty notices at once grow the popper's window thirty times while it draws; each burst
// ends with the screen showing all of them. The window system's answers to the earlier
// sizes come late, so a burst now and then went wrong: repeated to catch it.
TEST_F(SdlScreenTest, PopperShowsEveryEntryOfABurst)
{
	ASSERT_NO_FATAL_FAILURE(StartServer());
	std::string output = fFolder + "/popper.out";
	fPrograms.push_back(test::Spawn(
		{"/bin/sh", "-c", "exec " + test::BinPath("IM_Flarecast") + " > " + output + " 2>&1"}));
	ASSERT_TRUE(test::WaitFor([&] {
		return test::ReadFile(output).find("Status: ") != std::string::npos;
	})) << test::ReadFile(output);

	const int kEntries = 30;
	std::string burst;
	for (int i = 0; i < kEntries; i++) {
		burst += "{\"what\": \"IMer\", \"fields\": [{\"name\": \"error\", \"type\": \"CSTR\", "
				 "\"values\": [\"notice " +
				 std::to_string(i) + "\"]}]}\n";
	}
	std::string burstPath = fFolder + "/burst.jsonl";
	test::WriteFile(burstPath, burst);

	for (int round = 0; round < 12 && !HasFailure(); round++) {
		test::RunResult posted = test::Run({"parlora-post", "--from", burstPath});
		ASSERT_EQ(0, posted.status) << posted.err;
		// Each entry stays five seconds, time enough to see all twenty together.
		ASSERT_TRUE(test::WaitFor([&] {
			Listed popper = ListedWindow("InfoWindow");
			return popper.shown && CountEntries(popper.id) == kEntries;
		})) << "burst "
			<< round << ": the entries never stood together";
		ExpectShownWhole("InfoWindow", "burst " + std::to_string(round));
		// Then they go, and the window with them, before the next burst.
		ASSERT_TRUE(test::WaitFor([] { return !ListedWindow("InfoWindow").shown; }))
			<< "burst " << round << ": the entries stayed";
	}
}

// A log window that a user resizes again and again while its rows still come in: when both
// stop, the screen shows the window's last picture at its last size.
TEST_F(SdlScreenTest, LogWindowResizedWhileItsRowsArrive)
{
	std::string boot = test::MakeTempFolder("boot");
	setenv("BE_BOOT", boot.c_str(), 1);
	std::filesystem::create_directories(boot + "/home/people");
	test::RunResult registered = test::Run({"be-rescomp", "--register", test::BinPath("skimbrel")});
	ASSERT_EQ(0, registered.status) << registered.err;

	const int kDays = 20, kPerDay = 2500;
	test::PersonAttributes ann;
	ann.logFolder = "log-Ann";
	std::string folder = test::MakeLogFolder(ann.logFolder);
	for (int day = 0; day < kDays; day++) {
		std::vector<BMessage> records;
		for (int i = 0; i < kPerDay; i++) {
			records.push_back(test::Record(4, "line " + std::to_string(day * kPerDay + i),
										   1767225600 + day * 86400 + i));
		}
		test::WriteFile(folder + "/202601" + (day < 9 ? "0" : "") + std::to_string(day + 1) +
							".binlog",
						test::Records(records));
	}
	std::string person = test::MakePerson("Ann", ann);
	const std::string kTitle = "Parlora - Log Viewer: Ann (ann)";
	const std::string kLast = std::to_string(kDays * kPerDay - 1);

	for (int round = 0; round < 10 && !HasFailure(); round++) {
		ASSERT_EQ(0, test::Run({"be-open", person}).status);
		Listed window;
		ASSERT_TRUE(test::WaitFor([&] {
			window = ListedWindow(kTitle);
			return window.shown;
		})) << "no log window";
		unsigned long xwindow = 0;
		ASSERT_TRUE(test::WaitFor([&] { return (xwindow = fScreen.TopLevel(kTitle)) != 0; }));
		// Sizes one after another, each told at once, as a user's drag does, until the
		// last row is in.
		int step = 0;
		ASSERT_TRUE(test::WaitFor([&] {
			for (int i = 0; i < 200; i++, step++)
				fScreen.Resize(xwindow, 400 + (step * 37) % 300, 250 + (step * 53) % 350);
			return Inspect({"rows", window.id, "Listing", kLast, "1"}).out.find("line " + kLast) !=
				   std::string::npos;
		})) << "the rows never all came";
		ExpectShownWhole(kTitle, "round " + std::to_string(round));
		ASSERT_EQ(0, Inspect({"close", window.id}).status);
		ASSERT_TRUE(test::WaitFor([&] { return ListedWindow(kTitle).id.empty(); }));
	}
}
