// BClipboard. The "system" clipboard is the host's while a display back end offers it;
// otherwise every clipboard is a file of the runtime folder holding its flattened message,
// replaced whole at each commit, so every application of the session sees the same one.
#include <Clipboard.h>

#include <TypeConstants.h>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/HostClipboard.h"
#include "storage/BootVolume.h"

BClipboard* be_clipboard = new BClipboard("system");

namespace BPrivate {

namespace {

// Atomic, so the back end can be set or withdrawn in one thread while others look it up.
std::atomic<HostClipboard*> sHost{NULL};

} // namespace

void
SetHostClipboard(HostClipboard* clipboard)
{
	sHost = clipboard;
}

HostClipboard*
GetHostClipboard()
{
	return sHost;
}

} // namespace BPrivate

namespace {

using BPrivate::GetHostClipboard;

const char* const kTextType = "text/plain";

// The clipboard's file; its name keeps only letters, digits, '-', '_' and '.'.
std::string
StorePath(const BString& name)
{
	std::string folder = BPrivate::RuntimeFolder();
	if (folder.empty())
		return std::string();
	std::string leaf = "clipboard-";
	// Replacing '/' keeps the file inside the runtime folder: "my clip/1" becomes
	// "clipboard-my_clip_1".
	for (const char* c = name.String(); *c != '\0'; c++)
		leaf += isalnum((unsigned char)*c) || strchr("-_.", *c) != NULL ? *c : '_';
	return folder + "/" + leaf;
}

bool
IsHostClipboard(const BString& name)
{
	return name == "system" && GetHostClipboard() != NULL;
}

status_t
ReadStore(const BString& name, BMessage& data)
{
	// Emptied first, so data from an earlier read never survives, whichever way this one ends.
	data.MakeEmpty();
	if (IsHostClipboard(name)) {
		std::string text;
		// Only plain text crosses from the host. No text, or empty text, reads as an empty
		// clipboard and still returns B_OK.
		if (GetHostClipboard()->GetClipboardText(text) && !text.empty())
			data.AddData(kTextType, B_MIME_TYPE, text.data(), text.size());
		return B_OK;
	}
	std::string path = StorePath(name);
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	// A missing file means nothing was committed yet, which is an empty clipboard and not an
	// error.
	if (fd < 0)
		return errno == ENOENT ? B_OK : be_status_from_errno(errno);
	std::string flat;
	char buffer[65536];
	ssize_t got;
	while ((got = read(fd, buffer, sizeof(buffer))) > 0)
		flat.append(buffer, got);
	close(fd);
	if (flat.empty())
		return B_OK;
	status_t status = data.Unflatten(flat.data(), flat.size());
	// Unflatten() can fail after adding some fields, so the partial content is thrown away.
	if (status != B_OK)
		data.MakeEmpty();
	return status;
}

status_t
WriteStore(const BString& name, const BMessage& data)
{
	if (IsHostClipboard(name)) {
		const void* text = NULL;
		ssize_t size = 0;
		// Fields of other types are not passed to the host. Without a text field the host gets an
		// empty string.
		data.FindData(kTextType, B_MIME_TYPE, &text, &size);
		std::string value(text != NULL ? (const char*)text : "", text != NULL ? size : 0);
		return GetHostClipboard()->SetClipboardText(value) ? B_OK : B_ERROR;
	}
	std::string path = StorePath(name);
	if (path.empty())
		return B_NOT_ALLOWED;
	ssize_t size = data.FlattenedSize();
	std::vector<char> flat(size);
	if (status_t status = data.Flatten(flat.data(), size); status != B_OK)
		return status;
	// Written beside the target so that rename() can swap it in within one file system: a reader
	// opens either the old content or the new, never half of it.
	std::string temporary = path + ".new";
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return be_status_from_errno(errno);
	bool written = write(fd, flat.data(), flat.size()) == ssize_t(flat.size());
	// Saved at once, since close() may change errno.
	int error = errno;
	if (close(fd) != 0 && written) {
		written = false;
		error = errno;
	}
	// If written is false, rename() isn't tried; if it is true inside the block, rename() is what
	// failed.
	if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
		if (written)
			error = errno;
		unlink(temporary.c_str());
		return be_status_from_errno(error);
	}
	return B_OK;
}

} // namespace

BClipboard::BClipboard(const char* name, bool transient)
	: fName(name != NULL ? name : "system"), fData(new BMessage), fLockCount(0)
{
}

BClipboard::~BClipboard() {}

bool
BClipboard::Lock()
{
	fLock.lock();
	// Only the outermost Lock() reads the store. A nested one, taking the count from 1 to 2, must
	// leave uncommitted changes alone.
	if (fLockCount++ == 0)
		ReadStore(fName, *fData);
	return true;
}

void
BClipboard::Unlock()
{
	if (fLockCount == 0)
		return;
	// Nothing is written here: changes without a Commit() are lost when the next outermost Lock()
	// reads the store again.
	fLockCount--;
	fLock.unlock();
}

bool
BClipboard::IsLocked() const
{
	// Answers for the calling thread. If another thread holds the lock, try_lock() fails; if this
	// thread holds it, a further level is taken and released, and the count is above 0.
	if (!fLock.try_lock())
		return false;
	bool locked = fLockCount > 0;
	fLock.unlock();
	return locked;
}

status_t
BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	// Touches just the copy in memory; the store keeps its content until Commit().
	fData->MakeEmpty();
	return B_OK;
}

status_t
BClipboard::Commit()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	return WriteStore(fName, *fData);
}

status_t
BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	return ReadStore(fName, *fData);
}

BMessage*
BClipboard::Data() const
{
	// The clipboard keeps ownership, and Lock() and Revert() refill this same message.
	return fData.get();
}
