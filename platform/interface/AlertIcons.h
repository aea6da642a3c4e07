// The alerts' 32x32 icons (stop, info, warning, idea), drawn by code into RGBA bitmaps.
#ifndef _BE_ALERT_ICONS_H
#define _BE_ALERT_ICONS_H

#include <Alert.h>

class BBitmap;

namespace BPrivate {

// A new bitmap the caller deletes; NULL for B_EMPTY_ALERT.
BBitmap* MakeAlertIcon(alert_type type);

} // namespace BPrivate

#endif // _BE_ALERT_ICONS_H
