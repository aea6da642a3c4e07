// BBitmap: pixel memory in one colour space.
#include <Bitmap.h>

#include "interface/PixelFormat.h"

#include <stdlib.h>
#include <string.h>

using BPrivate::BytesPerPixel;

// Allocates zeroed pixel rows for a rectangle and copies pixels into them, converting between
// colour spaces where needed. All constructors go through _Init(), which leaves the size fields at
// zero and fBits NULL unless it succeeds, so the other methods test fInitStatus before they divide
// by the width or row length. SetBits() and the bitmap form of ImportBits() both end in the raw
// ImportBits(), which does the pixel work.
BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews, bool needsContiguous)
{
	_Init(bounds,
		  (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
			  (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0),
		  colorSpace, -1);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
	_Init(bounds, flags, colorSpace, bytesPerRow);
}

// Copies the source's row length as well, so the pixels can be taken over in one block. A NULL
// source yields an invalid rectangle, which _Init() rejects, and the copy is skipped.
BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	_Init(source != NULL ? source->Bounds() : BRect(),
		  (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
			  (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0),
		  source != NULL ? source->ColorSpace() : B_NO_COLOR_SPACE,
		  source != NULL ? source->BytesPerRow() : -1);
	if (fInitStatus == B_OK)
		memcpy(fBits, source->Bits(), fBitsLength);
}

BBitmap::~BBitmap()
{
	free(fBits);
}

void
BBitmap::_Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
	fBounds = bounds;
	fColorSpace = colorSpace;
	fFlags = flags;
	fBits = NULL;
	fBitsLength = 0;
	fBytesPerRow = 0;
	fWidth = 0;
	fHeight = 0;
	fInitStatus = B_BAD_VALUE;

	int32 bytesPerPixel = BytesPerPixel(colorSpace);
	if (!bounds.IsValid() || bytesPerPixel == 0)
		return;
	// Bounds are inclusive, so a rectangle from 0 to 31 is 32 pixels wide.
	int64 width = (int64)bounds.IntegerWidth() + 1;
	int64 height = (int64)bounds.IntegerHeight() + 1;
	// Rows are padded to a multiple of 4 bytes: 5 pixels of one byte each take 8. A row length
	// given by the caller is used as it is, provided it holds a full row.
	int64 minimumRow = (width * bytesPerPixel + 3) & ~(int64)3;
	int64 row = bytesPerRow < 0 ? minimumRow : bytesPerRow;
	if (row < width * bytesPerPixel || row * height > INT32_MAX)
		return;

	fBits = (uint8*)calloc(1, row * height);
	if (fBits == NULL) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0) {
		uint8 white[4] = {255, 255, 255, 255};
		for (int64 y = 0; y < height; y++) {
			for (int64 x = 0; x < width; x++)
				BPrivate::WritePixel(fBits + y * row + x * bytesPerPixel, colorSpace, white);
		}
	}
	fWidth = (int32)width;
	fHeight = (int32)height;
	fBytesPerRow = (int32)row;
	fBitsLength = (int32)(row * height);
	fInitStatus = B_OK;
}

void
BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
	// Assumes source rows padded to 4 bytes; the status of the import is dropped.
	int32 sourceRow = (fWidth * BytesPerPixel(colorSpace) + 3) & ~3;
	ImportBits(data, length, sourceRow, offset, colorSpace);
}

// The source is rows of the bitmap's width, bpr bytes apart; it fills the bitmap's pixels
// in order from the one at byte `offset`, leaving the destination's row padding alone.
status_t
BBitmap::ImportBits(const void* data, int32 length, int32 bpr, int32 offset, color_space colorSpace)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	int32 sourcePixel = BytesPerPixel(colorSpace);
	int32 targetPixel = BytesPerPixel(fColorSpace);
	if (data == NULL || length < 0 || offset < 0 || sourcePixel == 0 ||
		bpr < fWidth * sourcePixel || offset >= fBitsLength)
		return B_BAD_VALUE;

	const uint8* source = (const uint8*)data;
	// Turns the byte offset into a pixel number that does not count padding. With 5 one-byte
	// pixels in rows of 8, offset 10 is row 1, column 2, so pixel 5 + 2 = 7.
	int64 first = (int64)(offset / fBytesPerRow) * fWidth + (offset % fBytesPerRow) / targetPixel;
	int64 total = (int64)fWidth * fHeight;
	for (int64 index = 0; first + index < total; index++) {
		int64 sourceByte = (index / fWidth) * bpr + (index % fWidth) * sourcePixel;
		// Short data is no error: copying stops at the first pixel that is not wholly there, and
		// the rest of the bitmap keeps its contents.
		if (sourceByte + sourcePixel > length)
			break;
		int64 target = first + index;
		uint8* pixel = fBits + (target / fWidth) * fBytesPerRow + (target % fWidth) * targetPixel;
		if (colorSpace == fColorSpace) {
			memcpy(pixel, source + sourceByte, targetPixel);
		} else {
			uint8 bgra[4];
			BPrivate::ReadPixel(source + sourceByte, colorSpace, bgra);
			BPrivate::WritePixel(pixel, fColorSpace, bgra);
		}
	}
	return B_OK;
}

status_t
BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (bitmap == NULL || bitmap->InitCheck() != B_OK)
		return B_BAD_VALUE;
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (bitmap->fWidth != fWidth || bitmap->fHeight != fHeight)
		return B_BAD_VALUE;
	return ImportBits(bitmap->Bits(), bitmap->BitsLength(), bitmap->BytesPerRow(), 0,
					  bitmap->ColorSpace());
}
