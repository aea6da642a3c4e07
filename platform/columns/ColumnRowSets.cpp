// BColumnListView's rows as a set that the caller changes at once: a filter shows some of
// its rows, in the list's order, without inserting them one by one.
#include <ColumnListView.h>

#include <algorithm>

#include "columns/RowIndex.h"

using BPrivate::RowEntry;

void
BColumnListView::ReplaceRows(const std::vector<BRow*>& rows)
{
	// A row shown already brings its sort key's prefix from its leaf, where rows that stand
	// side by side share one; only the others are read for it.
	std::vector<RowEntry> entries;
	entries.reserve(rows.size());
	const BPrivate::RowLeaf* leaf = NULL;
	int32 slot = 0;
	for (BRow* row : rows) {
		uint64 prefix = 0;
		if (!fSortKeys.empty()) {
			int32 found = -1;
			if (row->fLeaf != NULL) {
				if (row->fLeaf != leaf) {
					leaf = row->fLeaf;
					slot = 0;
				}
				// Rows come in the leaf's order: the search goes on where the last one ended.
				for (int32 at = slot; at < leaf->count && found < 0; at++) {
					if (leaf->entries[at].row == row)
						found = at;
				}
				for (int32 at = 0; at < slot && found < 0; at++) {
					if (leaf->entries[at].row == row)
						found = at;
				}
			}
			if (found >= 0) {
				prefix = leaf->entries[found].prefix;
				slot = found;
			} else
				prefix = fOrder->Prefix(row);
		}
		entries.push_back({prefix, row});
	}
	fRows->Assign(entries);
	// A row of the list is in a leaf; one handed back is in none.
	std::erase_if(fSelection, [](BRow* row) {
		if (row->fLeaf != NULL)
			return false;
		row->fSelected = false;
		return true;
	});
	if (fFocusRow != NULL && fFocusRow->fLeaf == NULL)
		fFocusRow = NULL;
	if (fAnchorRow != NULL && fAnchorRow->fLeaf == NULL)
		fAnchorRow = NULL;
	_RowsChanged(0);
}

void
BColumnListView::GetRows(std::vector<BRow*>& rows) const
{
	rows.clear();
	fRows->Collect(rows);
}

int
BColumnListView::CompareRows(const BRow* a, const BRow* b) const
{
	return fOrder->Compare(a, b);
}

void
BColumnListView::SortRows(std::vector<BRow*>& rows) const
{
	auto before = [this](const BRow* a, const BRow* b) { return fOrder->Compare(a, b) < 0; };
	if (fSortKeys.empty() || std::is_sorted(rows.begin(), rows.end(), before))
		return;
	std::vector<RowEntry> sorted;
	fOrder->Sort(rows, sorted);
	for (size_t i = 0; i < sorted.size(); i++)
		rows[i] = sorted[i].row;
}
