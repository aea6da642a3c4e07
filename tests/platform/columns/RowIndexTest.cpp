// The sorted row storage against plain models: a vector for positions, std::stable_sort of
// the rows in the order they were added for sorted places.
#include <gtest/gtest.h>

#include <ColumnListView.h>
#include <ColumnTypes.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "columns/RowIndex.h"

using BPrivate::RowIndex;

namespace {

void
ExpectSameRows(const RowIndex& index, const std::vector<BRow*>& model)
{
	ASSERT_EQ(int32(model.size()), index.Count());
	std::vector<BRow*> collected;
	index.Collect(collected);
	ASSERT_EQ(model, collected);
	for (size_t i = 0; i < model.size(); i += std::max<size_t>(1, model.size() / 500)) {
		EXPECT_EQ(model[i], index.At(int32(i)));
		EXPECT_EQ(int32(i), index.IndexOf(model[i]));
	}
	EXPECT_EQ(NULL, index.At(-1));
	EXPECT_EQ(NULL, index.At(index.Count()));
}

} // namespace

// Rows added at random places, and in order, each after the last, as a log's rows come (every
// block they fill stays full); then rows go between them and out again.
TEST(RowIndexTest, PositionsFollowAVectorThroughInsertsAndRemovals)
{
	for (bool inOrder : {false, true}) {
		SCOPED_TRACE(inOrder ? "in order" : "at random places");
		// Enough rows for three levels of blocks.
		std::mt19937 random(7);
		RowIndex index;
		std::vector<BRow*> model;
		std::vector<std::unique_ptr<BRow>> owned;
		auto insert = [&](int32 at) {
			owned.emplace_back(new BRow);
			index.InsertAt(owned.back().get(), at);
			model.insert(model.begin() + at, owned.back().get());
		};
		for (int32 i = 0; i < 20000; i++)
			insert(inOrder || model.empty() ? i : int32(random() % (model.size() + 1)));
		ExpectSameRows(index, model);
		for (int32 i = 0; i < 3000; i++)
			insert(int32(random() % (model.size() + 1)));
		for (int32 i = 0; i < 18000; i++) {
			size_t at = random() % model.size();
			index.Remove(model[at]);
			EXPECT_FALSE(index.Contains(model[at]));
			model.erase(model.begin() + at);
		}
		ExpectSameRows(index, model);
		for (BRow* row : std::vector<BRow*>(model))
			index.Remove(row);
		EXPECT_EQ(0, index.Count());
		EXPECT_EQ(-1, index.IndexOf(owned[0].get()));
	}
}

TEST(RowIndexTest, AssignTakesAnOrderAndForgetsTheOldRows)
{
	RowIndex index;
	std::vector<std::unique_ptr<BRow>> owned;
	std::vector<BRow*> rows;
	for (int32 i = 0; i < 5000; i++) {
		owned.emplace_back(new BRow);
		rows.push_back(owned.back().get());
		index.InsertAt(rows.back(), i);
	}
	std::reverse(rows.begin(), rows.end());
	index.Assign(rows, NULL);
	ExpectSameRows(index, rows);
	// Rows still insert between assigned ones.
	BRow extra;
	index.InsertAt(&extra, 1234);
	rows.insert(rows.begin() + 1234, &extra);
	ExpectSameRows(index, rows);
	index.MakeEmpty();
	EXPECT_FALSE(index.Contains(&extra));
	EXPECT_EQ(-1, index.IndexOf(rows[0]));
}

// Rows of a string and a date, sorted through a list's keys: the result is always what
// std::stable_sort gives for the rows in the order they were added.
TEST(RowIndexTest, SortedInsertTellsThePlace)
{
	BColumnListView list(BRect(0, 0, 299, 199), "list", B_FOLLOW_NONE, 0);
	BDateColumn* date = new BDateColumn("Date", 100, 10, 300);
	list.AddColumn(date, 0);
	BPrivate::RowOrder order({{date, true}});
	// Mostly in order, as a log loads, with some earlier ones and many equal dates, over
	// three levels of blocks.
	std::mt19937 random(5);
	RowIndex index;
	std::vector<std::unique_ptr<BRow>> owned;
	for (int32 i = 0; i < 20000; i++) {
		time_t time = random() % 8 == 0 ? time_t(random() % (i + 1)) : time_t(i);
		owned.emplace_back(new BRow);
		owned.back()->SetField(new BDateField(&time), 0);
		int32 placed = index.Insert(owned.back().get(), order);
		ASSERT_EQ(index.IndexOf(owned.back().get()), placed) << "row " << i;
	}
	index.MakeEmpty();
}

TEST(RowIndexTest, SortedPlacesMatchStableSort)
{
	BColumnListView list(BRect(0, 0, 299, 199), "list", B_FOLLOW_NONE, 0);
	BStringColumn* name = new BStringColumn("Name", 100, 10, 300, B_TRUNCATE_END);
	BDateColumn* date = new BDateColumn("Date", 100, 10, 300);
	list.AddColumn(name, 0);
	list.AddColumn(date, 1);
	list.SetSortColumn(date, false, true);

	struct Record
	{
		std::string name;
		time_t time;
		BRow* row;
	};
	std::mt19937 random(11);
	// Short and long names, two of them alike in their first 16 bytes but for case.
	const char* const names[] = {"alice",
								 "Bob",
								 "ALICE",
								 "carol",
								 "bob",
								 "",
								 "Dave the long",
								 "Carol Christmas-Smith",
								 "carol christmas-Jones"};
	std::vector<Record> added;
	auto add = [&](int32 count) {
		for (int32 i = 0; i < count; i++) {
			// Few distinct dates and names, so that equal keys are common.
			time_t time = time_t(random() % 40) * 3600;
			BRow* row = new BRow;
			Record record{names[random() % 9], time, row};
			row->SetField(new BStringField(record.name.c_str()), 0);
			row->SetField(new BDateField(&record.time), 1);
			added.push_back(record);
			list.AddRow(row);
		}
	};
	add(12000);
	auto folded = [](std::string text) {
		for (char& c : text)
			c = char(tolower((unsigned char)c));
		return text;
	};
	auto expect = [&](auto less) {
		std::vector<Record> sorted = added;
		std::stable_sort(sorted.begin(), sorted.end(), less);
		ASSERT_EQ(int32(sorted.size()), list.CountRows());
		for (size_t i = 0; i < sorted.size(); i++) {
			ASSERT_EQ(sorted[i].row, list.RowAt(int32(i))) << "at " << i;
			ASSERT_EQ(int32(i), list.IndexOf(sorted[i].row));
		}
	};
	expect([](const Record& a, const Record& b) { return a.time < b.time; });

	// Re-sorts keep the order of addition among equal keys, not the order before.
	list.SetSortColumn(name, false, false);
	expect([&](const Record& a, const Record& b) { return folded(a.name) > folded(b.name); });
	list.SetSortColumn(date, true, true);
	expect([&](const Record& a, const Record& b) {
		if (folded(a.name) != folded(b.name))
			return folded(a.name) > folded(b.name);
		return a.time < b.time;
	});
	list.SetSortColumn(date, false, false);
	expect([](const Record& a, const Record& b) { return a.time > b.time; });

	// Rows added now still go to their sorted place.
	add(2000);
	expect([](const Record& a, const Record& b) { return a.time > b.time; });
}
