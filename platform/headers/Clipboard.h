// The clipboard: a message of data by MIME type ("text/plain" for text, of type B_MIME_TYPE)
// that applications put there and take from there. be_clipboard is "system": the host's
// clipboard while the process shows its windows on a window system (text only), else one
// private to the boot folder's session, which every application of it shares.
#ifndef _CLIPBOARD_H
#define _CLIPBOARD_H

#include <Message.h>
#include <String.h>

#include <memory>
#include <mutex>

class BClipboard
{
public:
	BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	const char* Name() const { return fName.String(); }

	// Lock takes the clipboard's present content into Data().
	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// Need the lock. Clear empties Data(); Commit makes it the clipboard's content; Revert
	// takes the content again, forgetting changes.
	status_t Clear();
	status_t Commit();
	status_t Revert();
	BMessage* Data() const;

private:
	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

	BString fName;
	std::unique_ptr<BMessage> fData;
	mutable std::recursive_mutex fLock;
	int32 fLockCount;
};

extern BClipboard* be_clipboard;

#endif // _CLIPBOARD_H
