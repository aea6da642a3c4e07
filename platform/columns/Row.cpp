// BField and BRow: a row holds its fields by logical index, in an array just as long as it
// needs, because a list of a million rows keeps a million of them.
#include <ColumnListView.h>

#include <string.h>

#include <new>

#include "columns/SmallBlocks.h"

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
		delete fFields[i];
	BPrivate::FreeSmall(fFields, fFieldCount * sizeof(BField*));
}

BField*
BRow::GetField(int32 logicalFieldIndex)
{
	if (logicalFieldIndex < 0 || logicalFieldIndex >= fFieldCount)
		return NULL;
	return fFields[logicalFieldIndex];
}

const BField*
BRow::GetField(int32 logicalFieldIndex) const
{
	if (logicalFieldIndex < 0 || logicalFieldIndex >= fFieldCount)
		return NULL;
	return fFields[logicalFieldIndex];
}

void
BRow::SetField(BField* field, int32 logicalFieldIndex)
{
	// The row takes the field even where it cannot keep it.
	if (logicalFieldIndex < 0 || logicalFieldIndex >= 0xffff) {
		delete field;
		return;
	}
	if (logicalFieldIndex >= fFieldCount) {
		int32 count = logicalFieldIndex + 1;
		BField** fields = (BField**)BPrivate::AllocateSmall(count * sizeof(BField*));
		if (fields == NULL) {
			delete field;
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
	if (fFields[logicalFieldIndex] != field)
		delete fFields[logicalFieldIndex];
	fFields[logicalFieldIndex] = field;
}
