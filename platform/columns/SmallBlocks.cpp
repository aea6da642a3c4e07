#include "columns/SmallBlocks.h"

#include <stdlib.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define BE_SMALL_BLOCKS_TO_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BE_SMALL_BLOCKS_TO_MALLOC 1
#endif
#endif

namespace BPrivate {

#ifdef BE_SMALL_BLOCKS_TO_MALLOC

// Under AddressSanitizer every block is malloc's own, so that its checks see each one.
void*
AllocateSmall(size_t size)
{
	return malloc(size);
}

void
FreeSmall(void* block, size_t size)
{
	free(block);
}

#else

namespace {

const size_t kGrain = 8;
// Field texts too: most messages are shorter.
const size_t kLargestSlot = 256;
const size_t kClasses = kLargestSlot / kGrain;
// Blocks are never given back: the slots of a closed list serve the next one.
const size_t kBlockSize = 64 * 1024;

struct FreeSlot
{
	FreeSlot* next;
};

struct SlotClass
{
	FreeSlot* free = NULL;
	char* unused = NULL; // the rest of the newest block
	size_t unusedSize = 0;
};

SlotClass sClasses[kClasses];
std::atomic_flag sLock = ATOMIC_FLAG_INIT;

class Locker
{
public:
	Locker()
	{
		while (sLock.test_and_set(std::memory_order_acquire))
			;
	}
	~Locker() { sLock.clear(std::memory_order_release); }
};

} // namespace

void*
AllocateSmall(size_t size)
{
	if (size == 0 || size > kLargestSlot)
		return malloc(size);
	size_t slot = (size + kGrain - 1) / kGrain * kGrain;
	Locker locker;
	SlotClass& sizeClass = sClasses[slot / kGrain - 1];
	if (sizeClass.free != NULL) {
		FreeSlot* block = sizeClass.free;
		sizeClass.free = block->next;
		return block;
	}
	if (sizeClass.unusedSize < slot) {
		char* block = (char*)malloc(kBlockSize);
		if (block == NULL)
			return NULL;
		sizeClass.unused = block;
		sizeClass.unusedSize = kBlockSize / slot * slot;
	}
	void* block = sizeClass.unused;
	sizeClass.unused += slot;
	sizeClass.unusedSize -= slot;
	return block;
}

void
FreeSmall(void* block, size_t size)
{
	if (block == NULL)
		return;
	if (size == 0 || size > kLargestSlot) {
		free(block);
		return;
	}
	size_t slot = (size + kGrain - 1) / kGrain * kGrain;
	Locker locker;
	FreeSlot* freed = (FreeSlot*)block;
	freed->next = sClasses[slot / kGrain - 1].free;
	sClasses[slot / kGrain - 1].free = freed;
}

#endif // BE_SMALL_BLOCKS_TO_MALLOC

} // namespace BPrivate
