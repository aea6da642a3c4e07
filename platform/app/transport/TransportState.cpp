#include "app/transport/TransportState.h"

namespace BPrivate {

// The bytes of unfinished frames beyond the streaming buffers that one process holds at most.
static const size_t kMaxHeldFrameBytes = 256 * 1024 * 1024;

TransportState&
TransportState::Get()
{
	static TransportState* state = new TransportState;
	return *state;
}

void
FrameRoom::Take(size_t bytes)
{
	std::unique_lock<std::mutex> locker(fLock);
	fFreed.wait(locker, [&] { return fHeld == 0 || fHeld + bytes <= kMaxHeldFrameBytes; });
	fHeld += bytes;
}

void
FrameRoom::Give(size_t bytes)
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		fHeld -= bytes;
	}
	fFreed.notify_all();
}

} // namespace BPrivate
