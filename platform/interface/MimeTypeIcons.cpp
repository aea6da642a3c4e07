// BMimeType's icons as bitmaps. They live with the interface kit so that libbe itself needs
// nothing of BBitmap.
#include <Bitmap.h>
#include <MimeType.h>

// An icon's bitmap: colour-mapped, square, of the size.
static bool
IsIconBitmap(const BBitmap* icon, icon_size which)
{
	return icon->InitCheck() == B_OK && icon->ColorSpace() == B_CMAP8 &&
		   (which == B_MINI_ICON || which == B_LARGE_ICON) &&
		   icon->BitsLength() == (int32)which * which;
}

status_t
BMimeType::GetIcon(BBitmap* icon, icon_size which) const
{
	if (icon == NULL || !IsIconBitmap(icon, which))
		return B_BAD_VALUE;
	return GetIconBits((uint8*)icon->Bits(), which);
}

status_t
BMimeType::SetIcon(const BBitmap* icon, icon_size which)
{
	if (icon == NULL)
		return SetIconBits(NULL, which);
	if (!IsIconBitmap(icon, which))
		return B_BAD_VALUE;
	return SetIconBits((const uint8*)icon->Bits(), which);
}
