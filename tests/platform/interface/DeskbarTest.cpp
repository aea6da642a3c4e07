// BDeskbar and BScreen on the headless display (1280x800), the Deskbar settings file, and the
// names that the inspection tool reads (locations, screen sizes, keys, modifiers).
#include <gtest/gtest.h>

#include <Deskbar.h>
#include <Screen.h>

#include <unistd.h>

#include <filesystem>

#include "interface/DeskbarSettings.h"
#include "interface/Display.h"
#include "interface/InputCodes.h"
#include "TestSupport.h"

using namespace BPrivate;

namespace {

// Checks where BDeskbar places itself for given settings, and the parsers that turn text into
// locations, screen sizes, keys and modifiers. The fixture deletes the settings file around its
// tests, so one that writes no file sees the defaults and none inherits another's settings. A test
// that needs settings writes the file first, then creates a BDeskbar and reads back location,
// expanded state and frame. The parser tests touch no file; they compare the returned flag and the
// output variables with a table.
class DeskbarTest : public testing::Test
{
protected:
	void SetUp() override { unlink(DeskbarSettingsPath().c_str()); }
	void TearDown() override { unlink(DeskbarSettingsPath().c_str()); }
};

} // namespace

TEST(ScreenTest, FrameIsTheHeadlessScreen)
{
	// Edges are inclusive, so 1280 columns run from 0 to 1279 and 800 rows from 0 to 799.
	EXPECT_EQ(BRect(0, 0, 1279, 799), BScreen().Frame());
}

TEST_F(DeskbarTest, DefaultsToTheTopRightCornerExpanded)
{
	BDeskbar deskbar;
	// Preset to the opposite of the expected value, so the check passes only if Location() writes
	// it.
	bool expanded = false;
	EXPECT_EQ(B_DESKBAR_RIGHT_TOP, deskbar.Location(&expanded));
	EXPECT_TRUE(expanded);
	EXPECT_EQ(BRect(1146, 0, 1279, 73), deskbar.Frame());
	// IntegerWidth() is right minus left, 1279 - 1146 = 133; one more gives the 134 columns
	// covered.
	EXPECT_EQ(134, deskbar.Frame().IntegerWidth() + 1);
}

TEST_F(DeskbarTest, FollowsItsSettings)
{
	struct Case
	{
		deskbar_location location;
		bool hasFrame;
		BRect frame;
		BRect expected;
	};
	// Without a stored frame the place follows from the location: top and bottom span the screen
	// in 24 rows (776 to 799), while corners are 134 by 74 pixels. In the last row the stored
	// frame wins, and the bar is 100 rows high instead of 24.
	const Case cases[] = {
		{B_DESKBAR_TOP, false, BRect(), BRect(0, 0, 1279, 23)},
		{B_DESKBAR_BOTTOM, false, BRect(), BRect(0, 776, 1279, 799)},
		{B_DESKBAR_LEFT_TOP, false, BRect(), BRect(0, 0, 133, 73)},
		{B_DESKBAR_LEFT_BOTTOM, false, BRect(), BRect(0, 726, 133, 799)},
		{B_DESKBAR_RIGHT_BOTTOM, false, BRect(), BRect(1146, 726, 1279, 799)},
		{B_DESKBAR_BOTTOM, true, BRect(0, 700, 1279, 799), BRect(0, 700, 1279, 799)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(DeskbarLocationName(c.location));
		DeskbarSettings settings;
		settings.location = c.location;
		settings.expanded = false;
		settings.hasFrame = c.hasFrame;
		settings.frame = c.frame;
		ASSERT_EQ(B_OK, WriteDeskbarSettings(settings));
		BDeskbar deskbar;
		bool expanded = true;
		EXPECT_EQ(c.location, deskbar.Location(&expanded));
		EXPECT_FALSE(expanded);
		EXPECT_EQ(c.expected, deskbar.Frame());
	}
}

TEST_F(DeskbarTest, UnreadableLinesKeepTheDefaults)
{
	// Creating directories that already exist is no error, so this works whatever ran before.
	std::filesystem::create_directories(std::filesystem::path(DeskbarSettingsPath()).parent_path());
	// Only the final "location 5" takes effect. The unknown location name, "expanded" without a
	// value, a frame whose right edge 5 lies left of 10, and an unknown word are each passed over
	// without ending the reading. The frame is therefore the computed one for the bottom right
	// corner.
	test::WriteFile(DeskbarSettingsPath(),
					"location sideways\nexpanded\nframe 10 10 5 5\nnonsense\nlocation 5\n");
	BDeskbar deskbar;
	bool expanded = false;
	EXPECT_EQ(B_DESKBAR_RIGHT_BOTTOM, deskbar.Location(&expanded));
	EXPECT_TRUE(expanded);
	EXPECT_EQ(BRect(1146, 726, 1279, 799), deskbar.Frame());
}

TEST(InspectNamesTest, LocationsByNameOrNumber)
{
	struct Case
	{
		const char* text;
		bool valid;
		deskbar_location location;
	};
	// Names match in either case, and numbers must be whole and in range: 5 is accepted, but 6, -1
	// and "3x" are not. Rejected rows expect B_DESKBAR_TOP, the value the variable holds before
	// the call.
	const Case cases[] = {
		{"right-top", true, B_DESKBAR_RIGHT_TOP},
		{"LEFT-BOTTOM", true, B_DESKBAR_LEFT_BOTTOM},
		{"top", true, B_DESKBAR_TOP},
		{"1", true, B_DESKBAR_BOTTOM},
		{"5", true, B_DESKBAR_RIGHT_BOTTOM},
		{"6", false, B_DESKBAR_TOP},
		{"-1", false, B_DESKBAR_TOP},
		{"3x", false, B_DESKBAR_TOP},
		{"", false, B_DESKBAR_TOP},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		deskbar_location location = B_DESKBAR_TOP;
		EXPECT_EQ(c.valid, ParseDeskbarLocation(c.text, location));
		EXPECT_EQ(c.location, location);
	}
}

TEST(InspectNamesTest, ScreenSizes)
{
	struct Case
	{
		const char* text;
		bool valid;
		int32 width, height;
	};
	// Both sizes must be present and at least 1, with nothing after the second; the separator may
	// be x or X.
	const Case cases[] = {
		{"1280x800", true, 1280, 800}, {"640X480", true, 640, 480}, {"1x1", true, 1, 1},
		{"0x800", false, 0, 0},		   {"1280", false, 0, 0},		{"1280x", false, 0, 0},
		{"1280x800x24", false, 0, 0},  {"axb", false, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		int32 width = 0, height = 0;
		EXPECT_EQ(c.valid, ParseScreenSize(c.text, width, height));
		EXPECT_EQ(c.width, width);
		EXPECT_EQ(c.height, height);
	}
}

TEST(InspectNamesTest, KeysAndModifiers)
{
	struct KeyCase
	{
		const char* name;
		bool valid;
		std::string bytes;
	};
	// A text that is no key name still counts when it is exactly one character. "\xc3\xa9" is one
	// character in two UTF-8 bytes and passes, while "ab" is two characters and fails.
	const KeyCase keys[] = {
		{"Escape", true, "\x1b"},	{"return", true, "\n"},	 {"Up", true, "\x1e"},
		{"PageDown", true, "\x0c"}, {"a", true, "a"},		 {"\xc3\xa9", true, "\xc3\xa9"},
		{"ab", false, ""},			{"Nonsense", false, ""}, {"", false, ""},
	};
	for (const KeyCase& c : keys) {
		SCOPED_TRACE(c.name);
		std::string bytes;
		int32 key = 0;
		EXPECT_EQ(c.valid, KeyByName(c.name, bytes, key));
		// For rejected names only the result is checked, so nothing is promised here about the
		// bytes left behind.
		if (c.valid) {
			EXPECT_EQ(c.bytes, bytes);
		}
	}
	int32 modifiers;
	EXPECT_TRUE(ModifiersByName("shift+control", modifiers));
	// Modifiers combine as bits: shift 0x1 and control 0x4 give 0x5, and below command 0x2 and
	// option 0x40 give 0x42.
	EXPECT_EQ(0x5, modifiers);
	EXPECT_TRUE(ModifiersByName("command,option", modifiers));
	EXPECT_EQ(0x42, modifiers);
	EXPECT_TRUE(ModifiersByName("0x41", modifiers));
	EXPECT_EQ(0x41, modifiers);
	// One unknown name rejects the whole text, even after a valid one.
	EXPECT_FALSE(ModifiersByName("shift+hyper", modifiers));
}
