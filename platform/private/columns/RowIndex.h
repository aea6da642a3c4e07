// The rows of a column list in display order: a B+tree of blocks whose nodes count their
// rows, so finding the row at an index, a row's index, and putting a row at its sorted place
// are O(log n), and no insert moves more than one block. Each row knows its block.
#ifndef _ROW_INDEX_H
#define _ROW_INDEX_H

#include <SupportDefs.h>

#include <vector>

#include "columns/RowOrder.h"

class BRow;

namespace BPrivate {

struct RowBranch;

struct RowNode
{
	RowBranch* parent;
	int32 count;
	bool leaf;
};

const int32 kRowLeafCapacity = 64;
const int32 kRowBranchCapacity = 64;

struct RowLeaf : RowNode
{
	RowEntry entries[kRowLeafCapacity];
};

struct RowBranch : RowNode
{
	RowNode* children[kRowBranchCapacity];
	// Rows below each child, and each child's first entry.
	int32 totals[kRowBranchCapacity];
	RowEntry firsts[kRowBranchCapacity];
};

class RowIndex
{
public:
	RowIndex();
	// The rows are not deleted.
	~RowIndex();

	int32 Count() const { return fCount; }
	BRow* At(int32 index) const;
	// -1 when the row is not here.
	int32 IndexOf(const BRow* row) const;
	bool Contains(const BRow* row) const;

	// At the row's sorted place, after the rows it equals; returns the row's index.
	int32 Insert(BRow* row, const RowOrder& order);
	// At the index (clamped), for a list without sort keys; returns the row's index.
	int32 InsertAt(BRow* row, int32 index);
	void Remove(BRow* row);
	// Every row in display order.
	void Collect(std::vector<BRow*>& rows) const;
	// Takes the rows in this order instead of the present ones; with an order, each entry
	// carries its prefix for later inserts.
	void Assign(const std::vector<BRow*>& rows, const RowOrder* order);
	void Assign(const std::vector<RowEntry>& entries);
	// Forgets every row.
	void MakeEmpty();

private:
	RowIndex(const RowIndex&) = delete;
	RowIndex& operator=(const RowIndex&) = delete;

	void _InsertInLeaf(RowLeaf* leaf, int32 position, const RowEntry& entry);
	RowLeaf* _SplitLeaf(RowLeaf* leaf);
	RowBranch* _SplitBranch(RowBranch* branch);
	void _InsertChild(RowNode* sibling, RowNode* child);
	void _RemoveNode(RowNode* node);
	void _Propagate(RowNode* node, int32 delta);
	const RowNode* _Top(const RowNode* node) const;
	static void _Destroy(RowNode* node, bool forget);

	RowNode* fRoot;
	int32 fCount;
};

} // namespace BPrivate

#endif // _ROW_INDEX_H
