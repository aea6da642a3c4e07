// BColumnListView: the columns, the rows in their order, the sort keys and the selection;
// its title and rows views draw and take the user's input.
#include <ColumnListView.h>

#include <AppDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Window.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include "columns/ColumnLook.h"
#include "columns/ColumnViews.h"
#include "columns/RowIndex.h"
#include "interface/InspectProtocol.h"

using namespace BPrivate;

namespace {

// Row changes are drawn at most once per display frame.
const bigtime_t kFrameInterval = 16667;
const uint32 kFlushMessage = 'bClf';
// Larger than a row index can be, so the std::min in _RowsChanged takes the first real index
// without a special case.
const int32 kNothingPending = INT32_MAX;

} // namespace

BColumnListView::BColumnListView(BRect rect, const char* name, uint32 resizingMode, uint32 flags,
								 border_style border, bool showHorizontalScrollbar)
	: BView(rect, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fOrder(new RowOrder({})), fRows(new RowIndex), fFocusRow(NULL), fAnchorRow(NULL),
	  fTitleView(NULL), fRowsView(NULL), fVerticalBar(NULL), fHorizontalBar(NULL), fBorder(border),
	  fSelectionMode(B_MULTIPLE_SELECTION_LIST), fSortingEnabled(true), fRowHeight(16),
	  fNextSequence(0), fPendingFrom(kNothingPending), fRangesStale(false), fLastFlush(0)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// The outline that Draw strokes takes one pixel on each side, so the children are laid out
	// inside it.
	float inset = border == B_NO_BORDER ? 0 : 1;
	BRect inner = Bounds().InsetByCopy(inset, inset);
	float barHeight = showHorizontalScrollbar ? B_H_SCROLL_BAR_HEIGHT : 0;
	float rowsTop = inner.top + kColumnTitleHeight;
	float rowsRight = inner.right - B_V_SCROLL_BAR_WIDTH;
	float rowsBottom = inner.bottom - barHeight;

	// A BRect includes its right and bottom edges, so a neighbour begins one pixel further on: the
	// title ends at rowsTop - 1 and the rows start at rowsTop.
	fTitleView = new ColumnTitleView(BRect(inner.left, inner.top, inner.right, rowsTop - 1), this);
	fRowsView = new ColumnRowsView(BRect(inner.left, rowsTop, rowsRight, rowsBottom), this);
	fVerticalBar = new ColumnScrollBar(BRect(rowsRight + 1, rowsTop, inner.right, rowsBottom),
									   "vertical_scroll_bar", this, B_VERTICAL);
	AddChild(fTitleView);
	AddChild(fRowsView);
	AddChild(fVerticalBar);
	if (showHorizontalScrollbar) {
		fHorizontalBar =
			new ColumnScrollBar(BRect(inner.left, rowsBottom + 1, rowsRight, inner.bottom),
								"horizontal_scroll_bar", this, B_HORIZONTAL);
		AddChild(fHorizontalBar);
	}
	// Has to come after the rows view and the bars exist, since it reads the one and sets the
	// others.
	_UpdateScrollRanges();
}

BColumnListView::~BColumnListView()
{
	// The list owns the rows and columns still in it. The rows are copied out and the index is
	// emptied before the deletes, so the index never holds a deleted row.
	fFlushRunner.reset();
	std::vector<BRow*> rows;
	fRows->Collect(rows);
	fRows->MakeEmpty();
	for (BRow* row : rows)
		delete row;
	for (BColumn* column : fColumns)
		delete column;
}

// #pragma mark - columns

void
BColumnListView::AddColumn(BColumn* column, int32 logicalFieldIndex)
{
	// A column that is already in a list is ignored, which keeps two lists from deleting the same
	// column.
	if (column == NULL || column->fList != NULL)
		return;
	column->fList = this;
	column->fFieldIndex = logicalFieldIndex;
	column->fWidth = std::min(std::max(column->fWidth, column->fMinWidth), column->fMaxWidth);
	fColumns.push_back(column);
	_ColumnsChanged();
}

void
BColumnListView::MoveColumn(BColumn* column, int32 index)
{
	int32 from = IndexOf(column);
	if (from < 0)
		return;
	index = std::min(std::max(index, int32(0)), CountColumns() - 1);
	if (index == from)
		return;
	// `index` is the place after the move: taking A out of A B C leaves B C, and inserting it at 2
	// gives B C A.
	fColumns.erase(fColumns.begin() + from);
	fColumns.insert(fColumns.begin() + index, column);
	_ColumnsChanged();
}

void
BColumnListView::RemoveColumn(BColumn* column)
{
	int32 index = IndexOf(column);
	if (index < 0)
		return;
	fColumns.erase(fColumns.begin() + index);
	column->fList = NULL;
	// The sort keys and fOrder hold pointers to the column, and the caller owns it from here on,
	// so both must forget it. The rows are sorted again by the keys that remain, or stay as they
	// stand when none do.
	if (column->fSortKey) {
		column->fSortKey = false;
		fSortKeys.erase(std::find(fSortKeys.begin(), fSortKeys.end(), column));
		_SortKeysChanged();
	}
	_ColumnsChanged();
}

BColumn*
BColumnListView::ColumnAt(int32 index) const
{
	if (index < 0 || index >= CountColumns())
		return NULL;
	return fColumns[index];
}

int32
BColumnListView::IndexOf(const BColumn* column) const
{
	auto found = std::find(fColumns.begin(), fColumns.end(), column);
	return found == fColumns.end() ? -1 : int32(found - fColumns.begin());
}

float
BColumnListView::_ColumnsWidth() const
{
	float width = 0;
	for (const BColumn* column : fColumns) {
		// A visible column takes one pixel beyond its own width: columns of 100 and 50 need 152.
		if (column->IsVisible())
			width += column->Width() + 1;
	}
	return width;
}

void
BColumnListView::_ColumnsChanged()
{
	fTitleView->Invalidate();
	fRowsView->Invalidate();
	_UpdateScrollRanges();
}

// #pragma mark - sorting

void
BColumnListView::SetSortingEnabled(bool enabled)
{
	// Turning sorting on drops the sort keys just as turning it off does.
	fSortingEnabled = enabled;
	ClearSortColumns();
}

void
BColumnListView::SetSortColumn(BColumn* column, bool add, bool ascending)
{
	if (!fSortingEnabled || IndexOf(column) < 0)
		return;
	// With `add`, a new column goes behind the existing keys, while one that is already a key
	// keeps its position and just takes the new direction: adding A descending to the keys A, B
	// gives A descending, B.
	if (!add) {
		for (BColumn* key : fSortKeys)
			key->fSortKey = false;
		fSortKeys.clear();
	}
	if (!column->fSortKey)
		fSortKeys.push_back(column);
	// The flag must match membership in fSortKeys: RemoveColumn erases what std::find returns
	// without checking that it was found.
	column->fSortKey = true;
	column->fSortAscending = ascending;
	_SortKeysChanged();
}

void
BColumnListView::ClearSortColumns()
{
	for (BColumn* key : fSortKeys)
		key->fSortKey = false;
	fSortKeys.clear();
	// The rows keep the order they stand in.
	fOrder.reset(new RowOrder({}));
	fTitleView->Invalidate();
}

int32
BColumnListView::CountSortColumns() const
{
	return (int32)fSortKeys.size();
}

BColumn*
BColumnListView::SortColumnAt(int32 index) const
{
	if (index < 0 || index >= CountSortColumns())
		return NULL;
	return fSortKeys[index];
}

void
BColumnListView::_SortKeysChanged()
{
	// fOrder has its own copy of the keys and directions, so a change to fSortKeys or
	// fSortAscending has no effect on sorting until it is rebuilt here.
	std::vector<RowOrder::Key> keys;
	for (BColumn* column : fSortKeys)
		keys.push_back({column, column->fSortAscending});
	fOrder.reset(new RowOrder(keys));
	fTitleView->Invalidate();
	_Resort();
}

void
BColumnListView::_Resort()
{
	if (fSortKeys.empty() || fRows->Count() == 0)
		return;
	// Sorts a flat copy and puts the result back in one go; as a row may have moved anywhere,
	// everything from index 0 counts as changed.
	std::vector<BRow*> rows;
	fRows->Collect(rows);
	std::vector<RowEntry> sorted;
	fOrder->Sort(rows, sorted);
	fRows->Assign(sorted);
	_RowsChanged(0);
}

// #pragma mark - rows

void
BColumnListView::AddRow(BRow* row, BRow* parent)
{
	AddRow(row, CountRows(), parent);
}

void
BColumnListView::AddRow(BRow* row, int32 index, BRow* parent)
{
	// A row belongs to one list at a time.
	if (row == NULL || row->fLeaf != NULL)
		return;
	row->fSequence = fNextSequence++;
	// With sort keys the order decides the place and `index` is ignored; without them `index` is
	// used.
	int32 placed = !fSortKeys.empty() ? fRows->Insert(row, *fOrder) : fRows->InsertAt(row, index);
	// One height serves all rows. A taller row raises it and so shifts the rows above it too,
	// hence the redraw from 0. RemoveRow and Clear leave the raised height in place.
	if (row->Height() > fRowHeight) {
		fRowHeight = row->Height();
		_RowsChanged(0);
		return;
	}
	_RowsChanged(placed);
}

void
BColumnListView::RemoveRow(BRow* row)
{
	int32 index = fRows->IndexOf(row);
	if (index < 0)
		return;
	// The row goes back to the caller, who may delete it, so the selection, focus and anchor must
	// let go of it. SelectionChanged is not called for this.
	if (row->fSelected) {
		row->fSelected = false;
		fSelection.erase(std::find(fSelection.begin(), fSelection.end(), row));
	}
	if (fFocusRow == row)
		fFocusRow = NULL;
	if (fAnchorRow == row)
		fAnchorRow = NULL;
	fRows->Remove(row);
	_RowsChanged(index);
}

void
BColumnListView::UpdateRow(BRow* row)
{
	int32 index = fRows->IndexOf(row);
	if (index < 0)
		return;
	// Without sort keys the row cannot move, so redrawing its own line is enough.
	if (fSortKeys.empty()) {
		_InvalidateRow(row);
		return;
	}
	// Goes to the index directly rather than through RemoveRow, so the row stays selected and
	// focused. The rows between the old and new place shift, so the redraw starts at the smaller
	// one: a move from 10 to 4 or from 4 to 10 redraws from 4.
	fRows->Remove(row);
	_RowsChanged(std::min(index, fRows->Insert(row, *fOrder)));
}

void
BColumnListView::Clear()
{
	std::vector<BRow*> rows;
	fRows->Collect(rows);
	// The index, selection, focus and anchor are emptied before the rows are deleted, so none of
	// them points to a deleted row.
	fRows->MakeEmpty();
	fSelection.clear();
	fFocusRow = NULL;
	fAnchorRow = NULL;
	for (BRow* row : rows)
		delete row;
	_RowsChanged(0);
}

int32
BColumnListView::CountRows(BRow* parent) const
{
	// `parent` is not used: the rows form one flat list.
	return fRows->Count();
}

BRow*
BColumnListView::RowAt(int32 index, BRow* parent) const
{
	return fRows->At(index);
}

int32
BColumnListView::IndexOf(const BRow* row) const
{
	return fRows->IndexOf(row);
}

void
BColumnListView::_RowsChanged(int32 fromIndex)
{
	// Keeps the lowest index changed since the last flush: changes at 40 and then 12 leave 12.
	fPendingFrom = std::min(fPendingFrom, fromIndex);
	fRangesStale = true;
	// Without a window nothing shows: the list catches up when it is drawn or attached.
	if (Window() == NULL || fFlushRunner)
		return;
	bigtime_t now = system_time();
	// A change after a quiet frame is drawn at once; those that follow closely are gathered. One
	// that comes 5000 microseconds after a flush starts a runner for the remaining 11667, and
	// later ones return early while it is pending.
	if (now - fLastFlush >= kFrameInterval) {
		_Flush();
		return;
	}
	BMessage flush(kFlushMessage);
	fFlushRunner.reset(
		new BMessageRunner(BMessenger(this), &flush, kFrameInterval - (now - fLastFlush), 1));
	// A runner that failed to start will send nothing, and keeping it would make later changes
	// wait for it, so it is dropped and the flush happens now.
	if (fFlushRunner->InitCheck() != B_OK) {
		fFlushRunner.reset();
		_Flush();
	}
}

void
BColumnListView::_Flush()
{
	fLastFlush = system_time();
	// Comes before Top() is read below, so that any scrolling brought about by the new range is
	// already counted.
	if (fRangesStale)
		_UpdateScrollRanges();
	if (fPendingFrom == kNothingPending)
		return;
	int32 from = fPendingFrom;
	fPendingFrom = kNothingPending;
	BRect bounds = fRowsView->Bounds();
	// The first row in sight: scrolled by 100 with a pitch of 17, it is row 5.
	int32 first = int32(fRowsView->Top() / _RowPitch());
	// A change below the visible rows needs no drawing; the scroll ranges have already taken it
	// in.
	if (from > first + fRowsView->VisibleRows())
		return;
	// A change above the view shifts the visible rows too, so drawing starts no higher than the
	// first one in sight, and is cut at the view's edge when that row is partly scrolled out.
	float top = std::max(bounds.top, fRowsView->RowTop(std::max(from, first)));
	fRowsView->Invalidate(BRect(bounds.left, top, bounds.right, bounds.bottom));
}

void
BColumnListView::_UpdateScrollRanges()
{
	fRangesStale = false;
	BRect bounds = fRowsView->Bounds();
	// Height() is bottom minus top, one less than the pixels covered: bounds from 0 to 199 show
	// 200.
	float visibleHeight = bounds.Height() + 1;
	// In double, because a float stops holding whole numbers exactly above 16777216, which a
	// million rows of 17 pixels already pass.
	double total = double(CountRows()) * _RowPitch();
	// A page is one row less than the view, so a row stays in sight for orientation, but it is at
	// least one row.
	fVerticalBar->SetSteps(_RowPitch(), std::max(_RowPitch(), visibleHeight - _RowPitch()));
	fVerticalBar->SetProportion(total > 0 ? float(visibleHeight / total) : 1);
	// The value is the offset of the top pixel: 100 rows with a pitch of 17 are 1700 high, so a
	// view of 200 scrolls from 0 to 1500.
	fVerticalBar->SetRange(0, float(std::max(0.0, total - visibleHeight)));
	if (fHorizontalBar != NULL) {
		float visibleWidth = bounds.Width() + 1;
		float width = _ColumnsWidth();
		fHorizontalBar->SetSteps(10, std::max(10.0f, visibleWidth - 10));
		fHorizontalBar->SetProportion(width > 0 ? std::min(1.0f, visibleWidth / width) : 1);
		fHorizontalBar->SetRange(0, std::max(0.0f, width - visibleWidth));
	}
}

void
BColumnListView::_Scrolled(orientation direction, float value)
{
	// Vertical scrolling sets the rows view's own top, while horizontal scrolling moves the rows
	// and title views together so that titles stay above their cells. The qualified call goes
	// straight to BView's scrolling, past an override in the rows view.
	if (direction == B_VERTICAL) {
		fRowsView->SetTop(value);
		return;
	}
	fRowsView->BView::ScrollTo(BPoint(value, 0));
	fTitleView->ScrollTo(BPoint(value, 0));
}

void
BColumnListView::_Wheel(BMessage* message)
{
	// ScrollBar() brings stale ranges up to date first, so the wheel moves within the current
	// number of rows. A list without a horizontal bar has NULL here and skips that direction.
	struct
	{
		BScrollBar* bar;
		const char* field;
	} wheels[] = {{ScrollBar(B_VERTICAL), "be:wheel_delta_y"},
				  {ScrollBar(B_HORIZONTAL), "be:wheel_delta_x"}};
	for (const auto& wheel : wheels) {
		float delta = message->GetFloat(wheel.field, 0);
		if (wheel.bar == NULL || delta == 0)
			continue;
		float small, large;
		wheel.bar->GetSteps(&small, &large);
		// A delta of 1 moves three small steps: three rows vertically, or 30 pixels horizontally.
		wheel.bar->SetValue(wheel.bar->Value() + delta * 3 * small);
	}
}

void
BColumnListView::ScrollTo(BPoint point)
{
	if (fRangesStale)
		_UpdateScrollRanges();
	// Without a horizontal bar there is no range to limit the value, so the views are scrolled
	// directly and just kept from going below 0.
	if (fHorizontalBar != NULL)
		fHorizontalBar->SetValue(point.x);
	else
		_Scrolled(B_HORIZONTAL, std::max(0.0f, point.x));
	fVerticalBar->SetValue(point.y);
}

void
BColumnListView::ScrollTo(const BRow* row)
{
	int32 index = IndexOf(row);
	if (index < 0)
		return;
	if (fRangesStale)
		_UpdateScrollRanges();
	// Scrolls as little as needed: a row above the view goes to its top, one below to its bottom,
	// and one fully in sight moves nothing. With a pitch of 17, a height of 16 and 200 pixels in
	// view from 0, row 15 spans 255 to 271, so the new value is 71.
	double top = double(index) * _RowPitch();
	double visible = fRowsView->Bounds().Height() + 1;
	double current = fRowsView->Top();
	if (top < current)
		fVerticalBar->SetValue(float(top));
	else if (top + fRowHeight > current + visible)
		fVerticalBar->SetValue(float(top + fRowHeight - visible));
}

BScrollBar*
BColumnListView::ScrollBar(orientation direction)
{
	if (fRangesStale)
		_UpdateScrollRanges();
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}

// #pragma mark - selection

void
BColumnListView::SetSelectionMode(list_view_type type)
{
	fSelectionMode = type;
	if (type == B_SINGLE_SELECTION_LIST && fSelection.size() > 1) {
		// Looked up before DeselectAll empties the selection. It is the topmost selected row, not
		// the one picked last.
		BRow* keep = CurrentSelection();
		DeselectAll();
		_Select(keep, true);
	}
}

// Walks the selection in list order: start with NULL, then pass the previous result until NULL
// comes back. A row that is not in the list ends the walk. Removing or deselecting rows during the
// walk changes what comes next.
BRow*
BColumnListView::CurrentSelection(BRow* lastSelected) const
{
	int32 after = lastSelected != NULL ? IndexOf(lastSelected) : -1;
	if (lastSelected != NULL && after < 0)
		return NULL;
	// Few selected rows: look them up; many: walk on from the last one.
	if (fSelection.size() <= 64) {
		// fSelection is in the order of picking, so the lowest index beyond `after` is searched
		// for: with rows 9, 2 and 5 selected, the one after 2 is 5.
		BRow* found = NULL;
		int32 foundIndex = INT32_MAX;
		for (BRow* row : fSelection) {
			int32 index = IndexOf(row);
			if (index > after && index < foundIndex) {
				found = row;
				foundIndex = index;
			}
		}
		return found;
	}
	for (int32 index = after + 1; index < CountRows(); index++) {
		BRow* row = RowAt(index);
		if (row->fSelected)
			return row;
	}
	return NULL;
}

void
BColumnListView::AddToSelection(BRow* row)
{
	if (IndexOf(row) < 0 || row->fSelected)
		return;
	if (fSelectionMode == B_SINGLE_SELECTION_LIST)
		DeselectAll();
	_Select(row, true);
}

void
BColumnListView::Deselect(BRow* row)
{
	if (IndexOf(row) >= 0)
		_Select(row, false);
}

void
BColumnListView::DeselectAll()
{
	// Redrawing the whole view once saves looking up the index of each row when many are selected.
	if (fSelection.size() > 64)
		fRowsView->Invalidate();
	else {
		for (BRow* row : fSelection)
			_InvalidateRow(row);
	}
	// Clears the flags directly, since _Select would erase from fSelection while this loop runs
	// over it.
	for (BRow* row : fSelection)
		row->fSelected = false;
	fSelection.clear();
}

void
BColumnListView::SetFocusRow(int32 index, bool select)
{
	SetFocusRow(RowAt(index), select);
}

void
BColumnListView::SetFocusRow(BRow* row, bool select)
{
	if (IndexOf(row) < 0)
		return;
	_SetFocusRow(row);
	// The anchor moves along, so a later shift-click extends from this row.
	fAnchorRow = row;
	if (select) {
		DeselectAll();
		_Select(row, true);
	}
}

// Called from _RowClicked and _MoveFocus. AddToSelection, Deselect, DeselectAll and SetFocusRow do
// not call it, so a hook may use them without calling itself again.
void
BColumnListView::SelectionChanged()
{
}

void
BColumnListView::ItemInvoked()
{
	Invoke();
}

void
BColumnListView::_Select(BRow* row, bool selected)
{
	// Leaving when nothing changes keeps a row from being in fSelection twice and guarantees that
	// the std::find below finds it; erasing end() would be undefined.
	if (row == NULL || row->fSelected == selected)
		return;
	row->fSelected = selected;
	if (selected)
		fSelection.push_back(row);
	else
		fSelection.erase(std::find(fSelection.begin(), fSelection.end(), row));
	_InvalidateRow(row);
}

void
BColumnListView::_SelectRange(int32 from, int32 to)
{
	// The range replaces the old selection rather than adding to it. It may run upwards: from
	// anchor 8 to row 3 selects 3 to 8.
	DeselectAll();
	if (from > to)
		std::swap(from, to);
	for (int32 index = std::max(from, int32(0)); index <= to && index < CountRows(); index++)
		_Select(RowAt(index), true);
}

// The focus row is outlined.
void
BColumnListView::_SetFocusRow(BRow* row)
{
	if (row == fFocusRow)
		return;
	_InvalidateRow(fFocusRow);
	fFocusRow = row;
	_InvalidateRow(row);
}

void
BColumnListView::_InvalidateRow(const BRow* row)
{
	int32 index = IndexOf(row);
	if (index < 0)
		return;
	BRect bounds = fRowsView->Bounds();
	float top = fRowsView->RowTop(index);
	// A row outside the view needs no drawing; it will be drawn when it is scrolled in.
	if (top > bounds.bottom || top + _RowPitch() < bounds.top)
		return;
	fRowsView->Invalidate(BRect(bounds.left, top, bounds.right, top + fRowHeight - 1));
}

// #pragma mark - what the user does

void
BColumnListView::_TitleClicked(BColumn* column, bool add)
{
	if (!fSortingEnabled)
		return;
	// A column that is not yet a key starts ascending, and one that is flips: ascending,
	// descending, ascending with repeated clicks. `add` decides whether the other keys stay.
	if (add)
		SetSortColumn(column, true, column->fSortKey ? !column->fSortAscending : true);
	else
		SetSortColumn(column, false, column->fSortKey ? !column->fSortAscending : true);
}

void
BColumnListView::_RowClicked(int32 index, uint32 modifiers, int32 clicks)
{
	BRow* row = RowAt(index);
	if (row == NULL) {
		// A click where there is no row clears the selection, unless shift or control is held, and
		// the hook runs just when something was selected.
		if ((modifiers & (B_SHIFT_KEY | B_CONTROL_KEY)) == 0 && !fSelection.empty()) {
			DeselectAll();
			SelectionChanged();
		}
		return;
	}
	bool multiple = fSelectionMode == B_MULTIPLE_SELECTION_LIST;
	if ((modifiers & B_SHIFT_KEY) != 0 && multiple && IndexOf(fAnchorRow) >= 0) {
		// The anchor stays where it is, so the next shift-click measures from the same row and can
		// shrink the range as well as grow it.
		_SelectRange(IndexOf(fAnchorRow), index);
		_SetFocusRow(row);
	} else if ((modifiers & B_CONTROL_KEY) != 0) {
		// Read before DeselectAll, which clears the flag: in single selection mode, a
		// control-click on the selected row must leave it deselected.
		bool selected = row->fSelected;
		if (!multiple)
			DeselectAll();
		_Select(row, !selected);
		_SetFocusRow(row);
		fAnchorRow = row;
	} else {
		// A plain click on the one selected row leaves the selection alone and saves the redraw.
		if (!row->fSelected || fSelection.size() > 1) {
			DeselectAll();
			_Select(row, true);
		}
		_SetFocusRow(row);
		fAnchorRow = row;
	}
	SelectionChanged();
	// The second click of a control double-click may have deselected the row, and it is then not
	// invoked.
	if (clicks >= 2 && row->fSelected)
		ItemInvoked();
}

void
BColumnListView::_MoveFocus(int32 index, bool extend)
{
	if (CountRows() == 0)
		return;
	// A step past either end lands on the last or first row: index 130 in a list of 100 becomes
	// 99.
	index = std::min(std::max(index, int32(0)), CountRows() - 1);
	BRow* row = RowAt(index);
	// Extending keeps the anchor, as a shift-click does. Without a usable anchor, or in single
	// selection mode, the row is selected alone and becomes the anchor.
	if (extend && fSelectionMode == B_MULTIPLE_SELECTION_LIST && IndexOf(fAnchorRow) >= 0)
		_SelectRange(IndexOf(fAnchorRow), index);
	else {
		DeselectAll();
		_Select(row, true);
		fAnchorRow = row;
	}
	_SetFocusRow(row);
	ScrollTo(row);
	SelectionChanged();
}

// #pragma mark - BView hooks

void
BColumnListView::AttachedToWindow()
{
	// The window is the default target; one set before attaching is kept.
	if (!Messenger().IsValid())
		SetTarget(Window());
	BView::AttachedToWindow();
	// A flush asked for in another window never comes here.
	fFlushRunner.reset();
	// Catches up with rows added before there was a window, for which _RowsChanged just noted the
	// change.
	_Flush();
}

void
BColumnListView::Draw(BRect updateRect)
{
	// A list drawn without a window (into a buffer of its own) draws what it holds now.
	if (Window() == NULL && (fRangesStale || fPendingFrom != kNothingPending))
		_Flush();
	if (fBorder == B_NO_BORDER)
		return;
	SetHighColor(ColumnDividerColor());
	StrokeRect(Bounds());
}

void
BColumnListView::FrameResized(float width, float height)
{
	// The view shows more or fewer rows now, so the page steps, proportions and ranges have to
	// follow.
	_UpdateScrollRanges();
}

void
BColumnListView::MessageReceived(BMessage* message)
{
	if (message->what == kFlushMessage) {
		// The runner fires once and is then spent. While fFlushRunner is set, _RowsChanged
		// schedules nothing, so it must be cleared or later changes would never be drawn.
		fFlushRunner.reset();
		_Flush();
		return;
	}
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		_Wheel(message);
		return;
	}
	BView::MessageReceived(message);
}

void
BColumnListView::MakeFocus(bool focus)
{
	// The focus is passed on to the rows view, so the list does not keep it itself.
	fRowsView->MakeFocus(focus);
}

status_t
BColumnListView::InspectLines(const char* topic, const BMessage* request, BMessage* reply) const
{
	// One line per column, hidden ones included: title, width, minimum and maximum, separated by
	// tabs, then the place among the sort keys counted from 1 with its direction, such as "2
	// desc", or "-".
	if (strcmp(topic, "columns") == 0) {
		for (const BColumn* column : fColumns) {
			BString title;
			column->GetColumnName(&title);
			BString line;
			AppendInspectText(line, title.String());
			BString numbers;
			numbers.SetToFormat("\t%g\t%g\t%g\t", column->Width(), column->MinWidth(),
								column->MaxWidth());
			line << numbers;
			if (column->fSortKey) {
				int32 position = int32(std::find(fSortKeys.begin(), fSortKeys.end(), column) -
									   fSortKeys.begin());
				line << position + 1 << (column->fSortAscending ? " asc" : " desc");
			} else
				line << "-";
			reply->AddString("line", line);
		}
		return B_OK;
	}
	if (strcmp(topic, "rows") == 0) {
		int32 first = std::max(request->GetInt32("first", 0), int32(0));
		int32 count = request->GetInt32("count", -1);
		// A negative count means up to the last row. The sum is made in 64 bits, since `first`
		// plus a large count could overflow an int32.
		int32 end =
			count < 0 ? CountRows() : int32(std::min(int64(CountRows()), int64(first) + count));
		BFont font;
		fRowsView->GetFont(&font);
		for (int32 index = first; index < end; index++) {
			BRow* row = RowAt(index);
			BString line;
			bool firstCell = true;
			for (BColumn* column : fColumns) {
				// Hidden columns give no cell, but a visible one without a field or text still
				// gives an empty cell, so the tabs keep later cells in their columns.
				if (!column->IsVisible())
					continue;
				if (!firstCell)
					line << "\t";
				firstCell = false;
				// Fields are found by the logical index given to AddColumn, so moving a column
				// changes the order of the cells but not what they hold.
				BField* field = row->GetField(column->fFieldIndex);
				BString text;
				if (field != NULL && column->GetFieldText(field, font, &text))
					AppendInspectText(line, text.String());
			}
			reply->AddString("line", line);
		}
		return B_OK;
	}
	return BView::InspectLines(topic, request, reply);
}
