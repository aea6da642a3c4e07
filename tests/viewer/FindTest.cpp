// The find bar's search: what its words ask for, which records the index finds, and the
// rows a filter shows, keeps and gives back.
#include <gtest/gtest.h>

#include <ColumnListView.h>
#include <ColumnTypes.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "FindIndex.h"
#include "FindQuery.h"
#include "LogFixture.h"
#include "LogRow.h"
#include "RowFilter.h"
#include "TestSupport.h"

namespace {

using test::LocalWhen;

struct Record
{
	const char* sender;
	const char* contents;
	time_t when;
};

const Record kRecords[] = {
	{"You", "Grüße aus Zürich", 0},
	{"Ann", "ΣΑΣ ευχαριστώ", 0},
	{"Ann", "see you at FIVE", 0},
	{"You", "away", 0},
	{"Émile", "ok", 0},
};

std::vector<time_t>
Times()
{
	return {LocalWhen(2026, 12, 19, 23), LocalWhen(2026, 12, 20, 0), LocalWhen(2026, 12, 20, 12),
			LocalWhen(2026, 12, 21, 0), LocalWhen(2026, 12, 22, 9)};
}

std::vector<int>
Found(const FindIndex& index, const char* text)
{
	std::vector<uint8> matches;
	FindQuery query = FindQuery::Parse(text);
	index.Match(query, matches);
	std::vector<int> found;
	for (size_t i = 0; i < matches.size(); i++) {
		EXPECT_EQ(bool(matches[i]), index.Matches(uint32(i), query)) << text << " " << i;
		if (matches[i])
			found.push_back(int(i));
	}
	return found;
}

} // namespace

TEST(FindQuery, DateWordsAndText)
{
	FindQuery query = FindQuery::Parse("  Hello since:2026-12-20   World until:2026-12-21 ");
	EXPECT_EQ(query.text, "hello   world");
	EXPECT_TRUE(query.hasSince);
	EXPECT_EQ(query.since, LocalWhen(2026, 12, 20));
	EXPECT_TRUE(query.hasUntil);
	EXPECT_EQ(query.untilEnd, LocalWhen(2026, 12, 22));

	// A date half typed, or none at all, limits nothing and is no text.
	const char* unfinished[] = {"since:",			"since:2026-1",		"until:2026-13-01",
								"until:2026-02-30", "since:20261220xx", "since:2026/12/20"};
	for (const char* text : unfinished) {
		FindQuery half = FindQuery::Parse(text);
		EXPECT_TRUE(half.IsEmpty()) << text;
	}
	EXPECT_TRUE(FindQuery::Parse("UNTIL:2026-12-20").hasUntil);

	FindQuery wide = FindQuery::Parse("see");
	EXPECT_TRUE(FindQuery::Parse("see you").Narrows(wide));
	EXPECT_TRUE(FindQuery::Parse("see since:2026-12-20").Narrows(wide));
	EXPECT_FALSE(FindQuery::Parse("se").Narrows(wide));
	EXPECT_FALSE(wide.Narrows(FindQuery::Parse("see since:2026-12-20")));
}

TEST(FindIndex, FindsSenderOrContentsInAnyCaseAndByDate)
{
	FindIndex index;
	std::vector<time_t> times = Times();
	for (size_t i = 0; i < std::size(kRecords); i++)
		EXPECT_EQ(index.Add(kRecords[i].sender, kRecords[i].contents, times[i]), uint32(i));

	struct Case
	{
		const char* text;
		std::vector<int> found;
	};
	const Case cases[] = {
		{"", {0, 1, 2, 3, 4}},
		{"you", {0, 2, 3}}, // a sender, and contents
		{"GRÜSSE", {}},		// ß folds to itself, not to "ss"
		{"GRÜẞE", {0}},
		{"zürich", {0}},
		{"σας", {1}}, // final sigma folds as sigma
		{"émile", {4}},
		{"five", {2}},
		{"you at", {2}},
		{"youat", {}},	 // no hit across sender and contents
		{"you\xff", {}}, // bytes that are no UTF-8
		{"since:2026-12-20", {1, 2, 3, 4}},
		{"until:2026-12-20", {0, 1, 2}},
		{"since:2026-12-20 until:2026-12-20", {1, 2}},
		{"since:2026-12-21 you", {3}},
		{"since:2026-12-23", {}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Found(index, c.text), c.found) << c.text;
}

class RowFilterTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fList = new BColumnListView(BRect(0, 0, 399, 199), "list", B_FOLLOW_NONE, 0);
		fDate = new BDateColumn("Date", 100, 10, 300);
		fList->AddColumn(fDate, kLogDateField);
		fList->AddColumn(new BStringColumn("Sender", 80, 10, 200, B_TRUNCATE_END), kLogSenderField);
		fList->AddColumn(new BStringColumn("Contents", 80, 10, 200, B_TRUNCATE_END),
						 kLogContentsField);
		fList->SetSortingEnabled(true);
		fList->SetSortColumn(fDate, false, true);
		fFilter = new RowFilter(fList);
	}
	void TearDown() override
	{
		delete fFilter;
		delete fList;
	}

	LogRow* Add(const char* sender, const char* contents, time_t when)
	{
		LogRow* row = new LogRow(16, &kDetails);
		row->SetField(new BDateField(&when), kLogDateField);
		row->SetField(new BStringField(sender), kLogSenderField);
		row->SetField(new BStringField(contents), kLogContentsField);
		fFilter->AddRow(row);
		return row;
	}

	std::vector<std::string> Shown()
	{
		std::vector<std::string> shown;
		for (int32 i = 0; i < fList->CountRows(); i++)
			shown.push_back(static_cast<LogRow*>(fList->RowAt(i))->Contents());
		return shown;
	}

	const LogRowDetails kDetails{4, "jabber", ""};
	BColumnListView* fList;
	BDateColumn* fDate;
	RowFilter* fFilter;
};

TEST_F(RowFilterTest, ShowsWhatItFindsAndGivesEveryRowBack)
{
	Add("Ann", "third", 30);
	LogRow* first = Add("You", "first one", 10);
	Add("Ann", "second one", 20);
	fList->AddToSelection(first);

	fFilter->Apply("ONE");
	EXPECT_TRUE(fFilter->IsFiltered());
	EXPECT_EQ(Shown(), (std::vector<std::string>{"first one", "second one"}));
	EXPECT_EQ(fList->CurrentSelection(), first);
	fFilter->Apply("one ");
	EXPECT_EQ(Shown(), (std::vector<std::string>{"first one", "second one"}));

	// Rows that come go to the list when they are found, and among the others when not.
	Add("Ann", "one more", 40);
	Add("Ann", "zero", 5);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"first one", "second one", "one more"}));
	EXPECT_EQ(fFilter->Total(), 5u);

	// Sorting goes on while filtered, and the next keystroke keeps to it.
	fList->SetSortColumn(fDate, false, false);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"one more", "second one", "first one"}));
	fFilter->Apply("on");
	EXPECT_EQ(Shown(), (std::vector<std::string>{"one more", "second one", "first one"}));
	fFilter->Apply("second");
	EXPECT_EQ(Shown(), (std::vector<std::string>{"second one"}));
	// Typing on searches only among what was found, and a row that came meanwhile with it.
	Add("Ann", "second two", 50);
	fFilter->Apply("second t");
	EXPECT_EQ(Shown(), (std::vector<std::string>{"second two"}));
	fFilter->Apply("second");
	EXPECT_EQ(Shown(), (std::vector<std::string>{"second two", "second one"}));
	EXPECT_EQ(fList->CurrentSelection(), nullptr);

	fFilter->Apply("");
	EXPECT_FALSE(fFilter->IsFiltered());
	EXPECT_EQ(Shown(), (std::vector<std::string>{"second two", "one more", "third", "second one",
												 "first one", "zero"}));
}

// The index made a part at a time takes the rows that come meanwhile, and a search before
// it is made makes the rest first.
TEST_F(RowFilterTest, IndexMadeInPartsTakesRowsThatComeMeanwhile)
{
	for (int i = 0; i < 10; i++)
		Add("Ann", i % 2 == 0 ? "even" : "odd", 100 - i);
	EXPECT_FALSE(fFilter->PrepareIndex(4));
	Add("You", "even later", 200);
	EXPECT_FALSE(fFilter->PrepareIndex(4));
	fFilter->Apply("even");
	EXPECT_EQ(Shown(),
			  (std::vector<std::string>{"even", "even", "even", "even", "even", "even later"}));
	EXPECT_TRUE(fFilter->PrepareIndex(1));
	Add("You", "even now", 300);
	EXPECT_EQ(Shown().back(), "even now");
	EXPECT_EQ(fFilter->Total(), 12u);
}

// The rows a filter hides are deleted with it; the list deletes the others.
TEST_F(RowFilterTest, HiddenRowsGoWithTheFilter)
{
	for (int i = 0; i < 100; i++)
		Add("Ann", i % 10 == 0 ? "kept" : "hidden", i);
	fFilter->Apply("kept");
	EXPECT_EQ(fList->CountRows(), 10);
	// TearDown deletes both; the sanitizer build tells a leak or a double delete.
}
