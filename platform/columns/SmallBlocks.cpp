#include "columns/SmallBlocks.h"

#include <stdlib.h>

#include <algorithm>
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
// A thread takes slots for its own this many bytes at a time, and keeps at most as many
// freed bytes of one size as kKeptBytes; beyond, half of them go back.
const size_t kRunBytes = 4096;
const size_t kKeptBytes = 16384;

struct FreeSlot
{
	FreeSlot* next;
};

struct SlotClass
{
	FreeSlot* free;
	size_t freeCount;
	char* unused; // the rest of the newest block, or of the thread's run
	size_t unusedSize;
};

// The slots every thread takes its runs from, under sLock.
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

// A thread's own slots: taking and freeing them costs no locked instruction, which waits
// for every store before it, and rows are made a field after another. Plain data, so that
// it still serves while the thread's other objects end.
struct OwnSlots
{
	SlotClass classes[kClasses];
	bool given; // the slots went back to the shared lists as the thread ended
};

thread_local OwnSlots sOwn;

// Gives the thread's slots back to the shared lists as it ends.
struct OwnSlotsReturn
{
	~OwnSlotsReturn();
	bool armed = false;
};

thread_local OwnSlotsReturn sReturn;

size_t
SlotSize(size_t size)
{
	return (size + kGrain - 1) / kGrain * kGrain;
}

// The first `count` slots of the list, cut off it; the rest stays in `list`.
FreeSlot*
CutSlots(FreeSlot*& list, size_t count)
{
	FreeSlot* first = list;
	FreeSlot* last = first;
	for (size_t i = 1; i < count && last->next != NULL; i++)
		last = last->next;
	list = last->next;
	last->next = NULL;
	return first;
}

// Puts a list of slots in front of the shared list of its size; called under sLock.
void
GiveShared(SlotClass& shared, FreeSlot* first, size_t count)
{
	if (first == NULL)
		return;
	FreeSlot* last = first;
	while (last->next != NULL)
		last = last->next;
	last->next = shared.free;
	shared.free = first;
	shared.freeCount += count;
}

// Takes a freed slot of the class, else one of its unused room; NULL when it has neither.
// Called under sLock, or on the thread's own class.
void*
TakeSlot(SlotClass& sizeClass, size_t slot)
{
	if (sizeClass.free != NULL) {
		FreeSlot* block = sizeClass.free;
		sizeClass.free = block->next;
		sizeClass.freeCount--;
		return block;
	}
	if (sizeClass.unusedSize < slot)
		return NULL;
	void* block = sizeClass.unused;
	sizeClass.unused += slot;
	sizeClass.unusedSize -= slot;
	return block;
}

// A new block for the shared class when the newest has no slot left; called under sLock.
bool
HasRoom(SlotClass& shared, size_t slot)
{
	if (shared.unusedSize >= slot)
		return true;
	char* block = (char*)malloc(kBlockSize);
	if (block == NULL)
		return false;
	shared.unused = block;
	shared.unusedSize = kBlockSize / slot * slot;
	return true;
}

// Fills the thread's empty class with a run of freed slots, or of the newest block.
bool
TakeRun(SlotClass& own, SlotClass& shared, size_t slot)
{
	sReturn.armed = true;
	Locker locker;
	size_t count = kRunBytes / slot;
	if (shared.free != NULL) {
		count = std::min(count, shared.freeCount);
		own.free = CutSlots(shared.free, count);
		own.freeCount = count;
		shared.freeCount -= count;
		return true;
	}
	if (!HasRoom(shared, slot))
		return false;
	size_t run = std::min(count * slot, shared.unusedSize);
	own.unused = shared.unused;
	own.unusedSize = run;
	shared.unused += run;
	shared.unusedSize -= run;
	return true;
}

OwnSlotsReturn::~OwnSlotsReturn()
{
	if (!armed)
		return;
	Locker locker;
	for (size_t i = 0; i < kClasses; i++) {
		SlotClass& own = sOwn.classes[i];
		size_t slot = (i + 1) * kGrain;
		GiveShared(sClasses[i], own.free, own.freeCount);
		for (; own.unusedSize >= slot; own.unused += slot, own.unusedSize -= slot) {
			FreeSlot* rest = (FreeSlot*)own.unused;
			rest->next = NULL;
			GiveShared(sClasses[i], rest, 1);
		}
	}
	sOwn.given = true;
}

} // namespace

void*
AllocateSmall(size_t size)
{
	if (size == 0 || size > kLargestSlot)
		return malloc(size);
	size_t slot = SlotSize(size);
	size_t index = slot / kGrain - 1;
	if (sOwn.given) {
		Locker locker;
		SlotClass& shared = sClasses[index];
		return shared.free != NULL || HasRoom(shared, slot) ? TakeSlot(shared, slot) : NULL;
	}
	SlotClass& own = sOwn.classes[index];
	if (void* block = TakeSlot(own, slot))
		return block;
	if (!TakeRun(own, sClasses[index], slot))
		return NULL;
	return TakeSlot(own, slot);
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
	size_t slot = SlotSize(size);
	size_t index = slot / kGrain - 1;
	FreeSlot* freed = (FreeSlot*)block;
	freed->next = NULL;
	if (sOwn.given) {
		Locker locker;
		GiveShared(sClasses[index], freed, 1);
		return;
	}
	SlotClass& own = sOwn.classes[index];
	if (own.free == NULL)
		sReturn.armed = true;
	freed->next = own.free;
	own.free = freed;
	own.freeCount++;
	// A thread that frees what others made gives them back.
	if (own.freeCount * slot > kKeptBytes) {
		size_t count = own.freeCount / 2;
		FreeSlot* given = CutSlots(own.free, count);
		own.freeCount -= count;
		Locker locker;
		GiveShared(sClasses[index], given, count);
	}
}

#endif // BE_SMALL_BLOCKS_TO_MALLOC

} // namespace BPrivate
