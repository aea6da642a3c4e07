// Where the layer allocates for a size its caller gave: an allocation that cannot be had is
// B_NO_MEMORY, as the platform's calls say it, never an exception out of the API.
#ifndef _NO_MEMORY_H
#define _NO_MEMORY_H

#include <SupportDefs.h>

#include <new>
#include <stdexcept>

namespace BPrivate {

// What `call` returns, or B_NO_MEMORY when what it allocates cannot be had (more than the
// memory left, or more than a container can hold at all).
template <typename Call>
status_t
UnlessOutOfMemory(Call&& call)
{
	try {
		return call();
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	} catch (const std::length_error&) {
		return B_NO_MEMORY;
	}
}

} // namespace BPrivate

#endif // _NO_MEMORY_H
