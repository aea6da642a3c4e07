// The sort keys' order of rows (see RowOrder.h).
#include "columns/RowOrder.h"

#include <ColumnListView.h>
#include <ColumnTypes.h>

#include <algorithm>
#include <typeinfo>

namespace BPrivate {

namespace {

// A field of another type than the column's counts as none: the column could not read it.
BField*
Accepted(BColumn* column, const BField* field)
{
	return field != NULL && column->AcceptsField(field) ? const_cast<BField*>(field) : NULL;
}

// Case-insensitive by bytes: ASCII letters fold to lower case, as in the C locale.
inline uint8
Fold(uint8 c)
{
	return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

} // namespace

int
RowOrder::Compare(const BRow* a, const BRow* b) const
{
	for (const Key& key : fKeys) {
		int32 index = key.column->LogicalFieldNum();
		BField* first = Accepted(key.column, a->GetField(index));
		BField* second = Accepted(key.column, b->GetField(index));
		int result;
		// A row without the field sorts before one with it.
		if (first == NULL || second == NULL)
			result = (first != NULL) - (second != NULL);
		else
			result = key.column->CompareFields(first, second);
		result = (result > 0) - (result < 0);
		if (result != 0)
			return key.ascending ? result : -result;
	}
	return (a->fSequence > b->fSequence) - (a->fSequence < b->fSequence);
}

template <typename T>
const T*
RowOrder::_FieldAs(const BField* field) const
{
	const std::type_info* type = &typeid(*field);
	if (type != fLastFieldType) {
		fLastFieldType = type;
		fLastFieldTypeMatched = dynamic_cast<const T*>(field) != NULL;
	}
	return fLastFieldTypeMatched ? static_cast<const T*>(field) : NULL;
}

uint64
RowOrder::Prefix(const BRow* row, bool* exact, uint64* next) const
{
	if (exact != NULL)
		*exact = false;
	if (next != NULL)
		*next = fKeys.empty() || fKeys[0].ascending ? 0 : ~uint64(0);
	if (fKeys.empty())
		return 0;
	const Key& key = fKeys[0];
	const BField* field = row->GetField(key.column->LogicalFieldNum());
	uint64 prefix = 0;
	// Only the kit's own types: a derived column may order its fields differently.
	if (field == NULL)
		prefix = 0;
	else if (typeid(*key.column) == typeid(BDateColumn)) {
		if (const BDateField* date = _FieldAs<BDateField>(field)) {
			prefix = uint64(int64(date->UnixTime())) ^ (uint64(1) << 63);
			if (exact != NULL)
				*exact = true;
		}
	} else if (typeid(*key.column) == typeid(BStringColumn)) {
		if (const BStringField* string = _FieldAs<BStringField>(field)) {
			const uint8* text = (const uint8*)string->String();
			auto take = [&text]() {
				uint64 bytes = 0;
				for (int32 i = 0; i < 8; i++) {
					uint8 c = *text != 0 ? Fold(*text++) : 0;
					bytes = bytes << 8 | c;
				}
				return bytes;
			};
			prefix = take();
			if (next != NULL)
				*next = key.ascending ? take() : ~take();
			if (exact != NULL)
				*exact = *text == 0;
		}
	}
	return key.ascending ? prefix : ~prefix;
}

void
RowOrder::Sort(const std::vector<BRow*>& rows, std::vector<RowEntry>& sorted) const
{
	sorted.clear();
	if (fKeys.empty())
		return;
	struct SortEntry
	{
		uint64 prefix;
		uint64 next;
		BRow* row;
		BField* field;
		uint32 sequence;
		bool exact;
	};
	const Key& first = fKeys[0];
	int32 index = first.column->LogicalFieldNum();
	std::vector<SortEntry> entries;
	entries.reserve(rows.size());
	for (BRow* row : rows) {
		bool exact;
		uint64 next;
		uint64 prefix = Prefix(row, &exact, &next);
		entries.push_back({prefix, next, row, Accepted(first.column, row->GetField(index)),
						   row->fSequence, exact});
	}
	// Equal exact prefixes mean an equal first key; a single key leaves the rest to the
	// order of addition.
	bool single = fKeys.size() == 1;
	std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
		if (a.prefix != b.prefix)
			return a.prefix < b.prefix;
		if (a.next != b.next)
			return a.next < b.next;
		if (!(a.exact && b.exact) && a.field != NULL && b.field != NULL) {
			int result = first.column->CompareFields(a.field, b.field);
			if (result != 0)
				return first.ascending ? result < 0 : result > 0;
		} else if (!(a.exact && b.exact))
			return Compare(a.row, b.row) < 0;
		if (single)
			return a.sequence < b.sequence;
		return Compare(a.row, b.row) < 0;
	});
	sorted.reserve(entries.size());
	for (const SortEntry& entry : entries)
		sorted.push_back({entry.prefix, entry.row});
}

} // namespace BPrivate
