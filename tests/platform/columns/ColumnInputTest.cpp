// What the user does to a column list in a window, through the display's input: title
// clicks sort, drags resize and move columns, row clicks and keys select, the wheel and the
// scroll bars scroll, a double-click and Return invoke.
#include <gtest/gtest.h>

#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include <stdio.h>

#include <atomic>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WindowSupport.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;

namespace {

testing::Environment* const sApp = testing::AddGlobalTestEnvironment(
	new test::AppEnvironment("application/x-vnd.be-column-input-test"));

const int32 kRows = 100;
// The list fills the 420 x 320 window without a border: titles on y 0..16, rows from 17 at
// a pitch of 17, 289 px of them above the horizontal bar; the vertical bar is 14 px wide.
const float kRowsTop = 17;

class ListWindow : public BWindow
{
public:
	ListWindow() : BWindow(BRect(50, 50, 469, 369), "columns input", B_TITLED_WINDOW, 0)
	{
		fList = new BColumnListView(Bounds(), "list", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fName = new BStringColumn("Name", 100, 40, 150, B_TRUNCATE_END);
		fDate = new BDateColumn("Date", 150, 60, 300);
		fKind = new BStringColumn("Kind", 80, 40, 120, B_TRUNCATE_END);
		fList->AddColumn(fName, 0);
		fList->AddColumn(fDate, 1);
		fList->AddColumn(fKind, 2);
		for (int32 i = 0; i < kRows; i++) {
			char name[32];
			snprintf(name, sizeof(name), "row %02d", i);
			BRow* row = new BRow;
			time_t time = time_t(kRows - i) * 60;
			row->SetField(new BStringField(name), 0);
			row->SetField(new BDateField(&time), 1);
			row->SetField(new BStringField(i % 2 == 0 ? "even" : "odd"), 2);
			fList->AddRow(row);
		}
		fList->SetInvocationMessage(new BMessage('invk'));
		AddChild(fList);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'invk')
			fInvoked++;
		else if (message->what == 'sync')
			fSynced++;
		else
			BWindow::MessageReceived(message);
	}

	BColumnListView* fList;
	BColumn* fName;
	BColumn* fDate;
	BColumn* fKind;
	std::atomic<int32> fInvoked{0};
	std::atomic<int32> fSynced{0};
};

class ColumnInputTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new ListWindow;
		fList = fWindow->fList;
		fWindow->Show();
		fHandle = test::HandleOf("columns input");
		ASSERT_GE(fHandle, 0);
	}

	void TearDown() override
	{
		fWindow->Lock();
		fWindow->Quit();
	}

	void Send(DisplayEvent event)
	{
		Display::Default().Deliver(fHandle, event);
		// An empty queue alone does not tell: the window may have taken the event and not
		// yet handled it. A message posted after it is handled after it.
		int32 synced = fWindow->fSynced + 1;
		ASSERT_EQ(fWindow->PostMessage('sync'), B_OK);
		ASSERT_TRUE(test::WaitFor([&] {
			fWindow->Lock();
			bool idle = fWindow->fSynced == synced && !fWindow->IsMessageWaiting();
			fWindow->Unlock();
			return idle;
		}));
	}

	void Drag(float fromX, float fromY, float toX, float toY, uint32 modifiers = 0,
			  int32 clicks = 1)
	{
		DisplayEvent down = test::Mouse(DisplayEvent::kMouseDown, fromX, fromY);
		down.modifiers = modifiers;
		down.clicks = clicks;
		Send(test::Mouse(DisplayEvent::kMouseMoved, fromX, fromY));
		Send(down);
		if (toX != fromX || toY != fromY)
			Send(test::Mouse(DisplayEvent::kMouseMoved, toX, toY));
		DisplayEvent up = test::Mouse(DisplayEvent::kMouseUp, toX, toY);
		up.modifiers = modifiers;
		Send(up);
	}

	void Click(float x, float y, uint32 modifiers = 0, int32 clicks = 1)
	{
		Drag(x, y, x, y, modifiers, clicks);
	}

	void ClickRow(int32 index, uint32 modifiers = 0, int32 clicks = 1)
	{
		Click(30, kRowsTop + index * 17 + 8, modifiers, clicks);
	}

	void Press(const char* key, uint32 modifiers = 0)
	{
		DisplayEvent event = test::Key(key);
		event.modifiers = modifiers;
		Send(event);
	}

	// "Name asc, Kind desc"
	std::string Keys()
	{
		fWindow->Lock();
		std::string keys;
		for (int32 i = 0; i < fList->CountSortColumns(); i++) {
			BColumn* column = fList->SortColumnAt(i);
			BString title;
			column->GetColumnName(&title);
			keys += std::string(i > 0 ? ", " : "") + title.String() +
					(column->SortAscending() ? " asc" : " desc");
		}
		fWindow->Unlock();
		return keys;
	}

	std::vector<int32> Selected()
	{
		fWindow->Lock();
		std::vector<int32> indices;
		for (BRow* row = fList->CurrentSelection(); row != NULL; row = fList->CurrentSelection(row))
			indices.push_back(fList->IndexOf(row));
		fWindow->Unlock();
		return indices;
	}

	float Value(orientation direction, float* max = NULL)
	{
		fWindow->Lock();
		BScrollBar* bar = fList->ScrollBar(direction);
		float value = bar->Value();
		if (max != NULL)
			bar->GetRange(NULL, max);
		fWindow->Unlock();
		return value;
	}

	ListWindow* fWindow;
	BColumnListView* fList;
	int32 fHandle;
};

} // namespace

TEST_F(ColumnInputTest, TitleClicksSortFlipAndAddKeys)
{
	struct Step
	{
		float x;
		uint32 modifiers;
		const char* keys;
	};
	// Titles: Name 0..100, Date 101..251, Kind 252..332.
	const Step steps[] = {
		{50, 0, "Name asc"},
		{50, 0, "Name desc"},
		{280, B_CONTROL_KEY, "Name desc, Kind asc"},
		{280, B_CONTROL_KEY, "Name desc, Kind desc"},
		{200, 0, "Date asc"},
		{280, 0, "Kind asc"},
		{280, 0, "Kind desc"},
	};
	for (const Step& step : steps) {
		Click(step.x, 8, step.modifiers);
		EXPECT_EQ(step.keys, Keys()) << "after a click at " << step.x;
	}
	// Kind descending, then the order of addition: odd rows 1, 3, ... then even ones.
	fWindow->Lock();
	EXPECT_STREQ("row 01", static_cast<BStringField*>(fList->RowAt(0)->GetField(0))->String());
	EXPECT_STREQ("row 00", static_cast<BStringField*>(fList->RowAt(50)->GetField(0))->String());
	fWindow->Unlock();

	// With sorting off, clicks leave the order alone.
	fWindow->Lock();
	fList->SetSortingEnabled(false);
	fWindow->Unlock();
	Click(50, 8);
	EXPECT_EQ("", Keys());
}

TEST_F(ColumnInputTest, DragsResizeWithinLimitsAndMoveColumns)
{
	struct Case
	{
		const char* name;
		float fromX;
		float toX;
		float nameWidth;
		int32 nameIndex;
		const char* keys;
	};
	const Case cases[] = {
		{"edge dragged right, clamped", 98, 300, 150, 0, ""},
		{"edge dragged left, clamped", 98, 0, 40, 0, ""},
		{"edge dragged a little", 97, 117, 120, 0, ""},
		{"title moved 10 px is a click", 40, 50, 100, 0, "Name asc"},
		{"title moved onto Date", 40, 150, 100, 1, ""},
		{"title moved past the end", 40, 400, 100, 2, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fWindow->Lock();
		fList->MoveColumn(fWindow->fName, 0);
		fWindow->fName->SetWidth(100);
		fList->ClearSortColumns();
		fWindow->Unlock();
		Drag(c.fromX, 8, c.toX, 8);
		fWindow->Lock();
		EXPECT_EQ(c.nameWidth, fWindow->fName->Width());
		EXPECT_EQ(c.nameIndex, fList->IndexOf(fWindow->fName));
		fWindow->Unlock();
		EXPECT_EQ(c.keys, Keys());
	}
}

TEST_F(ColumnInputTest, RowClicksSelectToggleAndExtend)
{
	struct Step
	{
		int32 row;
		uint32 modifiers;
		std::vector<int32> selected;
	};
	const Step steps[] = {
		{2, 0, {2}},
		{5, B_CONTROL_KEY, {2, 5}},
		{2, B_CONTROL_KEY, {5}},
		// Shift extends from the row last clicked, here row 2.
		{8, B_SHIFT_KEY, {2, 3, 4, 5, 6, 7, 8}},
		{3, B_SHIFT_KEY, {2, 3}},
		{1, 0, {1}},
		{1, B_CONTROL_KEY, {}},
	};
	for (const Step& step : steps) {
		ClickRow(step.row, step.modifiers);
		EXPECT_EQ(step.selected, Selected()) << "after a click on row " << step.row;
	}
	// Below the last row a click deselects.
	fWindow->Lock();
	fList->SetSelectionMode(B_SINGLE_SELECTION_LIST);
	for (int32 i = 10; i < kRows; i++)
		fList->RemoveRow(fList->RowAt(10));
	fWindow->Unlock();
	ClickRow(4);
	ClickRow(6, B_CONTROL_KEY);
	EXPECT_EQ(std::vector<int32>{6}, Selected());
	ClickRow(8, B_SHIFT_KEY);
	EXPECT_EQ(std::vector<int32>{8}, Selected());
	ClickRow(12);
	EXPECT_EQ(std::vector<int32>{}, Selected());
}

TEST_F(ColumnInputTest, KeysMoveTheSelectionAndScrollItIntoView)
{
	// 289 px show 17 whole rows.
	struct Step
	{
		const char* key;
		uint32 modifiers;
		std::vector<int32> selected;
		float scroll;
	};
	const Step steps[] = {
		{"Down", 0, {1}, 0},
		{"Up", 0, {0}, 0},
		{"Up", 0, {0}, 0},
		// Scrolled just far enough that the row's 16 px show.
		{"PageDown", 0, {17}, 17 * 17 + 16 - 289},
		{"End", 0, {99}, 99 * 17 + 16 - 289},
		{"PageUp", 0, {82}, 82 * 17},
		{"Home", 0, {0}, 0},
		{"Down", B_SHIFT_KEY, {0, 1}, 0},
		{"Down", B_SHIFT_KEY, {0, 1, 2}, 0},
	};
	ClickRow(0);
	for (const Step& step : steps) {
		Press(step.key == std::string("Down")		? "\x1f"
			  : step.key == std::string("Up")		? "\x1e"
			  : step.key == std::string("PageDown") ? "\x0c"
			  : step.key == std::string("PageUp")	? "\x0b"
			  : step.key == std::string("Home")		? "\x01"
													: "\x04",
			  step.modifiers);
		EXPECT_EQ(step.selected, Selected()) << step.key;
		EXPECT_EQ(step.scroll, Value(B_VERTICAL)) << step.key;
	}
}

TEST_F(ColumnInputTest, WheelAndScrollBarsScrollWithinRangesThatFollowTheList)
{
	float max;
	Value(B_VERTICAL, &max);
	EXPECT_EQ(kRows * 17 - 289, max);
	// Three rows per step of the wheel, over the rows or the titles.
	Send(test::Mouse(DisplayEvent::kMouseMoved, 100, 100));
	DisplayEvent wheel = test::Mouse(DisplayEvent::kMouseWheel, 100, 100);
	wheel.wheelY = 2;
	Send(wheel);
	EXPECT_EQ(102, Value(B_VERTICAL));
	Send(test::Mouse(DisplayEvent::kMouseMoved, 100, 8));
	wheel.wheelY = -10;
	Send(wheel);
	EXPECT_EQ(0, Value(B_VERTICAL));

	// The columns (101 + 151 + 81 px) fit the 406 px: nothing to scroll until they grow.
	Value(B_HORIZONTAL, &max);
	EXPECT_EQ(0, max);
	fWindow->Lock();
	fWindow->fName->SetWidth(150);
	fWindow->fDate->SetWidth(300);
	fWindow->Unlock();
	Value(B_HORIZONTAL, &max);
	EXPECT_EQ(151 + 301 + 81 - 406, max);
	wheel.wheelY = 0;
	wheel.wheelX = 1;
	Send(wheel);
	EXPECT_EQ(30, Value(B_HORIZONTAL));

	// Rows added and removed move the range.
	fWindow->Lock();
	for (int32 i = 0; i < 10; i++)
		fList->RemoveRow(fList->RowAt(0));
	fWindow->Unlock();
	Value(B_VERTICAL, &max);
	EXPECT_EQ(90 * 17 - 289, max);
	// Dragging the scroll bar's knob down to the end scrolls to the end.
	Drag(412, 17 + 5, 412, 300);
	EXPECT_EQ(90 * 17 - 289, Value(B_VERTICAL));
	// The first row on screen is then row 73: 90 rows less 17 shown.
	fWindow->Lock();
	EXPECT_EQ(90 * 17 - 289, fList->ScrollBar(B_VERTICAL)->Value());
	fWindow->Unlock();
}

TEST_F(ColumnInputTest, DoubleClickAndReturnInvoke)
{
	ClickRow(3);
	ClickRow(3, 0, 2);
	EXPECT_TRUE(test::WaitFor([&] { return fWindow->fInvoked == 1; }));
	Press("\n");
	EXPECT_TRUE(test::WaitFor([&] { return fWindow->fInvoked == 2; }));
	EXPECT_EQ(std::vector<int32>{3}, Selected());
}

TEST_F(ColumnInputTest, ScrollRangesFollowTheWindowsSize)
{
	float max;
	Value(B_VERTICAL, &max);
	EXPECT_EQ(kRows * 17 - 289, max);
	fWindow->Lock();
	fWindow->ResizeBy(-100, -100);
	fWindow->Unlock();
	ASSERT_TRUE(test::WaitFor([&] {
		Value(B_VERTICAL, &max);
		return max == kRows * 17 - 189;
	})) << max;
	// 333 px of columns in 306: 27 px to scroll sideways.
	Value(B_HORIZONTAL, &max);
	EXPECT_EQ(333 - 306, max);
}
