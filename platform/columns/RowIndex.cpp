// The B+tree of row blocks (see RowIndex.h).
#include "columns/RowIndex.h"

#include <ColumnListView.h>

#include <string.h>

#include <algorithm>

namespace BPrivate {

namespace {

// A branch is summed from its own totals, without going further down, so those must already be
// right when its parent asks.
int32
Total(const RowNode* node)
{
	if (node->leaf)
		return node->count;
	const RowBranch* branch = static_cast<const RowBranch*>(node);
	int32 total = 0;
	for (int32 i = 0; i < branch->count; i++)
		total += branch->totals[i];
	return total;
}

// The node must hold a row: an empty leaf has no entry 0 to give.
const RowEntry&
First(const RowNode* node)
{
	if (node->leaf)
		return static_cast<const RowLeaf*>(node)->entries[0];
	return static_cast<const RowBranch*>(node)->firsts[0];
}

// From the end: rows mostly come in order, to the last child.
int32
SlotOf(const RowBranch* parent, const RowNode* child)
{
	int32 slot = parent->count - 1;
	while (parent->children[slot] != child)
		slot--;
	return slot;
}

// The rows below the children before slot, counted from the nearer end of the branch,
// whose rows number total.
int32
RowsBefore(const RowBranch* branch, int32 slot, int32 total)
{
	int32 rows = 0;
	// Totals 5, 3, 4, 6 make 18: for slot 1 the first is summed, 5; for slot 3 the last is taken
	// off, 18 - 6 = 12.
	if (slot <= branch->count / 2) {
		for (int32 i = 0; i < slot; i++)
			rows += branch->totals[i];
		return rows;
	}
	for (int32 i = slot; i < branch->count; i++)
		rows += branch->totals[i];
	return total - rows;
}

RowLeaf*
NewLeaf()
{
	RowLeaf* leaf = new RowLeaf;
	leaf->parent = NULL;
	leaf->count = 0;
	leaf->leaf = true;
	return leaf;
}

RowBranch*
NewBranch()
{
	RowBranch* branch = new RowBranch;
	branch->parent = NULL;
	branch->count = 0;
	branch->leaf = false;
	return branch;
}

// Links both ways and copies the child's total and first entry, so the child must be filled
// before. The branch's count is the caller's to set.
void
SetChild(RowBranch* branch, int32 slot, RowNode* child)
{
	branch->children[slot] = child;
	branch->totals[slot] = Total(child);
	branch->firsts[slot] = First(child);
	child->parent = branch;
}

} // namespace

// Deletes the nodes; with forget, the rows learn that they are in no block any more.
void
RowIndex::_Destroy(RowNode* node, bool forget)
{
	if (node == NULL)
		return;
	if (node->leaf) {
		RowLeaf* leaf = static_cast<RowLeaf*>(node);
		if (forget) {
			for (int32 i = 0; i < leaf->count; i++)
				leaf->entries[i].row->fLeaf = NULL;
		}
		delete leaf;
		return;
	}
	RowBranch* branch = static_cast<RowBranch*>(node);
	for (int32 i = 0; i < branch->count; i++)
		_Destroy(branch->children[i], forget);
	delete branch;
}

RowIndex::RowIndex() : fRoot(NULL), fCount(0) {}

RowIndex::~RowIndex()
{
	// Deletes the blocks but not the rows, and leaves their fLeaf as it is; MakeEmpty is the way
	// to empty an index whose rows live on.
	_Destroy(fRoot, false);
}

BRow*
RowIndex::At(int32 index) const
{
	if (index < 0 || index >= fCount)
		return NULL;
	const RowNode* node = fRoot;
	while (!node->leaf) {
		const RowBranch* branch = static_cast<const RowBranch*>(node);
		// index becomes relative to the child: with totals 5, 3, 4, index 6 goes to the second
		// child as 1. It is below fCount, so a child is found before the totals run out.
		int32 slot = 0;
		while (index >= branch->totals[slot])
			index -= branch->totals[slot++];
		node = branch->children[slot];
	}
	return static_cast<const RowLeaf*>(node)->entries[index].row;
}

const RowNode*
RowIndex::_Top(const RowNode* node) const
{
	while (node->parent != NULL)
		node = node->parent;
	return node;
}

bool
RowIndex::Contains(const BRow* row) const
{
	// A row may be in a leaf of another index; climbing to the root tells whose it is.
	return row != NULL && row->fLeaf != NULL && _Top(row->fLeaf) == fRoot;
}

int32
RowIndex::IndexOf(const BRow* row) const
{
	if (!Contains(row))
		return -1;
	const RowLeaf* leaf = row->fLeaf;
	int32 index = 0;
	while (leaf->entries[index].row != row)
		index++;
	// At each level the rows of the siblings to the left are added: position 2 in a leaf that
	// comes after leaves of 5 and 4 rows gives 11 within their branch.
	for (const RowNode* node = leaf; node->parent != NULL; node = node->parent) {
		const RowBranch* parent = node->parent;
		for (int32 slot = 0; parent->children[slot] != node; slot++)
			index += parent->totals[slot];
	}
	return index;
}

int32
RowIndex::Insert(BRow* row, const RowOrder& order)
{
	RowEntry entry{order.Prefix(row), row};
	// Prefixes are compared first and the full Compare runs only on equal ones, so a prefix must
	// never contradict Compare.
	auto less = [&](const RowEntry& a, const RowEntry& b) {
		return a.prefix != b.prefix ? a.prefix < b.prefix : order.Compare(a.row, b.row) < 0;
	};
	if (fRoot == NULL)
		fRoot = NewLeaf();
	RowNode* node = fRoot;
	// Rows mostly come in order: one that sorts after the last goes straight to the end.
	while (!node->leaf)
		node = static_cast<RowBranch*>(node)->children[static_cast<RowBranch*>(node)->count - 1];
	RowLeaf* last = static_cast<RowLeaf*>(node);
	// A row equal to the last also goes to the end, where the search below would place it too:
	// after its equals.
	if (last->count > 0 && !less(entry, last->entries[last->count - 1])) {
		int32 index = fCount;
		_InsertInLeaf(last, last->count, entry);
		return index;
	}
	node = fRoot;
	// The index of the node's first row, and how many rows it holds.
	int32 start = 0, total = fCount;
	while (!node->leaf) {
		RowBranch* branch = static_cast<RowBranch*>(node);
		// The last child whose first entry is not after the new one.
		int32 low = 1, high = branch->count;
		// firsts[0] is not compared: a row before all others goes to child 0. With firsts 10, 20,
		// 30 and a new 25, low goes from 1 to 2 and child low - 1 = 1 is taken, the one that
		// starts at 20.
		while (low < high) {
			int32 middle = (low + high) / 2;
			if (less(entry, branch->firsts[middle]))
				high = middle;
			else
				low = middle + 1;
		}
		start += RowsBefore(branch, low - 1, total);
		total = branch->totals[low - 1];
		node = branch->children[low - 1];
	}
	RowLeaf* leaf = static_cast<RowLeaf*>(node);
	int32 low = 0, high = leaf->count;
	while (low < high) {
		int32 middle = (low + high) / 2;
		if (less(entry, leaf->entries[middle]))
			high = middle;
		else
			low = middle + 1;
	}
	_InsertInLeaf(leaf, low, entry);
	return start + low;
}

int32
RowIndex::InsertAt(BRow* row, int32 index)
{
	index = std::min(std::max(index, int32(0)), fCount);
	int32 placed = index;
	// The prefix is 0 because the caller's index places the row, not a sort key.
	RowEntry entry{0, row};
	if (fRoot == NULL)
		fRoot = NewLeaf();
	RowNode* node = fRoot;
	while (!node->leaf) {
		RowBranch* branch = static_cast<RowBranch*>(node);
		// With totals 3 and 4, index 3 stays in the first child as its end, and index 5 goes to
		// the second as 2.
		int32 slot = 0;
		// The end of a child goes into that child, not the start of the next.
		while (slot < branch->count - 1 && index > branch->totals[slot])
			index -= branch->totals[slot++];
		node = branch->children[slot];
	}
	_InsertInLeaf(static_cast<RowLeaf*>(node), index, entry);
	return placed;
}

void
RowIndex::_InsertInLeaf(RowLeaf* leaf, int32 position, const RowEntry& entry)
{
	if (leaf->count == kRowLeafCapacity && position == leaf->count) {
		// Rows mostly come in order: one after the last of a full block starts a block of
		// its own, so that the blocks behind stay full.
		RowLeaf* next = NewLeaf();
		next->entries[0] = entry;
		next->count = 1;
		entry.row->fLeaf = next;
		fCount++;
		// _InsertChild counts the ancestors anew from their blocks, the new row among them, so
		// _Propagate must not add it again.
		_InsertChild(leaf, next);
		return;
	}
	if (leaf->count == kRowLeafCapacity) {
		RowLeaf* right = _SplitLeaf(leaf);
		if (position > leaf->count) {
			position -= leaf->count;
			leaf = right;
		}
	}
	memmove(&leaf->entries[position + 1], &leaf->entries[position],
			(leaf->count - position) * sizeof(RowEntry));
	leaf->entries[position] = entry;
	leaf->count++;
	entry.row->fLeaf = leaf;
	fCount++;
	_Propagate(leaf, 1);
}

RowLeaf*
RowIndex::_SplitLeaf(RowLeaf* leaf)
{
	RowLeaf* right = NewLeaf();
	// An odd count leaves the greater half on the right: 5 gives 2 and 3. Both counts must be set
	// before _InsertChild, which reads the two totals.
	int32 half = leaf->count / 2;
	right->count = leaf->count - half;
	memcpy(right->entries, &leaf->entries[half], right->count * sizeof(RowEntry));
	leaf->count = half;
	for (int32 i = 0; i < right->count; i++)
		right->entries[i].row->fLeaf = right;
	_InsertChild(leaf, right);
	return right;
}

RowBranch*
RowIndex::_SplitBranch(RowBranch* branch)
{
	RowBranch* right = NewBranch();
	int32 half = branch->count / 2;
	// SetChild also turns the moved children's parent to right; without that, a climb from their
	// rows would reach the wrong branch. Both counts are set before _InsertChild, which totals the
	// two halves.
	for (int32 i = half; i < branch->count; i++)
		SetChild(right, i - half, branch->children[i]);
	right->count = branch->count - half;
	branch->count = half;
	_InsertChild(branch, right);
	return right;
}

// Puts child just after sibling, which has just given it some of its rows.
void
RowIndex::_InsertChild(RowNode* sibling, RowNode* child)
{
	RowBranch* parent = sibling->parent;
	if (parent == NULL) {
		RowBranch* root = NewBranch();
		SetChild(root, 0, sibling);
		SetChild(root, 1, child);
		root->count = 2;
		fRoot = root;
		return;
	}
	int32 slot = SlotOf(parent, sibling);
	parent->totals[slot] = Total(sibling);
	if (parent->count == kRowBranchCapacity) {
		// The split may have moved sibling to the new right half, so its parent and slot are
		// looked up again.
		_SplitBranch(parent);
		parent = sibling->parent;
		slot = SlotOf(parent, sibling);
	}
	slot++;
	int32 moving = parent->count - slot;
	memmove(&parent->children[slot + 1], &parent->children[slot], moving * sizeof(RowNode*));
	memmove(&parent->totals[slot + 1], &parent->totals[slot], moving * sizeof(int32));
	memmove(&parent->firsts[slot + 1], &parent->firsts[slot], moving * sizeof(RowEntry));
	SetChild(parent, slot, child);
	parent->count++;
	// A split above may have counted the sibling after it gave its rows away.
	for (RowNode* node = parent; node->parent != NULL; node = node->parent)
		node->parent->totals[SlotOf(node->parent, node)] = Total(node);
}

// The node's row count changed by delta: the ancestors' counts and first entries follow.
void
RowIndex::_Propagate(RowNode* node, int32 delta)
{
	while (node->parent != NULL) {
		RowBranch* parent = node->parent;
		int32 slot = SlotOf(parent, node);
		parent->totals[slot] += delta;
		// An insert or removal at the front changes a node's first entry, and the search in Insert
		// relies on firsts. It is copied before the step up, so a change at slot 0 climbs level by
		// level.
		parent->firsts[slot] = First(node);
		node = parent;
	}
}

void
RowIndex::Remove(BRow* row)
{
	if (!Contains(row))
		return;
	RowLeaf* leaf = row->fLeaf;
	int32 position = 0;
	while (leaf->entries[position].row != row)
		position++;
	memmove(&leaf->entries[position], &leaf->entries[position + 1],
			(leaf->count - position - 1) * sizeof(RowEntry));
	leaf->count--;
	row->fLeaf = NULL;
	fCount--;
	// Blocks shrink until they are empty and then go; they are not merged with their neighbours.
	if (leaf->count == 0)
		_RemoveNode(leaf);
	else
		_Propagate(leaf, -1);
	// A root with one child gives way to it, so the tree never grows taller than it needs.
	while (fRoot != NULL && !fRoot->leaf && fRoot->count == 1) {
		RowBranch* root = static_cast<RowBranch*>(fRoot);
		fRoot = root->children[0];
		// The climbs in _Top, _Propagate and IndexOf end at a NULL parent, so the new root must
		// have one.
		fRoot->parent = NULL;
		delete root;
	}
}

// Removes a node that has just lost its last row.
void
RowIndex::_RemoveNode(RowNode* node)
{
	RowBranch* parent = node->parent;
	if (node->leaf)
		delete static_cast<RowLeaf*>(node);
	else
		delete static_cast<RowBranch*>(node);
	if (parent == NULL) {
		fRoot = NULL;
		return;
	}
	int32 slot = 0;
	while (parent->children[slot] != node)
		slot++;
	int32 moving = parent->count - slot - 1;
	memmove(&parent->children[slot], &parent->children[slot + 1], moving * sizeof(RowNode*));
	memmove(&parent->totals[slot], &parent->totals[slot + 1], moving * sizeof(int32));
	memmove(&parent->firsts[slot], &parent->firsts[slot + 1], moving * sizeof(RowEntry));
	parent->count--;
	// A branch left without children goes as well, up to the root if need be; otherwise the
	// ancestors lose the one row that emptied the leaf.
	if (parent->count == 0)
		_RemoveNode(parent);
	else
		_Propagate(parent, -1);
}

void
RowIndex::Collect(std::vector<BRow*>& rows) const
{
	rows.clear();
	rows.reserve(fCount);
	if (fRoot == NULL)
		return;
	std::vector<std::pair<const RowNode*, int32>> stack{{fRoot, 0}};
	while (!stack.empty()) {
		auto& [node, next] = stack.back();
		if (node->leaf) {
			const RowLeaf* leaf = static_cast<const RowLeaf*>(node);
			for (int32 i = 0; i < leaf->count; i++)
				rows.push_back(leaf->entries[i].row);
			stack.pop_back();
		} else if (next < node->count) {
			// push_back may move the stack's elements, so next is advanced and the child read
			// first; node and next must not be used after it.
			const RowNode* child = static_cast<const RowBranch*>(node)->children[next++];
			stack.push_back({child, 0});
		} else
			stack.pop_back();
	}
}

void
RowIndex::Assign(const std::vector<BRow*>& rows, const RowOrder* order)
{
	std::vector<RowEntry> entries;
	entries.reserve(rows.size());
	for (BRow* row : rows)
		entries.push_back({order != NULL ? order->Prefix(row) : 0, row});
	Assign(entries);
}

void
RowIndex::Assign(const std::vector<RowEntry>& entries)
{
	// The old rows forget their leaf before the new ones get theirs, so a row in both sets ends up
	// with its new leaf and a dropped one with NULL, which ReplaceRows tests.
	MakeEmpty();
	if (entries.empty())
		return;
	std::vector<RowNode*> level;
	// Entries are packed in the order given, without sorting, so they must already come in the
	// list's order.
	for (size_t start = 0; start < entries.size(); start += kRowLeafCapacity) {
		RowLeaf* leaf = NewLeaf();
		size_t end = std::min(entries.size(), start + kRowLeafCapacity);
		for (size_t i = start; i < end; i++) {
			leaf->entries[leaf->count++] = entries[i];
			entries[i].row->fLeaf = leaf;
		}
		level.push_back(leaf);
	}
	// Branches are built over the level below until one node is left, the root. Children are
	// complete by then, as SetChild needs, and only the last node of a level may be less than
	// full.
	while (level.size() > 1) {
		std::vector<RowNode*> above;
		for (size_t start = 0; start < level.size(); start += kRowBranchCapacity) {
			RowBranch* branch = NewBranch();
			size_t end = std::min(level.size(), start + kRowBranchCapacity);
			for (size_t i = start; i < end; i++)
				SetChild(branch, branch->count++, level[i]);
			above.push_back(branch);
		}
		level.swap(above);
	}
	fRoot = level[0];
	fCount = (int32)entries.size();
}

void
RowIndex::MakeEmpty()
{
	_Destroy(fRoot, true);
	fRoot = NULL;
	fCount = 0;
}

} // namespace BPrivate
