#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>

#include <algorithm>
#include <stdio.h>
#include <unistd.h>

#include "app/MessagePrivate.h"
#include "app/Tokens.h"

using BPrivate::LooperState;

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	: BHandler(name), fThread(-1), fPriority(priority), fRunCalled(false), fQuitting(false),
	  fDeleteOnQuit(true), fCurrentMessage(NULL), fPreferred(NULL)
{
	fState = std::make_shared<LooperState>(
		this, fToken, portCapacity > 0 ? portCapacity : B_LOOPER_PORT_DEFAULT_CAPACITY);
	BPrivate::RegisterPort(fState);
	// The constructing thread holds the lock until Run().
	fState->Lock().Acquire();
	AddHandler(this);
}

BLooper::~BLooper()
{
	BPrivate::UnregisterPort(fToken);
	fState->Queue().Close();
	for (BHandler* handler : fHandlers) {
		if (handler != this)
			handler->SetLooper(NULL);
	}
	fHandlers.clear();
	for (BMessageFilter* filter : fCommonFilters)
		delete filter;
	fCommonFilters.clear();
	delete fCurrentMessage;
	fCurrentMessage = NULL;
	SetLooper(NULL);
	fState->Lock().MarkGone();
}

status_t
BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return _Post(&message, this, NULL);
}

status_t
BLooper::PostMessage(BMessage* message)
{
	return _Post(message, this, NULL);
}

status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return _Post(&message, handler, replyTo);
}

status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	return _Post(message, handler, replyTo);
}

status_t
BLooper::_Post(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (handler != NULL && handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	BMessage* copy = fState->Queue().NewCopy(*message);
	BMessage::Private delivery(copy);
	delivery.ClearDelivery();
	if (handler != NULL)
		delivery.SetTarget(handler->fToken);
	else
		delivery.SetTarget(B_PREFERRED_TOKEN, true);
	if (replyTo != NULL && replyTo->Looper() != NULL)
		delivery.SetReplyTo(BMessenger(replyTo, replyTo->Looper()));
	// Within the process a post never waits for room.
	status_t status = fState->Queue().Push(copy, B_INFINITE_TIMEOUT, true);
	if (status != B_OK)
		delete copy;
	return status;
}

void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = NULL;
	return message;
}

bool
BLooper::IsMessageWaiting() const
{
	// Also the message taken but not yet handled, while another thread holds the lock.
	return fState->Queue().Count() > 0 || fState->Queue().InHand();
}

void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->Looper() != NULL)
		return;
	handler->SetLooper(this);
	fHandlers.push_back(handler);
	if (handler != this && handler->NextHandler() == NULL)
		handler->SetNextHandler(this);
}

bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->Looper() != this)
		return false;
	fHandlers.erase(std::remove(fHandlers.begin(), fHandlers.end(), handler), fHandlers.end());
	handler->SetLooper(NULL);
	handler->SetNextHandler(NULL);
	if (fPreferred == handler)
		fPreferred = NULL;
	return true;
}

BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= (int32)fHandlers.size())
		return NULL;
	return fHandlers[index];
}

int32
BLooper::IndexOf(BHandler* handler) const
{
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return found != fHandlers.end() ? (int32)(found - fHandlers.begin()) : -1;
}

void
BLooper::SetPreferredHandler(BHandler* handler)
{
	fPreferred = handler != NULL && handler->Looper() == this ? handler : NULL;
}

thread_id
BLooper::Run()
{
	if (fRunCalled)
		return B_BAD_VALUE;
	thread_id thread =
		spawn_thread(_ThreadEntry, Name() != NULL ? Name() : "looper", fPriority, this);
	if (thread < B_OK)
		return thread;
	fRunCalled = true;
	fThread = thread;
	fState->Queue().SetOwner(thread);
	BPrivate::SetLooperThread(fToken, thread);
	resume_thread(thread);
	Unlock();
	return thread;
}

int32
BLooper::_ThreadEntry(void* data)
{
	static_cast<BLooper*>(data)->_Loop();
	return B_OK;
}

bool
BLooper::_Loop()
{
	// Holds the state, not the object: Quit() on this thread deletes the object.
	std::shared_ptr<LooperState> state = fState;
	bool locked = false;
	while (true) {
		BMessage* message = state->Queue().Pop();
		if (message == NULL)
			return true;
		if (!locked && state->Lock().Acquire() != B_OK) {
			delete message;
			return true;
		}
		state->Queue().BeginHandling();
		if (message->what == BPrivate::kQuitMessage && !BMessage::Private(message).HasTarget()) {
			delete message;
			if (!fDeleteOnQuit) {
				fQuitting = true;
				state->Lock().Release();
				return true;
			}
			_DeleteAndExit();
			return false;
		}
		fCurrentMessage = message;
		_HandleMessage(message);
		if (fCurrentMessage != NULL)
			state->Queue().GiveSpare(fCurrentMessage);
		fCurrentMessage = NULL;
		bool ended = fQuitting;
		// Messages taken already are handled under the same lock, unless another thread
		// waits for it: a lock and an unlock per message cost more than most messages.
		locked = !ended && state->Queue().HasTaken() && !state->Lock().Wanted();
		if (!locked)
			state->Lock().Release();
		if (ended)
			return true;
	}
}

BHandler*
BLooper::_ResolveTarget(BMessage* message)
{
	BMessage::Private delivery(message);
	if (delivery.UsePreferredTarget() || !delivery.HasTarget())
		return fPreferred != NULL ? fPreferred : this;
	if (delivery.Target() == fToken)
		return this;
	// A handler that left this looper (or never was in it) does not get the message.
	return BPrivate::HandlerOfLooper(delivery.Target(), this);
}

BHandler*
BLooper::_RunFilters(const std::vector<BMessageFilter*>& filters, BMessage* message,
					 BHandler* target)
{
	// Copied: a filter may add or remove filters while it runs. A looper has few, so the
	// copy of each message's run mostly stays off the heap.
	const size_t kFew = 8;
	BMessageFilter* few[kFew];
	std::vector<BMessageFilter*> many;
	BMessageFilter* const* snapshot = few;
	size_t count = filters.size();
	if (count <= kFew)
		std::copy(filters.begin(), filters.end(), few);
	else {
		many = filters;
		snapshot = many.data();
	}
	for (size_t i = 0; i < count; i++) {
		BMessageFilter* filter = snapshot[i];
		if (!filter->_Matches(message))
			continue;
		if (filter->_Run(message, &target) == B_SKIP_MESSAGE)
			return NULL;
		if (target == NULL)
			return NULL;
	}
	return target;
}

void
BLooper::_HandleMessage(BMessage* message)
{
	BMessage::Private(message).SetWasDelivered(true);
	BHandler* target = _ResolveTarget(message);
	if (target == NULL)
		return;
	target = _RunFilters(fCommonFilters, message, target);
	// A filter that moves the message on makes the new target's filters run too.
	for (int32 hops = 0; target != NULL && hops < 64; hops++) {
		if (target->Looper() != this)
			return;
		BHandler* next = _RunFilters(target->fFilters, message, target);
		if (next == target)
			break;
		target = next;
	}
	if (target == NULL)
		return;
	DispatchMessage(message, target);
}

void
BLooper::Quit()
{
	if (!IsLocked())
		Lock();
	if (!fRunCalled) {
		delete this;
		return;
	}
	if (find_thread(NULL) == fThread) {
		_DeleteAndExit();
		return;
	}
	// From another thread: queue the quit behind the waiting messages and wait for the end.
	std::shared_ptr<LooperState> state = fState;
	thread_id thread = fThread;
	BMessage* quit = new BMessage(BPrivate::kQuitMessage);
	if (state->Queue().Push(quit, B_INFINITE_TIMEOUT, true) != B_OK)
		delete quit;
	state->Lock().ReleaseAll();
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
}

void
BLooper::_DeleteAndExit()
{
	delete this;
	exit_thread(B_OK);
}

bool
BLooper::QuitRequested()
{
	return true;
}

bool
BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

void
BLooper::Unlock()
{
	fState->Lock().Release();
}

status_t
BLooper::LockWithTimeout(bigtime_t timeout)
{
	// Looked up by address: the object may have been deleted by now.
	std::shared_ptr<LooperState> state = BPrivate::StateForLooper(this);
	if (state == nullptr)
		return B_BAD_VALUE;
	return state->Lock().Acquire(timeout);
}

team_id
BLooper::Team() const
{
	return current_team();
}

BLooper*
BLooper::LooperForThread(thread_id thread)
{
	return BPrivate::LooperForThread(thread);
}

thread_id
BLooper::LockingThread() const
{
	return fState->Lock().Owner();
}

bool
BLooper::IsLocked() const
{
	if (BPrivate::StateForLooper(this) == nullptr)
		return false;
	return fState->Lock().Owner() == find_thread(NULL);
}

int32
BLooper::CountLocks() const
{
	return fState->Lock().Count();
}

void
BLooper::AddCommonFilter(BMessageFilter* filter)
{
	if (filter == NULL)
		return;
	filter->fLooper = this;
	fCommonFilters.push_back(filter);
}

bool
BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
	auto found = std::find(fCommonFilters.begin(), fCommonFilters.end(), filter);
	if (found == fCommonFilters.end())
		return false;
	fCommonFilters.erase(found);
	filter->fLooper = NULL;
	return true;
}

BMessageFilter*
BLooper::CommonFilterAt(int32 index) const
{
	if (index < 0 || index >= (int32)fCommonFilters.size())
		return NULL;
	return fCommonFilters[index];
}
