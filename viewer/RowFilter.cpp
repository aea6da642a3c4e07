/*
 * Splits the rows between the list and a full set of its own while a text filters them. Each row
 * gets a number in the order of arrival; the index, the matches and the found records all go by
 * that number, whereas fAllRows goes by the list's order. Apply first makes the index from the
 * still complete list, then takes over the rows and shows those that match. ShowAll hands every
 * row back but keeps the index for the next search.
 */
#include "RowFilter.h"

#include <ColumnListView.h>

#include <algorithm>

#include "LogRow.h"

// Below one in this many records found, the next narrower search looks only at those.
static const size_t kFewFound = 4;

RowFilter::~RowFilter()
{
	if (!fFiltered)
		return;
	std::vector<BRow*> shown;
	fList->GetRows(shown);
	// Sorted by address only for the lookup below; the rows that are in the list stay the list's
	// to delete.
	std::sort(shown.begin(), shown.end());
	for (BRow* row : fAllRows) {
		if (!std::binary_search(shown.begin(), shown.end(), row))
			delete row;
	}
}

void
RowFilter::AddRow(LogRow* row)
{
	row->SetRecord(fRecords++);
	// The index numbers its entries by the order of Add, so a row coming while it is still being
	// made must queue behind the earlier ones.
	if (fIndexed)
		fIndex.Add(row->Sender(), row->Contents(), row->When());
	else if (fIndexing)
		fToIndex.push_back(row);
	if (!fFiltered) {
		fList->AddRow(row);
		return;
	}
	auto before = [this](BRow* a, BRow* b) { return fList->CompareRows(a, b) < 0; };
	auto place = std::upper_bound(fAllRows.begin(), fAllRows.end(), row, before);
	// The offset is taken before fAllRows grows, since that insertion invalidates place. Both
	// vectors must change at the same position.
	fAllRecords.insert(fAllRecords.begin() + (place - fAllRows.begin()), row->Record());
	fAllRows.insert(place, row);
	if (fIndex.Matches(row->Record(), fQuery)) {
		fList->AddRow(row);
		// The new number is the highest so far, so fFound stays ascending.
		if (fFoundKept)
			fFound.push_back(row->Record());
	}
}

void
RowFilter::Apply(const char* text)
{
	FindQuery query = FindQuery::Parse(text);
	if (query.IsEmpty()) {
		ShowAll();
		return;
	}
	// Has to come before the list is filtered: the index is filled from the list's rows, which
	// must still be all of them.
	PrepareIndex();
	if (!fFiltered) {
		fList->GetRows(fAllRows);
		fFiltered = true;
		fQuery = FindQuery();
		_Numbers();
	} else if (_SortKeys() != fOrderedBy) {
		// The user sorted the list since.
		_Order();
	}

	// Typing on narrows the search: only what the last one found can be found.
	std::vector<uint8> matches;
	if (fFoundKept && query.Narrows(fQuery))
		fIndex.MatchAmong(query, fFound, matches);
	else
		fIndex.Match(query, matches);
	std::vector<BRow*> shown;
	for (size_t i = 0; i < fAllRows.size(); i++) {
		if (matches[fAllRecords[i]])
			shown.push_back(fAllRows[i]);
	}
	// Of 1000 records, up to 250 found are kept for the next search; with 251 it goes through all
	// again.
	fFoundKept = shown.size() <= matches.size() / kFewFound;
	fFound.clear();
	if (fFoundKept) {
		for (uint32 record = 0; record < matches.size(); record++) {
			if (matches[record])
				fFound.push_back(record);
		}
	}
	// A narrower query that finds as many rows finds the same ones.
	if (!query.Narrows(fQuery) || int32(shown.size()) != fList->CountRows())
		fList->ReplaceRows(shown);
	fQuery = query;
}

void
RowFilter::PrepareIndex()
{
	PrepareIndex(UINT32_MAX);
}

bool
RowFilter::PrepareIndex(uint32 rows)
{
	if (fIndexed)
		return true;
	if (!fIndexing) {
		// Unfiltered, the list holds every row; the index takes them by their numbers.
		std::vector<BRow*> listed;
		fList->GetRows(listed);
		fToIndex.assign(fRecords, NULL);
		for (BRow* row : listed) {
			LogRow* logRow = static_cast<LogRow*>(row);
			fToIndex[logRow->Record()] = logRow;
		}
		fIndexing = true;
	}
	// The index's own count marks the progress between calls. With 45000 rows and parts of 20000,
	// the first two calls return false and the third takes the last 5000 and returns true.
	size_t end = std::min(fToIndex.size(), size_t(fIndex.Count()) + rows);
	for (size_t record = fIndex.Count(); record < end; record++) {
		LogRow* row = fToIndex[record];
		fIndex.Add(row->Sender(), row->Contents(), row->When());
	}
	if (fIndex.Count() < fToIndex.size())
		return false;
	fToIndex.clear();
	fToIndex.shrink_to_fit();
	fIndexing = false;
	fIndexed = true;
	return true;
}

// Puts every row in the list's present order.
void
RowFilter::_Order()
{
	fList->SortRows(fAllRows);
	_Numbers();
}

void
RowFilter::_Numbers()
{
	fOrderedBy = _SortKeys();
	fAllRecords.resize(fAllRows.size());
	for (size_t i = 0; i < fAllRows.size(); i++)
		fAllRecords[i] = static_cast<LogRow*>(fAllRows[i])->Record();
}

std::vector<RowFilter::SortKey>
RowFilter::_SortKeys() const
{
	std::vector<SortKey> keys;
	for (int32 i = 0; i < fList->CountSortColumns(); i++) {
		BColumn* column = fList->SortColumnAt(i);
		keys.push_back({column, column->SortAscending()});
	}
	return keys;
}

void
RowFilter::ShowAll()
{
	if (!fFiltered)
		return;
	// A sort by the user reordered only the rows shown, so the full set must follow before it goes
	// back.
	if (_SortKeys() != fOrderedBy)
		fList->SortRows(fAllRows);
	fList->ReplaceRows(fAllRows);
	fAllRows.clear();
	fAllRows.shrink_to_fit();
	fAllRecords.clear();
	fAllRecords.shrink_to_fit();
	fFiltered = false;
	fQuery = FindQuery();
	fFound.clear();
	fFoundKept = false;
}
