// BColumn: a column's measures and the hooks that its types fill in.
#include <ColumnListView.h>

#include <algorithm>

// A maximum below the minimum is raised to it, so the clamp in the body has a range to work with:
// width 50, minimum 100 and maximum 80 end as maximum 100 and width 100.
BColumn::BColumn(float width, float minWidth, float maxWidth, alignment align)
	: fWidth(width), fMinWidth(minWidth), fMaxWidth(std::max(minWidth, maxWidth)),
	  fAlignment(align), fVisible(true), fSortKey(false), fSortAscending(true), fFieldIndex(-1),
	  fList(NULL)
{
	fWidth = std::min(std::max(fWidth, fMinWidth), fMaxWidth);
}

BColumn::~BColumn() {}

void
BColumn::SetWidth(float width)
{
	// Clamped before the comparison, so asking for more than the maximum while already at it
	// causes no redraw.
	width = std::min(std::max(width, fMinWidth), fMaxWidth);
	if (width == fWidth)
		return;
	fWidth = width;
	// NULL until AddColumn and again after RemoveColumn; the new width is then just stored.
	if (fList != NULL)
		fList->_ColumnsChanged();
}

void
BColumn::SetAlignment(alignment align)
{
	fAlignment = align;
	if (fList != NULL)
		fList->_ColumnsChanged();
}

void
BColumn::SetVisible(bool visible)
{
	if (visible == fVisible)
		return;
	fVisible = visible;
	if (fList != NULL)
		fList->_ColumnsChanged();
}

void
BColumn::DrawTitle(BRect rect, BView* parent)
{
}

void
BColumn::DrawField(BField* field, BRect rect, BView* parent)
{
}

int
BColumn::CompareFields(BField* field1, BField* field2)
{
	// Zero means equal, so a type without its own comparison gives a sort nothing to tell rows
	// apart by.
	return 0;
}

void
BColumn::GetColumnName(BString* into) const
{
	if (into != NULL)
		into->SetTo("");
}

float
BColumn::GetPreferredWidth(BField* field, BView* parent) const
{
	return fWidth;
}

bool
BColumn::AcceptsField(const BField* field) const
{
	return true;
}

bool
BColumn::GetFieldText(BField* field, const BFont& font, BString* text) const
{
	// False says that `text` was not set; InspectLines then leaves the cell empty.
	return false;
}
