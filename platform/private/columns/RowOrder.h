// How the rows of a column list are ordered by their sort keys, and the prefix of a row's first
// key that lets most comparisons skip the rows.
#ifndef _ROW_ORDER_H
#define _ROW_ORDER_H

#include <SupportDefs.h>

#include <typeinfo>
#include <vector>

class BColumn;
class BField;
class BRow;

namespace BPrivate {

// A row in its block, with the prefix of its first sort key (see RowOrder::Prefix).
struct RowEntry
{
	uint64 prefix;
	BRow* row;
};

// How rows are ordered: the sort keys in turn, negated for descending, the first non-zero
// result winning; rows equal on every key stand in the order they were added.
class RowOrder
{
public:
	struct Key
	{
		BColumn* column;
		bool ascending;
	};

	RowOrder(const std::vector<Key>& keys) : fKeys(keys) {}

	int Compare(const BRow* a, const BRow* b) const;
	// A number that orders rows as the first key does where it differs (a date's time, a
	// string's first bytes), so most comparisons never touch the rows; 0 when the column
	// gives none. With next, the number that follows (a string's next 8 bytes); exact tells
	// that equal numbers mean equal first keys (a date, a string of up to 8 bytes, or 16
	// with next).
	uint64 Prefix(const BRow* row, bool* exact = NULL, uint64* next = NULL) const;

	// Sorts every row at once. Each row's key is taken once, so that most comparisons
	// read only the keys, not the rows.
	void Sort(const std::vector<BRow*>& rows, std::vector<RowEntry>& sorted) const;

private:
	// The field, as the kit's own type T when it is one: a list's fields are mostly of one
	// class, so the last class found to be a T is recognised without a dynamic_cast.
	template <typename T> const T* _FieldAs(const BField* field) const;

	std::vector<Key> fKeys;
	mutable const std::type_info* fLastFieldType = NULL;
	mutable bool fLastFieldTypeMatched = false;
};

} // namespace BPrivate

#endif // _ROW_ORDER_H
