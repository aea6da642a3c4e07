// The column list's measures and colours, by the platform's pixel rules.
#ifndef _COLUMN_LOOK_H
#define _COLUMN_LOOK_H

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

namespace BPrivate {

// The title bar's height; rows stand at their height + 1.
const float kColumnTitleHeight = 17;
// Text starts this far into a cell (and right-aligned text ends this far from its right).
const float kColumnTextInset = 8;
// A cell's text fits when it is at most the column's width less this.
const float kColumnTextRoom = 14;
// A date fits when it is at most the column's width less this: a date column is sized by
// samples of its formats plus 10, and a date that fits still clears the cell's left edge.
const float kColumnDateRoom = 10;
// What a sort key's mark takes of its title's width.
const float kColumnSortMarkRoom = 12;
// A title dragged within this of its right edge resizes the column...
const float kColumnResizeZone = 5;
// ...and one dragged further than this moves it.
const float kColumnMoveDistance = 10;

inline rgb_color
ColumnBackgroundColor()
{
	return ui_color(B_LIST_BACKGROUND_COLOR);
}

inline rgb_color
ColumnSelectionColor()
{
	return ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
}

inline rgb_color
ColumnTitleColor()
{
	return make_color(215, 215, 215);
}

inline rgb_color
ColumnDividerColor()
{
	return make_color(148, 148, 148);
}

inline rgb_color
ColumnTextColor()
{
	return make_color(0, 0, 0);
}

} // namespace BPrivate

#endif // _COLUMN_LOOK_H
