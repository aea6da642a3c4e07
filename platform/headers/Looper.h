// A looper runs a thread that takes messages from its queue and hands them to its handlers.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <OS.h>

#include <memory>
#include <vector>

class BMessage;
class BMessageFilter;
namespace BPrivate {
class LooperState;
class TokenAccess;
} // namespace BPrivate

// Room in a looper's queue for messages from other threads.
#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler
{
public:
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
			int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	virtual ~BLooper();

	// Copies the message; works before Run() and never blocks within the process.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	BMessage* CurrentMessage() const { return fCurrentMessage; }
	BMessage* DetachCurrentMessage();
	bool IsMessageWaiting() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const { return (int32)fHandlers.size(); }
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	BHandler* PreferredHandler() const { return fPreferred; }
	void SetPreferredHandler(BHandler* handler);

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	// Lock() returns false when the looper is gone.
	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);

	thread_id Thread() const { return fThread; }
	team_id Team() const;
	static BLooper* LooperForThread(thread_id thread);

	thread_id LockingThread() const;
	bool IsLocked() const;
	int32 CountLocks() const;

	// The looper owns its common filters, which run before any handler's own filters.
	virtual void AddCommonFilter(BMessageFilter* filter);
	virtual bool RemoveCommonFilter(BMessageFilter* filter);
	int32 CountCommonFilters() const { return (int32)fCommonFilters.size(); }
	BMessageFilter* CommonFilterAt(int32 index) const;

private:
	BLooper(const BLooper&) = delete;
	BLooper& operator=(const BLooper&) = delete;

	friend class BApplication;
	friend class BPrivate::TokenAccess;

	static int32 _ThreadEntry(void* data);
	// Takes and handles messages until the looper quits; false when Quit() deleted it.
	bool _Loop();
	void _HandleMessage(BMessage* message);
	BHandler* _ResolveTarget(BMessage* message);
	BHandler* _RunFilters(const std::vector<BMessageFilter*>& filters, BMessage* message,
						  BHandler* target);
	status_t _Post(BMessage* message, BHandler* handler, BHandler* replyTo);
	void _DeleteAndExit();

	std::shared_ptr<BPrivate::LooperState> fState;
	thread_id fThread;
	int32 fPriority;
	bool fRunCalled;
	bool fQuitting;
	// A looper on its own thread is deleted by Quit(); the application is not.
	bool fDeleteOnQuit;
	BMessage* fCurrentMessage;
	BHandler* fPreferred;
	std::vector<BHandler*> fHandlers;
	std::vector<BMessageFilter*> fCommonFilters;
};

#endif // _LOOPER_H
