/*
 * Gives each message handler its token, name, filters and link to a looper. Construction registers
 * the token and destruction withdraws it; SetLooper() keeps the token table and the filters in
 * step with fLooper. Messages that reach MessageReceived() here move along the next-handler chain,
 * and the LockLooper methods guard against the looper changing while they wait.
 */
#include <Handler.h>

#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>

#include <algorithm>
#include <stdlib.h>
#include <string.h>

#include "app/Tokens.h"

BHandler::BHandler(const char* name)
	: fToken(BPrivate::RegisterHandler(this)), fName(name != NULL ? strdup(name) : NULL),
	  fLooper(NULL), fNextHandler(NULL)
{
}

// A looper is a handler too and may be its own fLooper, so it must not try to remove itself here.
BHandler::~BHandler()
{
	// A handler deleted while attached would leave its looper with a dangling pointer.
	if (fLooper != NULL && fLooper != this)
		fLooper->RemoveHandler(this);
	for (BMessageFilter* filter : fFilters)
		delete filter;
	BPrivate::UnregisterHandler(fToken);
	free(fName);
}

void
BHandler::MessageReceived(BMessage* message)
{
	// Unknown messages pass up the chain and are dropped at its end.
	if (fNextHandler != NULL && fNextHandler != this)
		fNextHandler->MessageReceived(message);
}

void
BHandler::SetName(const char* name)
{
	free(fName);
	fName = name != NULL ? strdup(name) : NULL;
}

const char*
BHandler::Name() const
{
	return fName;
}

void
BHandler::SetNextHandler(BHandler* handler)
{
	if (handler == this)
		return;
	fNextHandler = handler;
}

void
BHandler::AddFilter(BMessageFilter* filter)
{
	if (filter == NULL)
		return;
	// The handler owns the filter from here on and deletes it when destroyed.
	filter->fLooper = fLooper;
	fFilters.push_back(filter);
}

bool
BHandler::RemoveFilter(BMessageFilter* filter)
{
	auto found = std::find(fFilters.begin(), fFilters.end(), filter);
	if (found == fFilters.end())
		return false;
	fFilters.erase(found);
	// Ownership returns to the caller, who must delete the filter or add it elsewhere.
	filter->fLooper = NULL;
	return true;
}

BMessageFilter*
BHandler::FilterAt(int32 index) const
{
	if (index < 0 || index >= (int32)fFilters.size())
		return NULL;
	return fFilters[index];
}

bool
BHandler::LockLooper()
{
	BLooper* looper = fLooper;
	if (looper == NULL || !looper->Lock())
		return false;
	// The handler may have moved to another looper while this thread waited; the lock just gained
	// would then protect the wrong one.
	if (fLooper != looper) {
		looper->Unlock();
		return false;
	}
	return true;
}

status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = fLooper;
	if (looper == NULL)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	if (fLooper != looper) {
		looper->Unlock();
		// Tells a changed looper apart from a timeout and from having no looper at all, which is
		// B_BAD_VALUE.
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void
BHandler::UnlockLooper()
{
	if (fLooper != NULL)
		fLooper->Unlock();
}

void
BHandler::SetLooper(BLooper* looper)
{
	// NULL detaches: the token and the filters lose their looper along with the handler.
	fLooper = looper;
	BPrivate::SetHandlerLooper(fToken, looper);
	for (BMessageFilter* filter : fFilters)
		filter->fLooper = looper;
}
