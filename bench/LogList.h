// The log window's list for the benchmarks: its five columns, sorted by date.
#ifndef BENCH_LOG_LIST_H
#define BENCH_LOG_LIST_H

#include <ColumnListView.h>
#include <ColumnTypes.h>

// Builds the list view with its columns at fixed positions 0 to 4 and hands it to the caller, not
// yet attached to a window.
inline BColumnListView*
MakeLogList(float width, float height)
{
	// BRect includes both edges, so a width of 400 ends at 399.
	BColumnListView* list = new BColumnListView(BRect(0, 0, width - 1, height - 1), "list",
												B_FOLLOW_ALL_SIDES, B_WILL_DRAW, B_PLAIN_BORDER);
	BDateColumn* date = new BDateColumn("Date", 170, 60, 260, B_ALIGN_RIGHT);
	list->AddColumn(date, 0);
	list->AddColumn(new BBitmapColumn("Protocol", 66, 16, 76, B_ALIGN_CENTER), 1);
	list->AddColumn(new BStringColumn("Sender", 60, 60, 150, B_TRUNCATE_END), 2);
	list->AddColumn(new BStringColumn("Contents", 170, 70, 300, B_TRUNCATE_END), 3);
	list->AddColumn(new BStringColumn("Type", 60, 60, 100, B_TRUNCATE_END), 4);
	list->SetSortingEnabled(true);
	// Ascending, so the oldest record comes first.
	list->SetSortColumn(date, true, true);
	return list;
}

#endif // BENCH_LOG_LIST_H
