// The B+tree of row blocks (see RowIndex.h).
#include "columns/RowIndex.h"

#include <ColumnListView.h>
#include <ColumnTypes.h>

#include <string.h>

#include <algorithm>
#include <typeinfo>

namespace BPrivate {

namespace {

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

const RowEntry&
First(const RowNode* node)
{
	if (node->leaf)
		return static_cast<const RowLeaf*>(node)->entries[0];
	return static_cast<const RowBranch*>(node)->firsts[0];
}

int32
SlotOf(const RowBranch* parent, const RowNode* child)
{
	int32 slot = 0;
	while (parent->children[slot] != child)
		slot++;
	return slot;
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

void
SetChild(RowBranch* branch, int32 slot, RowNode* child)
{
	branch->children[slot] = child;
	branch->totals[slot] = Total(child);
	branch->firsts[slot] = First(child);
	child->parent = branch;
}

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

// #pragma mark - RowOrder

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
		if (const BDateField* date = dynamic_cast<const BDateField*>(field)) {
			prefix = uint64(int64(date->UnixTime())) ^ (uint64(1) << 63);
			if (exact != NULL)
				*exact = true;
		}
	} else if (typeid(*key.column) == typeid(BStringColumn)) {
		if (const BStringField* string = dynamic_cast<const BStringField*>(field)) {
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

// #pragma mark - RowIndex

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
	for (const RowNode* node = leaf; node->parent != NULL; node = node->parent) {
		const RowBranch* parent = node->parent;
		for (int32 slot = 0; parent->children[slot] != node; slot++)
			index += parent->totals[slot];
	}
	return index;
}

void
RowIndex::Insert(BRow* row, const RowOrder& order)
{
	RowEntry entry{order.Prefix(row), row};
	auto less = [&](const RowEntry& a, const RowEntry& b) {
		return a.prefix != b.prefix ? a.prefix < b.prefix : order.Compare(a.row, b.row) < 0;
	};
	if (fRoot == NULL)
		fRoot = NewLeaf();
	RowNode* node = fRoot;
	while (!node->leaf) {
		RowBranch* branch = static_cast<RowBranch*>(node);
		// The last child whose first entry is not after the new one.
		int32 low = 1, high = branch->count;
		while (low < high) {
			int32 middle = (low + high) / 2;
			if (less(entry, branch->firsts[middle]))
				high = middle;
			else
				low = middle + 1;
		}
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
}

void
RowIndex::InsertAt(BRow* row, int32 index)
{
	index = std::min(std::max(index, int32(0)), fCount);
	RowEntry entry{0, row};
	if (fRoot == NULL)
		fRoot = NewLeaf();
	RowNode* node = fRoot;
	while (!node->leaf) {
		RowBranch* branch = static_cast<RowBranch*>(node);
		int32 slot = 0;
		// The end of a child goes into that child, not the start of the next.
		while (slot < branch->count - 1 && index > branch->totals[slot])
			index -= branch->totals[slot++];
		node = branch->children[slot];
	}
	_InsertInLeaf(static_cast<RowLeaf*>(node), index, entry);
}

void
RowIndex::_InsertInLeaf(RowLeaf* leaf, int32 position, const RowEntry& entry)
{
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
	if (leaf->count == 0)
		_RemoveNode(leaf);
	else
		_Propagate(leaf, -1);
	// A root with one child gives way to it, so the tree never grows taller than it needs.
	while (fRoot != NULL && !fRoot->leaf && fRoot->count == 1) {
		RowBranch* root = static_cast<RowBranch*>(fRoot);
		fRoot = root->children[0];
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
	MakeEmpty();
	if (entries.empty())
		return;
	std::vector<RowNode*> level;
	for (size_t start = 0; start < entries.size(); start += kRowLeafCapacity) {
		RowLeaf* leaf = NewLeaf();
		size_t end = std::min(entries.size(), start + kRowLeafCapacity);
		for (size_t i = start; i < end; i++) {
			leaf->entries[leaf->count++] = entries[i];
			entries[i].row->fLeaf = leaf;
		}
		level.push_back(leaf);
	}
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
