// A handler receives messages in its looper's thread; handlers chain up to the looper.
#ifndef _HANDLER_H
#define _HANDLER_H

#include <SupportDefs.h>

#include <vector>

class BLooper;
class BMessage;
class BMessageFilter;
namespace BPrivate {
class TokenAccess;
}

class BHandler
{
public:
	BHandler(const char* name = NULL);
	virtual ~BHandler();

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }

	void SetName(const char* name);
	const char* Name() const;

	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// The handler owns its filters and deletes them; RemoveFilter hands one back.
	virtual void AddFilter(BMessageFilter* filter);
	virtual bool RemoveFilter(BMessageFilter* filter);
	int32 CountFilters() const { return (int32)fFilters.size(); }
	BMessageFilter* FilterAt(int32 index) const;

	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

private:
	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	friend class BLooper;
	friend class BPrivate::TokenAccess;

	void SetLooper(BLooper* looper);

	int32 fToken;
	char* fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
	std::vector<BMessageFilter*> fFilters;
};

#endif // _HANDLER_H
