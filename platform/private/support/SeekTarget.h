// Where a stream's seek lands, for every stream of the layer.
#ifndef _SEEK_TARGET_H
#define _SEEK_TARGET_H

#include <SupportDefs.h>

namespace BPrivate {

// The place a seek by `position` in `seekMode` (SEEK_SET, SEEK_CUR from `current`, SEEK_END
// of a stream of `length` bytes) goes to; B_BAD_VALUE for a bad mode or a place before the
// start.
off_t SeekTarget(off_t current, off_t position, uint32 seekMode, off_t length);

} // namespace BPrivate

#endif // _SEEK_TARGET_H
