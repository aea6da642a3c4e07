// BField and BRow: a row holds its fields by logical index, in an array just as long as it
// needs, because a list of a million rows keeps a million of them.
#include <ColumnListView.h>

#include <string.h>

#include <new>

#include "columns/SmallBlocks.h"

namespace {

// The mark of a field that a row shares in its entry: a field is at least pointer-aligned.
const uintptr_t kSharedField = 1;

BField*
Shared(BField* field)
{
	return reinterpret_cast<BField*>(reinterpret_cast<uintptr_t>(field) | kSharedField);
}

BField*
Field(BField* entry)
{
	return reinterpret_cast<BField*>(reinterpret_cast<uintptr_t>(entry) & ~kSharedField);
}

void
DeleteOwned(BField* entry)
{
	if ((reinterpret_cast<uintptr_t>(entry) & kSharedField) == 0)
		delete entry;
}

} // namespace

BField::BField() {}

BField::~BField() {}

void*
BField::operator new(size_t size)
{
	void* field = BPrivate::AllocateSmall(size);
	if (field == NULL)
		throw std::bad_alloc();
	return field;
}

void
BField::operator delete(void* field, size_t size)
{
	BPrivate::FreeSmall(field, size);
}

void*
BRow::operator new(size_t size)
{
	void* row = BPrivate::AllocateSmall(size);
	if (row == NULL)
		throw std::bad_alloc();
	return row;
}

void
BRow::operator delete(void* row, size_t size)
{
	BPrivate::FreeSmall(row, size);
}

BRow::BRow(float height)
	: fFields(NULL), fLeaf(NULL), fHeight(height), fSequence(0), fFieldCount(0), fSelected(false)
{
}

BRow::~BRow()
{
	for (int32 i = 0; i < fFieldCount; i++)
		DeleteOwned(fFields[i]);
	BPrivate::FreeSmall(fFields, fFieldCount * sizeof(BField*));
}

BField*
BRow::GetField(int32 logicalFieldIndex)
{
	if (logicalFieldIndex < 0 || logicalFieldIndex >= fFieldCount)
		return NULL;
	return Field(fFields[logicalFieldIndex]);
}

const BField*
BRow::GetField(int32 logicalFieldIndex) const
{
	if (logicalFieldIndex < 0 || logicalFieldIndex >= fFieldCount)
		return NULL;
	return Field(fFields[logicalFieldIndex]);
}

void
BRow::SetField(BField* field, int32 logicalFieldIndex)
{
	_PutField(field, logicalFieldIndex, false);
}

void
BRow::SetSharedField(BField* field, int32 logicalFieldIndex)
{
	_PutField(field, logicalFieldIndex, true);
}

void
BRow::_PutField(BField* field, int32 logicalFieldIndex, bool shared)
{
	BField* entry = shared && field != NULL ? Shared(field) : field;
	// The row takes a field of its own even where it cannot keep it.
	if (logicalFieldIndex < 0 || logicalFieldIndex >= 0xffff) {
		DeleteOwned(entry);
		return;
	}
	if (logicalFieldIndex >= fFieldCount) {
		int32 count = logicalFieldIndex + 1;
		BField** fields = (BField**)BPrivate::AllocateSmall(count * sizeof(BField*));
		if (fields == NULL) {
			DeleteOwned(entry);
			return;
		}
		if (fFieldCount > 0)
			memcpy(fields, fFields, fFieldCount * sizeof(BField*));
		for (int32 i = fFieldCount; i < count; i++)
			fields[i] = NULL;
		BPrivate::FreeSmall(fFields, fFieldCount * sizeof(BField*));
		fFields = fields;
		fFieldCount = (uint16)count;
	}
	if (Field(fFields[logicalFieldIndex]) != field)
		DeleteOwned(fFields[logicalFieldIndex]);
	fFields[logicalFieldIndex] = entry;
}
