// Memory for the many small objects of a long list (its rows, their field arrays, their
// fields and the fields' texts): slots of a few sizes cut from large blocks, so that each
// costs its own size and no allocator header. Larger sizes, and every size under a
// sanitizer (which must see each block), go to malloc.
#ifndef _SMALL_BLOCKS_H
#define _SMALL_BLOCKS_H

#include <stddef.h>

namespace BPrivate {

// NULL when no memory is left.
void* AllocateSmall(size_t size);
// Takes back what AllocateSmall gave for the same size.
void FreeSmall(void* block, size_t size);

} // namespace BPrivate

#endif // _SMALL_BLOCKS_H
