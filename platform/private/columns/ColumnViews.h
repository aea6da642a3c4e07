// The parts a column list is made of: the title bar, the rows, and scroll bars that tell
// the list where they stand. The list itself keeps the columns, rows and sort keys.
#ifndef _COLUMN_VIEWS_H
#define _COLUMN_VIEWS_H

#include <ScrollBar.h>
#include <View.h>

class BColumn;
class BColumnListView;

namespace BPrivate {

// The titles: a click sorts, a drag at a right edge resizes, a drag elsewhere moves.
class ColumnTitleView : public BView
{
public:
	ColumnTitleView(BRect frame, BColumnListView* list);

	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;

private:
	enum Drag { kNone, kPress, kResize, kMove };

	void _DrawSortMark(BColumn* column, BRect rect);

	BColumnListView* fList;
	Drag fDrag;
	BColumn* fColumn;
	BPoint fStart;
	float fStartWidth;
	uint32 fModifiers;
};

// The rows: only the band on screen is drawn, and a point finds its row by division. The
// vertical offset is kept apart from the view's origin, in double precision, so that a
// million rows still land on whole pixels.
class ColumnRowsView : public BView
{
public:
	ColumnRowsView(BRect frame, BColumnListView* list);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;

	double Top() const { return fTop; }
	void SetTop(double top);
	// The row under a point of the view, -1 for none.
	int32 RowIndexAt(BPoint where) const;
	// The row's top edge in view coordinates.
	float RowTop(int32 index) const;
	int32 VisibleRows() const;

private:
	BColumnListView* fList;
	double fTop;
};

class ColumnScrollBar : public BScrollBar
{
public:
	ColumnScrollBar(BRect frame, const char* name, BColumnListView* list, orientation direction);

	void ValueChanged(float newValue) override;

private:
	BColumnListView* fList;
};

} // namespace BPrivate

#endif // _COLUMN_VIEWS_H
