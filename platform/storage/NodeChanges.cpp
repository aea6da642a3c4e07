/*
 * Keeps a process-wide count of node changes, compared by holders of cached values to notice
 * staleness.
 */
#include "storage/NodeChanges.h"

#include <atomic>

namespace BPrivate {

static std::atomic<uint64> sNodeChanges{0};

void
CountNodeChange()
{
	sNodeChanges.fetch_add(1, std::memory_order_relaxed);
}

uint64
NodeChanges()
{
	return sNodeChanges.load(std::memory_order_relaxed);
}

} // namespace BPrivate
