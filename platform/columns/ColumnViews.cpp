// The column list's title bar, rows and scroll bars.
#include "columns/ColumnViews.h"

#include <AppDefs.h>
#include <ColumnListView.h>
#include <Message.h>
#include <Window.h>

#include <math.h>

#include "columns/ColumnLook.h"

namespace BPrivate {

namespace {

// Taken from the message being handled, so the keys are those of the event itself, not those held
// by the time it is handled. 0 without a window, a message or the field.
uint32
CurrentModifiers(const BView* view)
{
	BMessage* message = view->Window() != NULL ? view->Window()->CurrentMessage() : NULL;
	return message != NULL ? uint32(message->GetInt32("modifiers", 0)) : 0;
}

} // namespace

// #pragma mark - ColumnTitleView

ColumnTitleView::ColumnTitleView(BRect frame, BColumnListView* list)
	: BView(frame, "title_view", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW), fList(list),
	  fDrag(kNone), fColumn(NULL), fStartWidth(0), fModifiers(0)
{
	SetViewColor(ColumnTitleColor());
	SetLowColor(ColumnTitleColor());
}

void
ColumnTitleView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	float x = 0;
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		BColumn* column = fList->ColumnAt(i);
		if (!column->IsVisible())
			continue;
		// A BRect includes both edges, so a column takes Width() + 1 pixels: at width 100 the
		// first covers 0 to 100 and the next starts at 101. MouseDown, MouseUp and the rows' Draw
		// step the same way and must stay in agreement with this.
		BRect rect(x, 0, x + column->Width(), kColumnTitleHeight - 1);
		x = rect.right + 1;
		if (rect.right < updateRect.left || rect.left > updateRect.right)
			continue;
		SetHighColor(ColumnTextColor());
		// A key's title leaves room for its mark.
		BRect titleRect = rect;
		if (column->IsSortKey())
			titleRect.right -= kColumnSortMarkRoom;
		column->DrawTitle(titleRect, this);
		_DrawSortMark(column, rect);
		SetHighColor(ColumnDividerColor());
		StrokeLine(BPoint(rect.right, rect.top), BPoint(rect.right, rect.bottom));
	}
	SetHighColor(ColumnDividerColor());
	StrokeLine(BPoint(bounds.left, bounds.bottom), BPoint(bounds.right, bounds.bottom));
}

// A triangle at the title's right: pointing up for ascending, down for descending; the
// first key darker than the others.
void
ColumnTitleView::_DrawSortMark(BColumn* column, BRect rect)
{
	if (!column->IsSortKey())
		return;
	bool first = fList->SortColumnAt(0) == column;
	SetHighColor(first ? make_color(64, 64, 64) : make_color(140, 140, 140));
	float left = rect.right - 13;
	float top = rect.top + floorf((rect.Height() + 1 - 4) / 2);
	for (int32 i = 0; i < 4; i++) {
		// The lines are 2 * half + 1 pixels long around left + 3: ascending gives 1, 3, 5, 7 from
		// the top down, descending 7, 5, 3, 1.
		int32 half = column->SortAscending() ? i : 3 - i;
		StrokeLine(BPoint(left + 3 - half, top + i), BPoint(left + 3 + half, top + i));
	}
}

void
ColumnTitleView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED)
		fList->_Wheel(message);
	else
		BView::MessageReceived(message);
}

void
ColumnTitleView::MouseDown(BPoint where)
{
	// Kept for MouseUp, which reports the click with the modifiers of the press.
	fModifiers = CurrentModifiers(this);
	fDrag = kNone;
	float x = 0;
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		BColumn* column = fList->ColumnAt(i);
		if (!column->IsVisible())
			continue;
		float right = x + column->Width();
		if (where.x >= x && where.x <= right) {
			fColumn = column;
			fStart = where;
			fStartWidth = column->Width();
			fDrag = where.x >= right - kColumnResizeZone ? kResize : kPress;
			return;
		}
		x = right + 1;
	}
}

// Once past kColumnMoveDistance a press stays a move: going back does not make it a click again.
void
ColumnTitleView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	// Measured from the press, not from the last move, so that no error adds up: a width of 120
	// pressed at x 200 and dragged to 230 asks for 150, and going back asks for 120 again.
	if (fDrag == kResize)
		fColumn->SetWidth(fStartWidth + where.x - fStart.x);
	else if (fDrag == kPress && fabsf(where.x - fStart.x) > kColumnMoveDistance)
		fDrag = kMove;
}

void
ColumnTitleView::MouseUp(BPoint where)
{
	Drag drag = fDrag;
	fDrag = kNone;
	if (drag == kPress) {
		fList->_TitleClicked(fColumn, (fModifiers & B_CONTROL_KEY) != 0);
		return;
	}
	if (drag != kMove)
		return;
	// The column goes to the place of the one it is dropped on.
	float x = 0;
	// Ends as the last visible column that starts at or before the pointer: widths 100, 50 and 80
	// start at 0, 101 and 152, so x 120 gives index 1 and x 500 index 2. Left of the first column
	// it stays -1 and nothing moves. Hidden columns are passed over but still count in the index.
	int32 target = -1;
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		BColumn* column = fList->ColumnAt(i);
		if (!column->IsVisible())
			continue;
		if (where.x >= x)
			target = i;
		x += column->Width() + 1;
	}
	if (target >= 0)
		fList->MoveColumn(fColumn, target);
}

// #pragma mark - ColumnRowsView

ColumnRowsView::ColumnRowsView(BRect frame, BColumnListView* list)
	: BView(frame, "rows_view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE), fList(list), fTop(0)
{
	SetViewColor(ColumnBackgroundColor());
	SetLowColor(ColumnBackgroundColor());
}

void
ColumnRowsView::SetTop(double top)
{
	if (top == fTop)
		return;
	fTop = top;
	Invalidate();
}

// Worked out in double and narrowed last, because a float holds whole numbers exactly only up to
// 16777216. Row 1000000 at pitch 20 lies at 20000000; with fTop 19999990 the result is 10.
float
ColumnRowsView::RowTop(int32 index) const
{
	return float(double(index) * fList->_RowPitch() - fTop);
}

int32
ColumnRowsView::RowIndexAt(BPoint where) const
{
	double y = fTop + where.y;
	if (y < 0)
		return -1;
	double index = floor(y / fList->_RowPitch());
	// Compared as a double, before the cast, so a point far below the rows cannot overflow int32.
	// With pitch 20, fTop 50 and y 15, 65 / 20 gives row 3.
	return index < fList->CountRows() ? int32(index) : -1;
}

// A row that fits in part is not counted; the least is 1, so that a page key still moves in a very
// low view.
int32
ColumnRowsView::VisibleRows() const
{
	return std::max(1, int32((Bounds().Height() + 1) / fList->_RowPitch()));
}

void
ColumnRowsView::Draw(BRect updateRect)
{
	int32 count = fList->CountRows();
	if (count == 0)
		return;
	double pitch = fList->_RowPitch();
	int32 first = int32(std::max(0.0, floor((fTop + updateRect.top) / pitch)));
	// If the update lies below the last row, first comes out greater than last and the loop draws
	// nothing.
	int32 last = int32(std::min(double(count - 1), floor((fTop + updateRect.bottom) / pitch)));
	BRect bounds = Bounds();
	for (int32 index = first; index <= last; index++) {
		BRow* row = fList->RowAt(index);
		float top = RowTop(index);
		float bottom = top + row->Height() - 1;
		rgb_color background = ColumnBackgroundColor();
		if (row->IsSelected()) {
			background = ColumnSelectionColor();
			SetHighColor(background);
			FillRect(BRect(bounds.left, top, bounds.right, bottom));
		}
		// Text is smoothed against the low color, so it must match what lies behind the row.
		SetLowColor(background);
		float x = 0;
		for (int32 i = 0; i < fList->CountColumns(); i++) {
			BColumn* column = fList->ColumnAt(i);
			if (!column->IsVisible())
				continue;
			BRect cell(x, top, x + column->Width(), bottom);
			x = cell.right + 1;
			if (cell.right < updateRect.left || cell.left > updateRect.right)
				continue;
			BField* field = row->GetField(column->LogicalFieldNum());
			if (field == NULL)
				continue;
			SetHighColor(ColumnTextColor());
			column->DrawField(field, cell, this);
		}
		// The keys move from the focus row, which may be unselected (Control+click).
		if (row == fList->FocusRow()) {
			SetHighColor(ColumnDividerColor());
			StrokeRect(BRect(bounds.left, top, bounds.right, bottom));
		}
	}
}

void
ColumnRowsView::MouseDown(BPoint where)
{
	MakeFocus(true);
	BMessage* message = Window() != NULL ? Window()->CurrentMessage() : NULL;
	int32 clicks = message != NULL ? message->GetInt32("clicks", 1) : 1;
	fList->_RowClicked(RowIndexAt(where), CurrentModifiers(this), clicks);
}

void
ColumnRowsView::KeyDown(const char* bytes, int32 numBytes)
{
	// A negative index means no focus row: up and down then both go to row 0, and the page keys
	// count from row 0.
	int32 focus = fList->IndexOf(fList->FocusRow());
	bool extend = (CurrentModifiers(this) & B_SHIFT_KEY) != 0;
	switch (numBytes == 1 ? bytes[0] : 0) {
	case B_UP_ARROW:
		fList->_MoveFocus(focus < 0 ? 0 : focus - 1, extend);
		break;
	case B_DOWN_ARROW:
		fList->_MoveFocus(focus + 1, extend);
		break;
	case B_PAGE_UP:
		fList->_MoveFocus(std::max(focus, int32(0)) - VisibleRows(), extend);
		break;
	case B_PAGE_DOWN:
		fList->_MoveFocus(std::max(focus, int32(0)) + VisibleRows(), extend);
		break;
	case B_HOME:
		fList->_MoveFocus(0, extend);
		break;
	case B_END:
		fList->_MoveFocus(fList->CountRows() - 1, extend);
		break;
	case B_RETURN:
		if (fList->CurrentSelection() != NULL)
			fList->ItemInvoked();
		break;
	default:
		BView::KeyDown(bytes, numBytes);
		break;
	}
}

void
ColumnRowsView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED)
		fList->_Wheel(message);
	else
		BView::MessageReceived(message);
}

// #pragma mark - ColumnScrollBar

ColumnScrollBar::ColumnScrollBar(BRect frame, const char* name, BColumnListView* list,
								 orientation direction)
	: BScrollBar(frame, name, NULL, 0, 0, direction), fList(list)
{
}

// The bar is built without a target view, so it scrolls nothing by itself; the list is told the
// new value instead.
void
ColumnScrollBar::ValueChanged(float newValue)
{
	fList->_Scrolled(Orientation(), newValue);
}

} // namespace BPrivate
