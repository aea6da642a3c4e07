// BField and BRow: a row holds its fields by logical index, in an array just as long as it
// needs, because a list of a million rows keeps a million of them.
#include <ColumnListView.h>

#include <stdlib.h>

BField::BField() {}

BField::~BField() {}

BRow::BRow(float height)
	: fFields(NULL), fLeaf(NULL), fHeight(height), fSequence(0), fFieldCount(0), fSelected(false)
{
}

BRow::~BRow()
{
	for (int32 i = 0; i < fFieldCount; i++)
		delete fFields[i];
	free(fFields);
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
		BField** fields = (BField**)realloc(fFields, count * sizeof(BField*));
		if (fields == NULL) {
			delete field;
			return;
		}
		for (int32 i = fFieldCount; i < count; i++)
			fields[i] = NULL;
		fFields = fields;
		fFieldCount = (uint16)count;
	}
	if (fFields[logicalFieldIndex] != field)
		delete fFields[logicalFieldIndex];
	fFields[logicalFieldIndex] = field;
}
