// Process-wide names for handlers and loopers. A token is never reused, and every process
// starts its tokens at a random base, so a stale messenger does not reach a new target.
// A looper's port is its own handler token.
#ifndef _TOKENS_H
#define _TOKENS_H

#include <OS.h>

#include <memory>
#include <vector>

#include "app/LooperState.h"

class BHandler;
class BLooper;

namespace BPrivate {

int32 RegisterHandler(BHandler* handler);
void UnregisterHandler(int32 token);
void SetHandlerLooper(int32 token, BLooper* looper);
// The handler with this token when it belongs to `looper`, else NULL.
BHandler* HandlerOfLooper(int32 token, const BLooper* looper);

// A port is a looper's state or a reply slot's (looper null).
void RegisterPort(const std::shared_ptr<LooperState>& state);
void UnregisterPort(int32 port);
std::shared_ptr<LooperState> StateForPort(int32 port);
std::shared_ptr<LooperState> StateForLooper(const BLooper* looper);
BLooper* LooperForThread(thread_id thread);
void SetLooperThread(int32 port, thread_id thread);

// A queue to wait for one reply on, registered under a fresh port.
std::shared_ptr<LooperState> NewReplySlot();

class TokenAccess
{
public:
	static int32 Token(const BHandler* handler);
	static std::shared_ptr<LooperState> State(const BLooper* looper);
};

} // namespace BPrivate

#endif // _TOKENS_H
