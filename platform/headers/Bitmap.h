// An image in memory in one colour space; rows padded to a multiple of 4 bytes.
#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>

// Describes a pixel buffer together with its geometry, flags and setup status, which the accessors
// read straight from the fields. Some flags contain others: B_BITMAP_IS_CONTIGUOUS is 0x10 | 0x08
// | 0x04 = 0x1C, so a test for it must compare the whole mask, since a nonzero AND may come from
// B_BITMAP_IS_AREA alone.
enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

class BBitmap
{
public:
	BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
			bool needsContiguous = false);
	BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow = -1);
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	virtual ~BBitmap();

	// A constructor returns no value, so its outcome is kept here; check it before using the
	// pixels.
	status_t InitCheck() const { return fInitStatus; }
	bool IsValid() const { return fInitStatus == B_OK; }

	BRect Bounds() const { return fBounds; }
	color_space ColorSpace() const { return fColorSpace; }
	// Writable even through a const bitmap. Step between rows by BytesPerRow(), as padding makes
	// three one-byte pixels take 4 bytes.
	void* Bits() const { return fBits; }
	int32 BitsLength() const { return fBitsLength; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	uint32 Flags() const { return fFlags; }

	// Copies length bytes given in colorSpace into the bitmap from byte offset, row by row.
	void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);
	status_t ImportBits(const void* data, int32 length, int32 bpr, int32 offset,
						color_space colorSpace);
	status_t ImportBits(const BBitmap* bitmap);

	// Holds nothing and excludes no other thread; callers sharing the pixels must synchronise
	// themselves.
	bool Lock() { return true; }
	void Unlock() {}
	bool IsLocked() const { return true; }

private:
	// A memberwise copy would leave two objects with the same fBits pointer.
	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	void _Init(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow);

	BRect fBounds;
	color_space fColorSpace;
	uint32 fFlags;
	uint8* fBits;
	int32 fBitsLength;
	int32 fBytesPerRow;
	int32 fWidth;
	int32 fHeight;
	status_t fInitStatus;
};

#endif // _BITMAP_H
