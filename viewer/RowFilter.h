// What the log window's list shows while the find bar is open: the rows whose record the
// bar's text finds, in the list's order. It keeps every row that the list does not show,
// and gives them back when the filter ends; rows that come meanwhile go to their place
// among them, and into the list when the filter finds them. The find index is made from the
// rows when find is first used, and kept up to date from then on: until then it costs
// nothing.
#ifndef ROW_FILTER_H
#define ROW_FILTER_H

#include <SupportDefs.h>

#include <time.h>

#include <vector>

#include "FindIndex.h"
#include "FindQuery.h"

class BColumnListView;
class BRow;
class LogRow;

class RowFilter
{
public:
	RowFilter(BColumnListView* list) : fList(list) {}
	// Deletes the rows the list does not show; call it while the list lives.
	~RowFilter();

	// Takes the row and gives it its record's number.
	void AddRow(LogRow* row);
	// Makes the find index, where it is not made yet; Apply makes it too.
	void PrepareIndex();
	// Makes it a part at a time: at most `rows` more; true once it is made. A window takes
	// kIndexPart rows between two of its messages, a few milliseconds' work.
	bool PrepareIndex(uint32 rows);
	static const uint32 kIndexPart = 20000;

	// Shows the rows the text finds; every row for a text that asks for nothing.
	void Apply(const char* text);
	void ShowAll();
	bool IsFiltered() const { return fFiltered; }
	uint32 Total() const { return fRecords; }

private:
	struct SortKey
	{
		void* column;
		bool ascending;
		bool operator==(const SortKey&) const = default;
	};
	std::vector<SortKey> _SortKeys() const;
	void _Order();
	// fAllRecords for fAllRows, which stand in the list's order.
	void _Numbers();

	BColumnListView* fList;
	uint32 fRecords = 0;
	bool fIndexed = false;
	// While the index is being made: every row by its number, those from fIndex.Count()
	// on still to be taken.
	bool fIndexing = false;
	std::vector<LogRow*> fToIndex;
	FindIndex fIndex;
	bool fFiltered = false;
	// While filtered: every row, in the list's order, and beside it its record's number,
	// which a search reads without touching the rows.
	std::vector<BRow*> fAllRows;
	std::vector<uint32> fAllRecords;
	// The list's sort keys when fAllRows was put in its order.
	std::vector<SortKey> fOrderedBy;
	FindQuery fQuery;
	// The records fQuery found, in ascending order, while they are few enough to search
	// among them instead of through every record.
	std::vector<uint32> fFound;
	bool fFoundKept = false;
};

#endif // ROW_FILTER_H
