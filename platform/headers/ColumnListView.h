// The column list kit: rows of fields shown in titled columns that the user sorts, resizes
// and moves. The view owns its columns and rows; a row owns its fields.
//
// Rows are kept in a sorted order-statistic structure, so adding, finding and removing a row
// cost O(log n) and a list of a million rows is an ordinary list. Nested rows are not
// supported: a parent row given to AddRow, CountRows or RowAt is ignored, and every row is
// a top-level row.
#ifndef _COLUMN_LIST_VIEW_H
#define _COLUMN_LIST_VIEW_H

#include <Invoker.h>
#include <String.h>
#include <View.h>

#include <memory>
#include <vector>

class BMessageRunner;
class BScrollBar;
class BColumnListView;
namespace BPrivate {
class ColumnRowsView;
class ColumnScrollBar;
class ColumnTitleView;
class RowIndex;
class RowOrder;
struct RowLeaf;
} // namespace BPrivate

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST,
};

// The value of one cell; a column type knows how to draw and compare its own field type.
class BField
{
public:
	BField();
	virtual ~BField();

	// A list holds as many fields as rows, several each: they are kept without an
	// allocator's header apiece.
	static void* operator new(size_t size);
	static void operator delete(void* field, size_t size);
};

class BColumn
{
public:
	BColumn(float width, float minWidth, float maxWidth, alignment align = B_ALIGN_LEFT);
	virtual ~BColumn();

	float Width() const { return fWidth; }
	// Clamped into [MinWidth(), MaxWidth()].
	void SetWidth(float width);
	float MinWidth() const { return fMinWidth; }
	float MaxWidth() const { return fMaxWidth; }
	alignment Alignment() const { return fAlignment; }
	void SetAlignment(alignment align);
	bool IsVisible() const { return fVisible; }
	void SetVisible(bool visible);
	// The index of the row's field that this column shows; -1 until added to a list.
	int32 LogicalFieldNum() const { return fFieldIndex; }
	bool IsSortKey() const { return fSortKey; }
	bool SortAscending() const { return fSortAscending; }

	// rect is the title's or the cell's area in the drawing view's coordinates.
	virtual void DrawTitle(BRect rect, BView* parent);
	virtual void DrawField(BField* field, BRect rect, BView* parent);
	// Negative, zero or positive as field1 sorts before, with or after field2.
	virtual int CompareFields(BField* field1, BField* field2);
	virtual void GetColumnName(BString* into) const;
	virtual float GetPreferredWidth(BField* field, BView* parent) const;
	virtual bool AcceptsField(const BField* field) const;

	// The layer's own: the text a cell shows at the column's present width in the font, as
	// drawn (for the inspection tool); false for a cell that shows no text.
	virtual bool GetFieldText(BField* field, const BFont& font, BString* text) const;

private:
	friend class BColumnListView;

	float fWidth;
	float fMinWidth;
	float fMaxWidth;
	alignment fAlignment;
	bool fVisible;
	bool fSortKey;
	bool fSortAscending;
	int32 fFieldIndex;
	BColumnListView* fList;
};

class BRow
{
public:
	BRow(float height = 16.0f);
	// Deletes the fields but for those it shares.
	virtual ~BRow();

	// Kept as the fields are.
	static void* operator new(size_t size);
	static void operator delete(void* row, size_t size);

	// Nested rows are not supported: a row has no latch and is never expanded.
	virtual bool HasLatch() const { return false; }
	bool IsExpanded() const { return false; }

	int32 CountFields() const { return fFieldCount; }
	BField* GetField(int32 logicalFieldIndex);
	const BField* GetField(int32 logicalFieldIndex) const;
	// Takes the field; one already at the index is deleted, and so is a field given an
	// index below 0 or above 65534. Fill fields in index order.
	void SetField(BField* field, int32 logicalFieldIndex);
	// The layer's own: sets a field that stays the caller's, which many rows may hold at
	// once (one "You" for every message sent). The caller keeps it, unchanged, for as long
	// as a row holds it.
	void SetSharedField(BField* field, int32 logicalFieldIndex);

	float Height() const { return fHeight; }
	bool IsSelected() const { return fSelected; }

private:
	friend class BColumnListView;
	friend class BPrivate::RowIndex;
	friend class BPrivate::RowOrder;

	BRow(const BRow&) = delete;
	BRow& operator=(const BRow&) = delete;

	void _PutField(BField* field, int32 logicalFieldIndex, bool shared);

	// Each field, its lowest bit set where the row only shares it.
	BField** fFields;
	BPrivate::RowLeaf* fLeaf;
	float fHeight;
	// When the row was added, which orders rows whose sort keys are equal.
	uint32 fSequence;
	uint16 fFieldCount;
	bool fSelected;
};

class BColumnListView : public BView, public BInvoker
{
public:
	BColumnListView(BRect rect, const char* name, uint32 resizingMode, uint32 flags,
					border_style border = B_NO_BORDER, bool showHorizontalScrollbar = true);
	// Deletes the rows and the columns.
	virtual ~BColumnListView();

	// Columns, in screen order. AddColumn takes the column and clamps its width.
	void AddColumn(BColumn* column, int32 logicalFieldIndex);
	void MoveColumn(BColumn* column, int32 index);
	// Hands the column back undeleted.
	void RemoveColumn(BColumn* column);
	int32 CountColumns() const { return (int32)fColumns.size(); }
	BColumn* ColumnAt(int32 index) const;
	int32 IndexOf(const BColumn* column) const;

	// Sorting. Enabling or disabling it clears the sort keys; the rows keep their present order.
	void SetSortingEnabled(bool enabled);
	bool SortingEnabled() const { return fSortingEnabled; }
	// Without add, the column becomes the only key; with add, a further one (or, if it is a
	// key already, that key's direction changes). Ignored while sorting is disabled.
	void SetSortColumn(BColumn* column, bool add, bool ascending);
	void ClearSortColumns();
	int32 CountSortColumns() const;
	BColumn* SortColumnAt(int32 index) const;

	// Rows. AddRow takes the row: with a sort key it goes to its sorted place, after rows
	// with equal keys; otherwise it is appended (or put at the index). A row that is in a
	// list already is left where it is.
	void AddRow(BRow* row, BRow* parent = NULL);
	void AddRow(BRow* row, int32 index, BRow* parent = NULL);
	// Hands the row back undeleted.
	void RemoveRow(BRow* row);
	// A row's fields changed: it moves to its sorted place and is drawn again.
	void UpdateRow(BRow* row);
	// Deletes every row.
	void Clear();
	int32 CountRows(BRow* parent = NULL) const;
	BRow* RowAt(int32 index, BRow* parent = NULL) const;
	// -1 for a row that is not in the list.
	int32 IndexOf(const BRow* row) const;
	// The layer's own, for a list that shows a part of its rows (a filter). ReplaceRows shows
	// these rows instead of the present ones; they must stand in the list's order (SortRows).
	// Rows that are no longer shown are handed back undeleted and lose their selection;
	// the selection and the focus of rows still shown stay.
	void ReplaceRows(const std::vector<BRow*>& rows);
	// Every row shown, in display order.
	void GetRows(std::vector<BRow*>& rows) const;
	// The list's order: negative, zero or positive as a stands before, with or after b.
	int CompareRows(const BRow* a, const BRow* b) const;
	// Puts rows in the list's order; rows in order already cost one pass.
	void SortRows(std::vector<BRow*>& rows) const;
	// Scrolls so that the whole row shows.
	void ScrollTo(const BRow* row);
	// Scrolls the rows (and the titles with them).
	virtual void ScrollTo(BPoint point);
	using BView::ScrollTo;

	// Selection.
	void SetSelectionMode(list_view_type type);
	list_view_type SelectionMode() const { return fSelectionMode; }
	// The first selected row in display order, or the first after lastSelected; NULL at the end.
	BRow* CurrentSelection(BRow* lastSelected = NULL) const;
	void AddToSelection(BRow* row);
	void Deselect(BRow* row);
	void DeselectAll();
	void SetFocusRow(int32 index, bool select = false);
	void SetFocusRow(BRow* row, bool select = false);
	BRow* FocusRow() const { return fFocusRow; }
	// Called when the selection changed through the user.
	virtual void SelectionChanged();

	// The invocation message goes to the target (the window when none was set) on a
	// double-click on a row and on Return.
	void SetInvocationMessage(BMessage* message) { SetMessage(message); }
	BMessage* InvocationMessage() const { return Message(); }
	virtual void ItemInvoked();

	// The bar's range follows the rows and the columns' total width.
	BScrollBar* ScrollBar(orientation direction);

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void MessageReceived(BMessage* message);
	virtual void MakeFocus(bool focus = true);

	virtual status_t InspectLines(const char* topic, const BMessage* request,
								  BMessage* reply) const;

private:
	friend class BColumn;
	friend class BPrivate::ColumnRowsView;
	friend class BPrivate::ColumnScrollBar;
	friend class BPrivate::ColumnTitleView;

	void _Layout();
	void _ColumnsChanged();
	void _SortKeysChanged();
	void _Resort();
	// Redraws from the row at the index down, and the scroll ranges, at most once a frame.
	void _RowsChanged(int32 fromIndex);
	void _Flush();
	void _UpdateScrollRanges();
	void _Scrolled(orientation direction, float value);
	// Over the titles, the rows or the border: three small steps per notch.
	void _Wheel(BMessage* message);
	float _RowPitch() const { return fRowHeight + 1; }
	float _ColumnsWidth() const;
	// The user's clicks and keys.
	void _TitleClicked(BColumn* column, bool add);
	void _RowClicked(int32 index, uint32 modifiers, int32 clicks);
	void _MoveFocus(int32 index, bool extend);
	void _Select(BRow* row, bool selected);
	void _SelectRange(int32 from, int32 to);
	void _SetFocusRow(BRow* row);
	void _InvalidateRow(const BRow* row);

	std::vector<BColumn*> fColumns;
	std::vector<BColumn*> fSortKeys;
	std::unique_ptr<BPrivate::RowOrder> fOrder;
	std::unique_ptr<BPrivate::RowIndex> fRows;
	std::vector<BRow*> fSelection;
	BRow* fFocusRow;
	BRow* fAnchorRow;
	BPrivate::ColumnTitleView* fTitleView;
	BPrivate::ColumnRowsView* fRowsView;
	BPrivate::ColumnScrollBar* fVerticalBar;
	BPrivate::ColumnScrollBar* fHorizontalBar;
	border_style fBorder;
	list_view_type fSelectionMode;
	bool fSortingEnabled;
	float fRowHeight;
	uint32 fNextSequence;
	// Changes waiting for the next frame.
	int32 fPendingFrom;
	bool fRangesStale;
	bigtime_t fLastFlush;
	std::unique_ptr<BMessageRunner> fFlushRunner;
};

#endif // _COLUMN_LIST_VIEW_H
