// The column list's pixels: the title bar with its dividers and sort marks, cells inset
// 8 px and aligned, the selection, the row pitch, a bitmap centred in its cell.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <ScrollBar.h>

#include "Canvas.h"

namespace {

const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kTitle = make_color(215, 215, 215);
const rgb_color kDivider = make_color(148, 148, 148);
const rgb_color kSelected = make_color(190, 190, 190);
const rgb_color kRed = make_color(200, 30, 20);

bool
Inked(rgb_color color)
{
	return color.red < 128 && color.green < 128 && color.blue < 128;
}

// The list at (0, 0) with a plain border: titles on y 1..17, rows from y 18 at a pitch of
// 17. Columns: Name 1..101, Icon 102..142 (centred), Date 143..263 (right-aligned).
class ColumnDrawingTest : public testing::Test
{
protected:
	void SetUp() override
	{
		setenv("TZ", "UTC", 1);
		tzset();
		fIcon = new BBitmap(BRect(0, 0, 15, 15), B_RGBA32);
		uint32* pixels = (uint32*)fIcon->Bits();
		for (int32 i = 0; i < 16 * 16; i++)
			pixels[i] = 0xff000000 | (kRed.red << 16) | (kRed.green << 8) | kRed.blue;
		fList =
			new BColumnListView(BRect(0, 0, 299, 199), "list", B_FOLLOW_NONE, 0, B_PLAIN_BORDER);
		fName = new BStringColumn("Name", 100, 40, 200, B_TRUNCATE_END);
		fList->AddColumn(fName, 0);
		fList->AddColumn(new BBitmapColumn("Icon", 40, 16, 60, B_ALIGN_CENTER), 1);
		fList->AddColumn(new BDateColumn("Date", 120, 60, 300, B_ALIGN_RIGHT), 2);
		for (int32 i = 0; i < 3; i++) {
			BRow* row = new BRow;
			time_t time = 86400 * i;
			row->SetField(new BStringField("Mmm"), 0);
			row->SetField(new BBitmapField(i == 0 ? fIcon : NULL), 1);
			row->SetField(new BDateField(&time), 2);
			fList->AddRow(row);
		}
	}

	void TearDown() override
	{
		delete fList;
		delete fIcon;
	}

	// The first and last inked column of a band of rows within [left, right].
	std::pair<int32, int32> Ink(int32 left, int32 right, int32 top, int32 bottom)
	{
		int32 first = -1, last = -1;
		for (int32 x = left; x <= right; x++) {
			for (int32 y = top; y <= bottom; y++) {
				if (Inked(fCanvas.At(x, y))) {
					if (first < 0)
						first = x;
					last = x;
				}
			}
		}
		return {first, last};
	}

	test::Canvas fCanvas{300, 200};
	BBitmap* fIcon;
	BColumnListView* fList;
	BColumn* fName;
};

} // namespace

TEST_F(ColumnDrawingTest, TitleBarHasDividersTitlesAndSortMarks)
{
	fCanvas.RenderAll(fList);
	EXPECT_EQ(kDivider, fCanvas.At(0, 0));
	EXPECT_EQ(kTitle, fCanvas.At(80, 3));
	// Each column's last pixel is its divider; the bar's last row is a line.
	for (int32 x : {101, 142, 263})
		EXPECT_EQ(kDivider, fCanvas.At(x, 5)) << x;
	EXPECT_EQ(kDivider, fCanvas.At(80, 17));
	EXPECT_EQ(kTitle, fCanvas.At(270, 5));
	// "Name" starts 8 px into its title.
	std::pair<int32, int32> ink = Ink(1, 80, 1, 16);
	EXPECT_GE(ink.first, 9);
	EXPECT_LE(ink.first, 10);
	// No mark before the column is a key.
	EXPECT_EQ(kTitle, fCanvas.At(91, 7));

	// A key's mark: a triangle 4 px high, 7 px wide, at 10..16 px before the title's right
	// edge (x 88..94), up for ascending, down for descending.
	fList->SetSortColumn(fName, false, true);
	fCanvas.RenderAll(fList);
	rgb_color mark = fCanvas.At(91, 7);
	EXPECT_NE(kTitle, mark);
	EXPECT_EQ(kTitle, fCanvas.At(90, 7));
	EXPECT_EQ(mark, fCanvas.At(88, 10));
	EXPECT_EQ(mark, fCanvas.At(94, 10));
	EXPECT_EQ(kTitle, fCanvas.At(87, 10));
	fList->SetSortColumn(fName, false, false);
	fCanvas.RenderAll(fList);
	EXPECT_EQ(mark, fCanvas.At(88, 7));
	EXPECT_EQ(kTitle, fCanvas.At(90, 10));
	EXPECT_EQ(mark, fCanvas.At(91, 10));
}

TEST_F(ColumnDrawingTest, CellsAreInsetAlignedAndRowsStandAtTheirPitch)
{
	fList->AddToSelection(fList->RowAt(1));
	fCanvas.RenderAll(fList);
	// Row 0 on 18..33, the gap on 34, row 1 (selected) on 35..50, row 2 from 52.
	EXPECT_EQ(kWhite, fCanvas.At(80, 20));
	EXPECT_EQ(kSelected, fCanvas.At(80, 35));
	EXPECT_EQ(kSelected, fCanvas.At(80, 50));
	EXPECT_EQ(kWhite, fCanvas.At(80, 34));
	EXPECT_EQ(kWhite, fCanvas.At(80, 51));
	// The selection spans the row's width, over every column.
	EXPECT_EQ(kSelected, fCanvas.At(200, 40));
	EXPECT_EQ(kSelected, fCanvas.At(280, 40));

	for (int32 top : {18, 35, 52}) {
		SCOPED_TRACE(top);
		// Left-aligned text starts 8 px into the cell...
		std::pair<int32, int32> name = Ink(1, 100, top, top + 15);
		EXPECT_GE(name.first, 9);
		EXPECT_LE(name.first, 10);
		// ...right-aligned text ends 8 px before its right edge...
		std::pair<int32, int32> date = Ink(143, 262, top, top + 15);
		EXPECT_LE(date.second, 263 - 8);
		EXPECT_GE(date.second, 263 - 10);
		// ...and the text sits in the middle of the row's height.
		int32 highest = -1, lowest = -1;
		for (int32 y = top; y <= top + 15; y++) {
			if (Ink(1, 100, y, y).first >= 0) {
				if (highest < 0)
					highest = y;
				lowest = y;
			}
		}
		EXPECT_LE(std::abs((highest - top) - (top + 15 - lowest)), 2) << highest << ".." << lowest;
	}
}

TEST_F(ColumnDrawingTest, BitmapIsCentredInItsCellAndNoBitmapDrawsNothing)
{
	fCanvas.RenderAll(fList);
	// The Icon cell is 102..142: 41 px, a 16 px bitmap from 102 + 12.
	EXPECT_EQ(kRed, fCanvas.At(114, 18));
	EXPECT_EQ(kRed, fCanvas.At(129, 33));
	EXPECT_EQ(kWhite, fCanvas.At(113, 18));
	EXPECT_EQ(kWhite, fCanvas.At(130, 25));
	EXPECT_EQ(0, [&] {
		int32 red = 0;
		for (int32 y = 35; y < 70; y++) {
			for (int32 x = 102; x <= 142; x++)
				red += fCanvas.At(x, y) == kRed;
		}
		return red;
	}());
}

TEST_F(ColumnDrawingTest, ScrolledRowsDrawAtTheirOffset)
{
	for (int32 i = 0; i < 40; i++) {
		BRow* row = new BRow;
		row->SetField(new BStringField("Mmm"), 0);
		fList->AddRow(row);
	}
	fList->AddToSelection(fList->RowAt(10));
	// Row 10 stands 170 px down: scrolled by 165, its top is 5 px below the rows' top.
	fList->ScrollTo(BPoint(0, 165));
	fCanvas.RenderAll(fList);
	EXPECT_EQ(kWhite, fCanvas.At(80, 18 + 4));
	EXPECT_EQ(kSelected, fCanvas.At(80, 18 + 5));
	EXPECT_EQ(kSelected, fCanvas.At(80, 18 + 20));
	EXPECT_EQ(kWhite, fCanvas.At(80, 18 + 21));
}

TEST_F(ColumnDrawingTest, TitlesAndCellsScrollSidewaysTogether)
{
	// Columns of 201 + 41 + 121 px in 284: 79 px to scroll.
	fName->SetWidth(200);
	float max;
	fList->ScrollBar(B_HORIZONTAL)->GetRange(NULL, &max);
	EXPECT_EQ(79, max);
	fList->ScrollTo(BPoint(30, 0));
	fCanvas.RenderAll(fList);
	EXPECT_EQ(kDivider, fCanvas.At(1 + 200 - 30, 5));
	EXPECT_EQ(kTitle, fCanvas.At(1 + 200, 5));
	// The icon, 12 px into its cell at 202, moved with its title.
	EXPECT_EQ(kRed, fCanvas.At(202 + 12 - 30, 18));
	EXPECT_EQ(kWhite, fCanvas.At(202 + 12 - 31, 18));
}

TEST_F(ColumnDrawingTest, FocusRowIsOutlined)
{
	fList->SetFocusRow(int32(0));
	fCanvas.RenderAll(fList);
	// Row 0 on 18..33 across the rows' 1..284.
	EXPECT_EQ(kDivider, fCanvas.At(80, 18));
	EXPECT_EQ(kDivider, fCanvas.At(80, 33));
	EXPECT_EQ(kDivider, fCanvas.At(1, 25));
	EXPECT_EQ(kDivider, fCanvas.At(284, 25));
	EXPECT_EQ(kWhite, fCanvas.At(80, 25));
	EXPECT_EQ(kWhite, fCanvas.At(80, 35));
}
