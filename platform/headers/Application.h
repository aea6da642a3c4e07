// The application: one per process, its looper runs in the thread that calls Run().
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <AppDefs.h>
#include <Looper.h>
#include <Messenger.h>

class BMessageRunner;
class BWindow;
struct app_info;

class BApplication : public BLooper
{
public:
	// The signature must be a valid "application/..." MIME type. A failure ends the
	// process (status 0) unless `error` receives it.
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	status_t InitCheck() const { return fInitStatus; }

	// Loops in the calling thread until the application quits.
	virtual thread_id Run();
	virtual void Quit();
	// Asks every window; quits those that agree, stops at the first that refuses.
	virtual bool QuitRequested();

	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AppActivated(bool active);
	virtual void AboutRequested();
	virtual void Pulse();
	void SetPulseRate(bigtime_t rate);

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	bool IsLaunching() const { return !fReadyToRunCalled; }
	status_t GetAppInfo(app_info* info) const;
	const char* Signature() const { return fSignature; }

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

private:
	void _Init(const char* signature, status_t* error);
	status_t _Start();
	bool _QuitAllWindows();
	void _ArgvReceived(BMessage* message);

	char* fSignature;
	status_t fInitStatus;
	bool fReadyToRunCalled;
	uint32 fAppFlags;
	BMessageRunner* fPulseRunner;
	bigtime_t fPulseRate;
	int fRegistrationFile;
	int fRunningLock;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif // _APPLICATION_H
