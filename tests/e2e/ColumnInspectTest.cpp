// The column list kit in a real process, looked at and driven through be-inspect: the
// columns, rows and texts forms, sorting by a title click, selection and invocation.
#include <gtest/gtest.h>

#include <Font.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "InspectSupport.h"
#include "TestSupport.h"

using test::Inspect;
using test::Lines;
using test::WindowId;

namespace {

// A day after the epoch in the longest format that fits the Date column (150 px less 10).
std::string
DateText(int32 day)
{
	const char* const formats[] = {"%A, %B %d %Y, %I:%M:%S %p", "%a, %b %d %Y, %I:%M:%S %p",
								   "%a, %b %d %Y, %I:%M %p",	"%b %d %Y, %I:%M %p",
								   "%m/%d/%y, %I:%M %p",		"%m/%d/%y"};
	time_t time = time_t(day) * 86400;
	struct tm utc;
	gmtime_r(&time, &utc);
	char text[128];
	for (const char* format : formats) {
		strftime(text, sizeof(text), format, &utc);
		if (be_plain_font->StringWidth(text) <= 140)
			break;
	}
	return text;
}

class ColumnInspectTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fOutput = test::MakeTempFolder("columns") + "/out.txt";
		fPid = test::Spawn(
			{"/bin/sh", "-c", "TZ=UTC exec " + test::BinPath("be-test-columns") + " > " + fOutput});
		ASSERT_TRUE(test::WaitFor([&] { return !WindowId("Columns").empty(); }))
			<< "the test application never showed its window";
		fId = WindowId("Columns");
	}

	void TearDown() override
	{
		if (fPid > 0)
			test::Stop(fPid);
	}

	std::vector<std::string> Rows() { return Lines(Inspect({"rows", fId, "Listing"}).out); }

	bool Printed(const std::string& line) { return test::HasLine(fOutput, line); }

	int fPid = -1;
	std::string fOutput;
	std::string fId;
};

} // namespace

TEST_F(ColumnInspectTest, PrintsColumnsAndRowsInTheFixedForms)
{
	test::RunResult columns = Inspect({"columns", fId, "Listing"});
	EXPECT_EQ(0, columns.status) << columns.err;
	EXPECT_EQ((std::vector<std::string>{"Date\t150\t60\t300\t1 asc", "Icon\t40\t16\t60\t-",
										"Name\t120\t50\t200\t-"}),
			  Lines(columns.out));

	std::vector<std::string> expected = {DateText(0) + "\t[16x16]\tDave", DateText(1) + "\t\tAlice",
										 DateText(2) + "\t[16x16]\tbob\\twith a tab",
										 DateText(3) + "\t[16x16]\tcarol"};
	EXPECT_EQ(expected, Rows());
	EXPECT_EQ((std::vector<std::string>{expected[1], expected[2]}),
			  Lines(Inspect({"rows", fId, "Listing", "1", "2"}).out));
	EXPECT_EQ((std::vector<std::string>{expected[3]}),
			  Lines(Inspect({"rows", fId, "Listing", "3"}).out));
}

TEST_F(ColumnInspectTest, RefusesWhatIsNotAColumnList)
{
	test::RunResult missing = Inspect({"columns", fId, "nothing"});
	EXPECT_EQ(1, missing.status);
	EXPECT_EQ("be-inspect: window " + fId + " has no view nothing\n", missing.err);
	test::RunResult plain = Inspect({"rows", fId, "background"});
	EXPECT_EQ(1, plain.status);
	EXPECT_EQ("be-inspect: view background of window " + fId + " is not a column list\n",
			  plain.err);
	EXPECT_EQ(2, Inspect({"rows", fId, "Listing", "x"}).status);
	EXPECT_EQ(1, Inspect({"texts", "0:0"}).status);
}

TEST_F(ColumnInspectTest, ListsTheStringsTheWindowShows)
{
	std::vector<std::string> texts;
	ASSERT_TRUE(test::WaitFor([&] {
		texts = Lines(Inspect({"texts", fId}).out);
		return texts.size() == 3 + 4 * 2;
	})) << texts.size();
	// Titles: the title bar starts 1 px into the list at (10, 10); text 8 px into a cell,
	// the Icon column's centred.
	// The Date column is right-aligned: its texts end 8 px before its right edge at 161.
	auto rightAligned = [](const std::string& text) {
		return std::to_string(int(161 - 8 - be_plain_font->StringWidth(text.c_str())));
	};
	// The Date title, a sort key, leaves 12 px for its mark.
	EXPECT_EQ("title_view\t" +
				  std::to_string(int(161 - 12 - 8 - be_plain_font->StringWidth("Date"))) +
				  ",23\tDate",
			  texts[0]);
	EXPECT_EQ("title_view\t169,23\tIcon", texts[1]);
	EXPECT_EQ("title_view\t211,23\tName", texts[2]);
	// Each row: the date (right-aligned), then the name; the first row's baseline 12 px
	// below its top at 28.
	EXPECT_EQ("rows_view\t" + rightAligned(DateText(0)) + ",40\t" + DateText(0), texts[3]);
	EXPECT_EQ("rows_view\t211,40\tDave", texts[4]);
	EXPECT_EQ("rows_view\t211,74\tbob\\twith a tab", texts[8]);
}

TEST_F(ColumnInspectTest, ATitleClickSortsAndARowClickAndReturnInvoke)
{
	// The window's content starts at (100, 80); the Name title spans x 203..323 of it.
	EXPECT_EQ(0, Inspect({"click", "360", "98"}).status);
	ASSERT_TRUE(test::WaitFor([&] {
		std::vector<std::string> rows = Rows();
		return rows.size() == 4 && rows[0].find("Alice") != std::string::npos;
	}));
	EXPECT_EQ("Name\t120\t50\t200\t1 asc", Lines(Inspect({"columns", fId, "Listing"}).out)[2]);
	EXPECT_NE(std::string::npos, Rows()[3].find("\tDave"));
	EXPECT_NE(std::string::npos, Rows()[0].find("\tAlice"));
	EXPECT_EQ(0, Inspect({"click", "360", "98"}).status);
	ASSERT_TRUE(test::WaitFor([&] {
		return Lines(Inspect({"columns", fId, "Listing"}).out)[2] == "Name\t120\t50\t200\t1 desc";
	}));

	// The second row (descending: Dave, carol, bob, Alice) is at y 28 + 17 of the content.
	EXPECT_EQ(0, Inspect({"click", "360", "130"}).status);
	test::RunResult key = Inspect({"key", "Return"});
	EXPECT_EQ(0, key.status) << key.err;
	EXPECT_TRUE(test::WaitFor([&] { return Printed("invoked carol"); }));
	EXPECT_EQ(0, Inspect({"key", "Down"}).status);
	EXPECT_EQ(0, Inspect({"key", "Return"}).status);
	EXPECT_TRUE(test::WaitFor([&] { return Printed("invoked bob\twith a tab"); }));
}

TEST_F(ColumnInspectTest, ControlAndShiftClicksAddKeysToggleAndExtend)
{
	// Control on the Name title adds it as a second key; again, it flips.
	for (const char* keys : {"2 asc", "2 desc"}) {
		EXPECT_EQ(0, Inspect({"click", "360", "98", "control"}).status);
		ASSERT_TRUE(test::WaitFor([&] {
			std::vector<std::string> columns = Lines(Inspect({"columns", fId, "Listing"}).out);
			return columns.size() == 3 && columns[0] == "Date\t150\t60\t300\t1 asc" &&
				   columns[2] == std::string("Name\t120\t50\t200\t") + keys;
		})) << keys;
	}
	// Rows by date: Dave, Alice, bob, carol at y 28, 45, 62, 79 of the content (80 on screen).
	struct Step
	{
		float y;
		const char* modifiers;
		const char* invoked;
	};
	const Step steps[] = {
		{80 + 28 + 8, NULL, "invoked Dave"},
		{80 + 62 + 8, "shift", "invoked Dave, Alice, bob\twith a tab"},
		{80 + 45 + 8, "control", "invoked Dave, bob\twith a tab"},
		{80 + 79 + 8, "control", "invoked Dave, bob\twith a tab, carol"},
	};
	for (const Step& step : steps) {
		std::vector<std::string> args = {"click", "150", std::to_string(int(step.y))};
		if (step.modifiers != NULL)
			args.push_back(step.modifiers);
		ASSERT_EQ(0, Inspect(args).status) << step.invoked;
		ASSERT_EQ(0, Inspect({"key", "Return"}).status);
		EXPECT_TRUE(test::WaitFor([&] { return Printed(step.invoked); })) << step.invoked;
	}
	test::RunResult unknown = Inspect({"click", "150", "100", "hyper"});
	EXPECT_EQ(1, unknown.status);
	EXPECT_EQ("be-inspect: unknown modifiers hyper\n", unknown.err);
}

TEST_F(ColumnInspectTest, TheWheelScrollsSidewaysOnceTheColumnsOutgrowTheList)
{
	auto iconTitleX = [&] {
		for (const std::string& line : Lines(Inspect({"texts", fId}).out)) {
			if (line.size() > 5 && line.compare(line.size() - 5, 5, "\tIcon") == 0)
				return atoi(line.c_str() + line.find('\t') + 1);
		}
		return -1;
	};
	// The Date title's right edge is at x 161 of the content, 261 on screen: dragged to its
	// maximum of 300, the columns (301 + 41 + 121 px) outgrow the rows' 364.
	EXPECT_EQ(0, Inspect({"mouse", "down", "259", "98"}).status);
	EXPECT_EQ(0, Inspect({"mouse", "move", "409", "98"}).status);
	EXPECT_EQ(0, Inspect({"mouse", "up", "409", "98"}).status);
	int wide = -1;
	ASSERT_TRUE(test::WaitFor([&] { return (wide = iconTitleX()) == 169 + 150; })) << wide;
	// One step sideways: 3 x the small step of 10 px.
	EXPECT_EQ(0, Inspect({"wheel", "300", "150", "0", "1"}).status);
	int scrolled = -1;
	EXPECT_TRUE(test::WaitFor([&] { return (scrolled = iconTitleX()) == wide - 30; })) << scrolled;
	EXPECT_EQ(2, Inspect({"wheel", "300", "150", "x"}).status);
}

TEST_F(ColumnInspectTest, TitleDragsResizeAndMoveColumns)
{
	// The Name title's right edge is at x 323 of the content, 423 on screen.
	for (const char* step : {"down 421 98", "move 471 98", "up 471 98"}) {
		std::vector<std::string> args = {"mouse"};
		for (const char* word = step; *word != '\0';) {
			const char* end = strchr(word, ' ');
			args.push_back(end != NULL ? std::string(word, end) : std::string(word));
			word = end != NULL ? end + 1 : word + strlen(word);
		}
		ASSERT_EQ(0, Inspect(args).status) << step;
	}
	ASSERT_TRUE(test::WaitFor([&] {
		std::vector<std::string> columns = Lines(Inspect({"columns", fId, "Listing"}).out);
		return columns.size() == 3 && columns[2] == "Name\t170\t50\t200\t-";
	}));
	// Dropped on the Date title, Name takes its place.
	EXPECT_EQ(0, Inspect({"mouse", "down", "380", "98"}).status);
	EXPECT_EQ(0, Inspect({"mouse", "move", "150", "98"}).status);
	EXPECT_EQ(0, Inspect({"mouse", "up", "150", "98"}).status);
	ASSERT_TRUE(test::WaitFor([&] {
		std::vector<std::string> columns = Lines(Inspect({"columns", fId, "Listing"}).out);
		return columns.size() == 3 && columns[0] == "Name\t170\t50\t200\t-";
	}));
	EXPECT_EQ("Dave\t" + DateText(0) + "\t[16x16]", Rows()[0]);
}
