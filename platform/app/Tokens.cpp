/*
 * Holds the process-wide tables that turn numbers into objects: tokens into handlers, ports and
 * loopers into shared looper states, and threads into loopers. One mutex guards all of them, and
 * each function takes it for its own lookup or change. States are handed out as shared pointers
 * and stay valid after they are unregistered, while handlers and loopers are plain pointers that
 * the registry does not keep alive. A port has to be registered before a thread can be tied to its
 * looper.
 */
#include "app/Tokens.h"

#include <Handler.h>
#include <Looper.h>

#include <random>
#include <unordered_map>

namespace BPrivate {

namespace {

struct HandlerEntry
{
	BHandler* handler;
	const BLooper* looper;
};

struct Registry
{
	std::mutex lock;
	int32 nextToken;
	std::unordered_map<int32, HandlerEntry> handlers;
	std::unordered_map<int32, std::shared_ptr<LooperState>> ports;
	std::unordered_map<const BLooper*, std::shared_ptr<LooperState>> loopers;
	std::unordered_map<thread_id, BLooper*> threads;

	Registry()
	{
		std::random_device random;
		// The remainder is 0 to 1073741823, so the first token lies between 1 and 1073741824,
		// above 0 and with at least half of the int32 range still ahead.
		nextToken = 1 + (int32)(random() % (1u << 30));
	}
};

Registry&
TheRegistry()
{
	// Never destroyed: loopers may still run while the process exits.
	static Registry* registry = new Registry;
	return *registry;
}

// Handlers and reply slots draw from one count, which never gives 0 or less. Called with
// the lock held.
int32
TakeToken(Registry& registry)
{
	int32 token = registry.nextToken++;
	if (registry.nextToken <= 0)
		registry.nextToken = 1;
	return token;
}

} // namespace

int32
RegisterHandler(BHandler* handler)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	int32 token = TakeToken(registry);
	// No looper yet: until SetHandlerLooper names one, HandlerOfLooper finds nothing for a real
	// looper.
	registry.handlers[token] = HandlerEntry{handler, NULL};
	return token;
}

void
UnregisterHandler(int32 token)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	registry.handlers.erase(token);
}

void
SetHandlerLooper(int32 token, BLooper* looper)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.handlers.find(token);
	if (found != registry.handlers.end())
		found->second.looper = looper;
}

BHandler*
HandlerOfLooper(int32 token, const BLooper* looper)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.handlers.find(token);
	// A token alone is not enough: a handler that has moved to another looper is not found through
	// its old one.
	if (found == registry.handlers.end() || found->second.looper != looper)
		return NULL;
	return found->second.handler;
}

void
RegisterPort(const std::shared_ptr<LooperState>& state)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	registry.ports[state->Port()] = state;
	// A reply slot has no looper, so it is listed by port only.
	if (state->Looper() != NULL)
		registry.loopers[state->Looper()] = state;
}

void
UnregisterPort(int32 port)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.ports.find(port);
	if (found == registry.ports.end())
		return;
	BLooper* looper = found->second->Looper();
	if (looper != NULL) {
		registry.loopers.erase(looper);
		// The map is keyed by thread, so finding a looper's threads takes a full walk. erase()
		// returns the next element, since the erased iterator may not be advanced. A thread left
		// here would lead LooperForThread to a looper that is gone.
		for (auto thread = registry.threads.begin(); thread != registry.threads.end();) {
			if (thread->second == looper)
				thread = registry.threads.erase(thread);
			else
				++thread;
		}
	}
	registry.ports.erase(found);
}

std::shared_ptr<LooperState>
StateForPort(int32 port)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.ports.find(port);
	return found != registry.ports.end() ? found->second : nullptr;
}

std::shared_ptr<LooperState>
StateForLooper(const BLooper* looper)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	// The looper's address serves only as a key and is not followed, so asking about a deleted
	// looper gives null.
	auto found = registry.loopers.find(looper);
	return found != registry.loopers.end() ? found->second : nullptr;
}

BLooper*
LooperForThread(thread_id thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.threads.find(thread);
	return found != registry.threads.end() ? found->second : NULL;
}

void
SetLooperThread(int32 port, thread_id thread)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> locker(registry.lock);
	auto found = registry.ports.find(port);
	// An unknown port or a reply slot leaves the table as it was.
	if (found != registry.ports.end() && found->second->Looper() != NULL)
		registry.threads[thread] = found->second->Looper();
}

std::shared_ptr<LooperState>
NewReplySlot()
{
	int32 port;
	{
		// The lock is released before RegisterPort takes it again: a std::mutex is not recursive,
		// and holding it across that call would deadlock.
		Registry& registry = TheRegistry();
		std::lock_guard<std::mutex> locker(registry.lock);
		port = TakeToken(registry);
	}
	auto state = std::make_shared<LooperState>(nullptr, port, B_LOOPER_PORT_DEFAULT_CAPACITY);
	// The registry now shares ownership, so the slot lives until UnregisterPort is called with its
	// port, even if the caller drops its pointer.
	RegisterPort(state);
	return state;
}

int32
TokenAccess::Token(const BHandler* handler)
{
	// Reads the object itself without the registry or its lock, so the handler must be alive.
	return handler->fToken;
}

std::shared_ptr<LooperState>
TokenAccess::State(const BLooper* looper)
{
	// Unlike StateForLooper, this follows the pointer and needs a live looper, but it does not
	// depend on the port being registered.
	return looper->fState;
}

} // namespace BPrivate
