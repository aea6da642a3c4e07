// BColumnListView in memory: columns, sort keys, ownership, selection calls and the lines
// it gives the inspection tool.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <Message.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

int32 sFieldsDeleted = 0;

// A string field that counts its deletions.
class CountedField : public BStringField
{
public:
	CountedField(const char* text) : BStringField(text) {}
	~CountedField() override { sFieldsDeleted++; }
};

std::vector<std::string>
Lines(const BColumnListView& list, const char* topic, int32 first = 0, int32 count = -1)
{
	BMessage request, reply;
	request.AddInt32("first", first);
	request.AddInt32("count", count);
	EXPECT_EQ(B_OK, list.InspectLines(topic, &request, &reply));
	std::vector<std::string> lines;
	const char* line;
	for (int32 i = 0; reply.FindString("line", i, &line) == B_OK; i++)
		lines.push_back(line);
	return lines;
}

BRow*
NameRow(const char* name, time_t time)
{
	BRow* row = new BRow;
	row->SetField(new BStringField(name), 0);
	row->SetField(new BDateField(&time), 1);
	return row;
}

class ColumnListViewTest : public testing::Test
{
protected:
	void SetUp() override
	{
		setenv("TZ", "UTC", 1);
		tzset();
		fList =
			new BColumnListView(BRect(0, 0, 399, 199), "list", B_FOLLOW_NONE, 0, B_PLAIN_BORDER);
		fName = new BStringColumn("Name", 80, 40, 200, B_TRUNCATE_END);
		fDate = new BDateColumn("Date", 120, 30, 400);
		fList->AddColumn(fName, 0);
		fList->AddColumn(fDate, 1);
	}
	void TearDown() override { delete fList; }

	std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < fList->CountRows(); i++)
			names.push_back(static_cast<BStringField*>(fList->RowAt(i)->GetField(0))->String());
		return names;
	}

	BColumnListView* fList;
	BStringColumn* fName;
	BDateColumn* fDate;
};

} // namespace

TEST_F(ColumnListViewTest, ColumnsAreClampedMovedAndListed)
{
	BStringColumn* wide = new BStringColumn("Wide", 500, 20, 100, B_TRUNCATE_END);
	fList->AddColumn(wide, 2);
	EXPECT_EQ(100, wide->Width());
	wide->SetWidth(5);
	EXPECT_EQ(20, wide->Width());
	EXPECT_EQ(3, fList->CountColumns());
	fList->MoveColumn(wide, 0);
	EXPECT_EQ(wide, fList->ColumnAt(0));
	EXPECT_EQ(fName, fList->ColumnAt(1));
	EXPECT_EQ(2, wide->LogicalFieldNum());
	fList->SetSortColumn(fDate, false, true);
	fList->SetSortColumn(fName, true, false);
	EXPECT_EQ((std::vector<std::string>{"Wide\t20\t20\t100\t-", "Name\t80\t40\t200\t2 desc",
										"Date\t120\t30\t400\t1 asc"}),
			  Lines(*fList, "columns"));
	fList->RemoveColumn(wide);
	EXPECT_EQ(2, fList->CountColumns());
	delete wide;
}

TEST_F(ColumnListViewTest, SortKeysReplaceAddAndFlip)
{
	fList->AddRow(NameRow("b", 30));
	fList->AddRow(NameRow("A", 20));
	fList->AddRow(NameRow("c", 20));
	fList->AddRow(NameRow("a", 10));
	// Without a key rows stand as added.
	EXPECT_EQ((std::vector<std::string>{"b", "A", "c", "a"}), Names());

	fList->SetSortColumn(fName, false, true);
	EXPECT_EQ((std::vector<std::string>{"A", "a", "b", "c"}), Names());
	fList->SetSortColumn(fName, false, false);
	EXPECT_EQ((std::vector<std::string>{"c", "b", "A", "a"}), Names());
	// The date decides first, the name among equal dates.
	fList->SetSortColumn(fDate, false, true);
	fList->SetSortColumn(fName, true, false);
	EXPECT_EQ((std::vector<std::string>{"a", "c", "A", "b"}), Names());
	EXPECT_EQ(2, fList->CountSortColumns());
	EXPECT_EQ(fDate, fList->SortColumnAt(0));

	// Enabling sorting clears the keys too, and keeps the order.
	fList->SetSortingEnabled(true);
	EXPECT_EQ(0, fList->CountSortColumns());
	EXPECT_EQ((std::vector<std::string>{"a", "c", "A", "b"}), Names());
	fList->SetSortColumn(fDate, false, true);
	fList->SetSortColumn(fName, true, false);

	// Disabled sorting clears the keys, keeps the order and ignores new keys.
	fList->SetSortingEnabled(false);
	EXPECT_EQ(0, fList->CountSortColumns());
	fList->SetSortColumn(fName, false, true);
	EXPECT_EQ(0, fList->CountSortColumns());
	fList->AddRow(NameRow("0", 0));
	EXPECT_EQ((std::vector<std::string>{"a", "c", "A", "b", "0"}), Names());
	fList->AddRow(NameRow("first", 0), 0);
	EXPECT_EQ("first", Names()[0]);
}

TEST_F(ColumnListViewTest, RowsWithoutTheFieldSortFirst)
{
	fList->SetSortColumn(fName, false, true);
	fList->AddRow(NameRow("b", 0));
	BRow* empty = new BRow;
	fList->AddRow(empty);
	fList->AddRow(NameRow("a", 0));
	// A field of another type than the column's counts as none, and draws nothing.
	BRow* wrong = new BRow;
	time_t time = 0;
	wrong->SetField(new BDateField(&time), 0);
	fList->AddRow(wrong);
	EXPECT_EQ(empty, fList->RowAt(0));
	EXPECT_EQ(wrong, fList->RowAt(1));
	EXPECT_EQ("\t", Lines(*fList, "rows", 1, 1)[0]);
	fList->SetSortColumn(fName, false, false);
	EXPECT_EQ(empty, fList->RowAt(2));
	EXPECT_EQ(wrong, fList->RowAt(3));
}

TEST_F(ColumnListViewTest, RemoveRowHandsBackAndClearDeletes)
{
	sFieldsDeleted = 0;
	BRow* kept = new BRow;
	kept->SetField(new CountedField("kept"), 0);
	fList->AddRow(kept);
	for (int32 i = 0; i < 3; i++) {
		BRow* row = new BRow;
		row->SetField(new CountedField("gone"), 0);
		// A field set again replaces (and deletes) the one before.
		row->SetField(new CountedField("gone"), 0);
		fList->AddRow(row);
	}
	EXPECT_EQ(3, sFieldsDeleted);
	// A field at an index a row cannot hold is deleted at once.
	kept->SetField(new CountedField("lost"), -1);
	EXPECT_EQ(4, sFieldsDeleted);
	sFieldsDeleted = 3;
	fList->AddToSelection(kept);
	fList->SetFocusRow(kept);
	fList->RemoveRow(kept);
	EXPECT_EQ(3, fList->CountRows());
	EXPECT_EQ(-1, fList->IndexOf(kept));
	EXPECT_EQ(NULL, fList->CurrentSelection());
	EXPECT_EQ(NULL, fList->FocusRow());
	EXPECT_FALSE(kept->IsSelected());
	EXPECT_EQ(3, sFieldsDeleted);
	// A row removed may go into a list again; a row in a list is not added twice.
	fList->AddRow(kept);
	fList->AddRow(kept);
	EXPECT_EQ(4, fList->CountRows());
	fList->RemoveRow(kept);

	fList->Clear();
	EXPECT_EQ(0, fList->CountRows());
	EXPECT_EQ(6, sFieldsDeleted);
	delete kept;
	EXPECT_EQ(7, sFieldsDeleted);

	// A bitmap field leaves its bitmap to its owner.
	BBitmap bitmap(BRect(0, 0, 15, 15), B_RGBA32);
	BRow* row = new BRow;
	row->SetField(new BBitmapField(&bitmap), 2);
	fList->AddRow(row);
	delete fList;
	fList = NULL;
	EXPECT_EQ(B_OK, bitmap.InitCheck());
}

// A field many rows share stays its owner's: rows show and sort by it as by their own, and
// neither deleting them nor setting another field in its place deletes it.
TEST_F(ColumnListViewTest, SharedFieldsStayTheirOwners)
{
	sFieldsDeleted = 0;
	{
		CountedField you("You");
		CountedField ann("Ann");
		fList->SetSortColumn(fName, false, true);
		for (int32 i = 0; i < 200; i++) {
			BRow* row = new BRow;
			row->SetSharedField(i % 2 == 0 ? &you : &ann, 0);
			fList->AddRow(row);
		}
		EXPECT_EQ(Names()[0], "Ann");
		EXPECT_EQ(Names()[199], "You");
		EXPECT_EQ(Lines(*fList, "rows", 199, 1), std::vector<std::string>{"You\t"});

		// A field set in place of a shared one, and the shared one set in place of one of the
		// row's own, which goes.
		BRow* row = fList->RowAt(0);
		row->SetField(new CountedField("own"), 0);
		EXPECT_STREQ("own", static_cast<BStringField*>(row->GetField(0))->String());
		row->SetSharedField(&you, 0);
		EXPECT_EQ(row->GetField(0), &you);
		EXPECT_EQ(1, sFieldsDeleted);
		// Out of a row's reach, a shared field is not deleted either.
		row->SetSharedField(&ann, -1);
		fList->Clear();
		EXPECT_EQ(1, sFieldsDeleted);
		EXPECT_STREQ("You", you.String());
	}
	EXPECT_EQ(3, sFieldsDeleted);
}

TEST_F(ColumnListViewTest, UpdateRowMovesItToItsPlace)
{
	fList->SetSortColumn(fName, false, true);
	BRow* row = NameRow("a", 0);
	fList->AddRow(row);
	fList->AddRow(NameRow("b", 0));
	fList->AddRow(NameRow("c", 0));
	static_cast<BStringField*>(row->GetField(0))->SetString("d");
	fList->UpdateRow(row);
	EXPECT_EQ((std::vector<std::string>{"b", "c", "d"}), Names());
	EXPECT_EQ(2, fList->IndexOf(row));
}

TEST_F(ColumnListViewTest, SelectionCallsFollowTheMode)
{
	std::vector<BRow*> rows;
	for (const char* name : {"a", "b", "c", "d"}) {
		rows.push_back(NameRow(name, 0));
		fList->AddRow(rows.back());
	}
	fList->AddToSelection(rows[2]);
	fList->AddToSelection(rows[0]);
	EXPECT_EQ(rows[0], fList->CurrentSelection());
	EXPECT_EQ(rows[2], fList->CurrentSelection(rows[0]));
	EXPECT_EQ(NULL, fList->CurrentSelection(rows[2]));
	fList->Deselect(rows[0]);
	EXPECT_EQ(rows[2], fList->CurrentSelection());
	fList->SetSelectionMode(B_SINGLE_SELECTION_LIST);
	fList->AddToSelection(rows[3]);
	EXPECT_EQ(rows[3], fList->CurrentSelection());
	EXPECT_EQ(NULL, fList->CurrentSelection(rows[3]));
	fList->DeselectAll();
	EXPECT_EQ(NULL, fList->CurrentSelection());
	fList->SetFocusRow(1, true);
	EXPECT_EQ(rows[1], fList->FocusRow());
	EXPECT_EQ(rows[1], fList->CurrentSelection());
}

// The date column's cells take the longest format that fits the width less 10 px, and the
// shortest, cut, when none fits; the string column cuts with an ellipsis; a bitmap shows its
// size and an empty cell nothing.
TEST_F(ColumnListViewTest, CellTextsFollowTheColumnWidths)
{
	const char* const formats[] = {"Sunday, December 20 2026, 11:04:05 PM",
								   "Sun, Dec 20 2026, 11:04:05 PM",
								   "Sun, Dec 20 2026, 11:04 PM",
								   "Dec 20 2026, 11:04 PM",
								   "12/20/26, 11:04 PM",
								   "12/20/26"};
	BBitmap bitmap(BRect(0, 0, 15, 11), B_RGBA32);
	BRow* row = NameRow("A name far too long for its column", 1797807845);
	row->SetField(new BBitmapField(&bitmap), 2);
	fList->AddRow(row);
	fList->AddColumn(new BBitmapColumn("Icon", 20, 16, 40), 2);
	fList->AddColumn(new BStringColumn("Empty", 20, 16, 40, B_TRUNCATE_END), 3);
	BString name("A name far too long for its column");
	be_plain_font->TruncateString(&name, B_TRUNCATE_END, 80 - 14);
	ASSERT_EQ(0, strncmp(name.String(), "A name", 6));
	ASSERT_NE(nullptr, strstr(name.String(), "…"));
	for (const char* format : formats) {
		fDate->SetWidth(ceilf(be_plain_font->StringWidth(format)) + 10);
		EXPECT_EQ(std::string(name.String()) + "\t" + format + "\t[16x12]\t",
				  Lines(*fList, "rows")[0])
			<< "at width " << fDate->Width();
	}
	fDate->SetWidth(ceilf(be_plain_font->StringWidth("12/20/26")) + 9);
	std::string cut = Lines(*fList, "rows")[0];
	EXPECT_EQ(0u, cut.find(std::string(name.String()) + "\t12/20/…\t")) << cut;
	// The rows' range: FIRST and COUNT.
	fList->AddRow(NameRow("second", 0));
	EXPECT_EQ(1u, Lines(*fList, "rows", 1, 5).size());
	EXPECT_EQ(0u, Lines(*fList, "rows", 2).size());
}

// A filter's road: some rows shown in the list's order, the others handed back, the
// selection of shown rows kept; then every row back.
TEST_F(ColumnListViewTest, ReplaceRowsShowsASetInOrder)
{
	fList->SetSortingEnabled(true);
	fList->SetSortColumn(fDate, false, true);
	std::vector<BRow*> all;
	const char* names[] = {"d", "b", "a", "c"};
	const time_t times[] = {40, 20, 10, 30};
	for (int32 i = 0; i < 4; i++) {
		all.push_back(NameRow(names[i], times[i]));
		fList->AddRow(all.back());
	}
	ASSERT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
	fList->AddToSelection(all[1]); // b
	fList->AddToSelection(all[0]); // d
	fList->SetSelectionMode(B_MULTIPLE_SELECTION_LIST);
	fList->AddToSelection(all[1]);

	std::vector<BRow*> shown = {all[0], all[3]}; // d, c
	fList->SortRows(shown);
	EXPECT_EQ(shown, (std::vector<BRow*>{all[3], all[0]}));
	EXPECT_LT(fList->CompareRows(all[2], all[1]), 0);
	fList->ReplaceRows(shown);
	EXPECT_EQ(Names(), (std::vector<std::string>{"c", "d"}));
	EXPECT_EQ(fList->CurrentSelection(), all[0]);
	EXPECT_EQ(fList->CurrentSelection(all[0]), nullptr);
	EXPECT_FALSE(all[1]->IsSelected());
	EXPECT_EQ(fList->IndexOf(all[1]), -1);

	// A row handed back can be added again, and sorting goes on over what is shown.
	fList->AddRow(all[2]);
	EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "d"}));
	fList->SetSortColumn(fDate, false, false);
	EXPECT_EQ(Names(), (std::vector<std::string>{"d", "c", "a"}));

	fList->SortRows(all);
	fList->ReplaceRows(all);
	EXPECT_EQ(Names(), (std::vector<std::string>{"d", "c", "b", "a"}));
	EXPECT_EQ(fList->CurrentSelection(), all[0]);
}
