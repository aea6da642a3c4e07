// The layer's own threads (connections, the runners' timer, the display): each runs one body
// to its end and nobody waits for it.
#ifndef _LAYER_THREAD_H
#define _LAYER_THREAD_H

#include <SupportDefs.h>

#include <functional>

namespace BPrivate {

// Starts a thread named `name` (as the system shows it: 15 characters) that runs `body`.
// B_NO_MORE_THREADS when the system gives no thread, B_NO_MEMORY when there is no memory to
// start one; the body is then not run. Nothing is thrown.
status_t StartLayerThread(const char* name, std::function<void()> body);

} // namespace BPrivate

#endif // _LAYER_THREAD_H
