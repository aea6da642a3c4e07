// BNode: a descriptor on a node, and its typed attributes.
#include <Node.h>

#include <Directory.h>
#include <Entry.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <shared_mutex>

#include "storage/Attributes.h"
#include "storage/NodeChanges.h"
#include "storage/NodePaths.h"
#include "storage/StoragePaths.h"

// The nodes whose open waits, linked; held shared while one is read by its path.
static std::shared_mutex sWaitingLock;
// Head of a doubly linked list threaded through the nodes themselves. sWaitingLock guards it and
// the links, and changing either takes the lock exclusively.
static BNode* sFirstWaiting = NULL;

// Read-write where allowed, else read-only; never blocking on a FIFO. A link at the leaf
// is opened as itself.
static status_t
OpenAtPath(const std::string& hostPath, int& fd, bool& isLink)
{
	// O_NOFOLLOW makes a link at the leaf fail with ELOOP, which is how the link is recognised
	// below.
	int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
	isLink = false;
	fd = open(hostPath.c_str(), O_RDWR | flags);
	// These errors refuse writing, not reading: a folder gives EISDIR, a running program ETXTBSY.
	// Others, such as ENOENT, go back to the caller as they are.
	if (fd < 0 && (errno == EISDIR || errno == EACCES || errno == EROFS || errno == ETXTBSY))
		fd = open(hostPath.c_str(), O_RDONLY | flags);
	if (fd < 0 && errno == ELOOP) {
		// O_PATH with O_NOFOLLOW opens the link itself. ELOOP can also come from a loop among the
		// folders of the path; then this open fails too and isLink stays false.
		fd = open(hostPath.c_str(), O_PATH | flags);
		isLink = fd >= 0;
	}
	return fd >= 0 ? B_OK : be_status_from_errno(errno);
}

// The other constructors delegate here first, since they go on to Unset, which reads fFd and
// fWaiting.
BNode::BNode()
	: fFd(-1), fStatus(B_NO_INIT), fIsLink(false), fNextAttr(0), fAttrsListed(false),
	  fWaiting(false), fPreviousWaiting(NULL), fNextWaiting(NULL), fReadType(0), fReadAtChange(0),
	  fHasRead(false), fOpenedNode(), fOpenedSize(0), fOpenedSizeAtChange(0), fHasOpenedSize(false)
{
}

// Notes the path without opening it, so a failure to open shows in the first call that needs the
// descriptor, such as InitCheck.
BNode::BNode(const entry_ref* ref) : BNode()
{
	std::string host;
	status_t found = BPrivate::HostPathOfRef(ref, host);
	_WaitToOpen(found, std::move(host));
}

BNode::BNode(const BEntry* entry) : BNode()
{
	std::string host;
	status_t found = BPrivate::HostPathOfEntry(entry, host);
	_WaitToOpen(found, std::move(host));
}

BNode::BNode(const char* path) : BNode(NULL, path) {}

BNode::BNode(const BDirectory* dir, const char* path) : BNode()
{
	std::string host;
	status_t found = HostPathIn(dir, path, host);
	_WaitToOpen(found, std::move(host));
}

BNode::BNode(const BNode& other) : BNode()
{
	*this = other;
}

BNode::~BNode()
{
	// Also takes the node off the waiting list, which would otherwise keep a pointer to a
	// destroyed object.
	Unset();
}

// Unlike the constructors, SetTo opens at once and returns the result.
status_t
BNode::SetTo(const entry_ref* ref)
{
	std::string host;
	status_t found = BPrivate::HostPathOfRef(ref, host);
	return OpenNode(found, std::move(host));
}

status_t
BNode::SetTo(const BEntry* entry)
{
	std::string host;
	status_t found = BPrivate::HostPathOfEntry(entry, host);
	return OpenNode(found, std::move(host));
}

status_t
BNode::SetTo(const char* path)
{
	return SetTo(NULL, path);
}

status_t
BNode::SetTo(const BDirectory* dir, const char* path)
{
	std::string host;
	status_t found = HostPathIn(dir, path, host);
	return OpenNode(found, std::move(host));
}

void
BNode::Unset()
{
	// Must come before the close: while the node is on the list, OpenWaitingNodes on another
	// thread may still set fFd.
	_StopWaiting();
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fStatus = B_NO_INIT;
	fIsLink = false;
	fHostPath.clear();
	fAttrNames.clear();
	fNextAttr = 0;
	fAttrsListed = false;
	fHasRead = false;
	fReadValue.clear();
	fOpenedNode = node_ref();
	fHasOpenedSize = false;
}

status_t
BNode::InitCheck() const
{
	return _Open();
}

status_t
BNode::HostPathIn(const BDirectory* dir, const char* path, std::string& hostPath)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	// An absolute path ignores the directory, even one that failed to initialise.
	if (dir == NULL || path[0] == '/') {
		hostPath = BPrivate::AbsoluteHostPath(path);
		return hostPath.empty() ? B_BAD_VALUE : B_OK;
	}
	if (dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	hostPath = BPrivate::NormalizedPath(dir->fHostPath + "/" + path);
	return B_OK;
}

status_t
BNode::OpenNode(status_t found, std::string hostPath)
{
	_WaitToOpen(found, std::move(hostPath));
	return _Open();
}

void
BNode::_WaitToOpen(status_t found, std::string hostPath)
{
	// Taken by value: the path may be this node's own, which Unset clears.
	Unset();
	// A failed lookup becomes the node's status and the node stays off the list, so _Open hands
	// that error back unchanged.
	if (found != B_OK) {
		fStatus = found;
		return;
	}
	fHostPath = std::move(hostPath);
	// Provisional until _Open puts the result of the open here, so fStatus means little while
	// fWaiting is set.
	fStatus = B_OK;
	// Taken after Unset, which may take this same non-recursive lock in _StopWaiting.
	std::unique_lock<std::shared_mutex> lock(sWaitingLock);
	fNextWaiting = sFirstWaiting;
	if (sFirstWaiting != NULL)
		sFirstWaiting->fPreviousWaiting = this;
	sFirstWaiting = this;
	// Set last, with release order, so a thread that sees the flag also sees the path.
	fWaiting.store(true, std::memory_order_release);
}

status_t
BNode::_Open() const
{
	// Once the flag reads false, fFd and fStatus can be read without the lock, because
	// _OpenWaiting clears it after writing them. It is tested again under the lock since another
	// thread may have opened the node in between.
	if (fWaiting.load(std::memory_order_acquire)) {
		std::unique_lock<std::shared_mutex> lock(sWaitingLock);
		if (fWaiting.load(std::memory_order_relaxed))
			_OpenWaiting();
	}
	return fStatus;
}

// The caller holds sWaitingLock exclusively. A failed open also ends the waiting, so it is not
// tried again until the node is set anew.
void
BNode::_OpenWaiting() const
{
	_LeaveWaiting();
	fStatus = OpenAtPath(fHostPath, fFd, fIsLink);
	fWaiting.store(false, std::memory_order_release);
}

// Takes the node out of the list of nodes waiting to be opened.
void
BNode::_LeaveWaiting() const
{
	// A node without a predecessor is the head of the list, so the head moves on to its successor.
	if (fPreviousWaiting != NULL)
		fPreviousWaiting->fNextWaiting = fNextWaiting;
	else
		sFirstWaiting = fNextWaiting;
	if (fNextWaiting != NULL)
		fNextWaiting->fPreviousWaiting = fPreviousWaiting;
	fPreviousWaiting = fNextWaiting = NULL;
}

void
BNode::_StopWaiting() const
{
	if (!fWaiting.load(std::memory_order_acquire))
		return;
	std::unique_lock<std::shared_mutex> lock(sWaitingLock);
	// Another thread may have opened the node before the lock was taken. Unlinking it a second
	// time, with both links NULL, would set the head to NULL and lose the other waiting nodes.
	if (!fWaiting.load(std::memory_order_relaxed))
		return;
	_LeaveWaiting();
	fWaiting.store(false, std::memory_order_release);
}

void
BNode::OpenWaitingNodes()
{
	std::unique_lock<std::shared_mutex> lock(sWaitingLock);
	// _OpenWaiting unlinks the head whether or not its open succeeds, so the loop ends.
	while (sFirstWaiting != NULL)
		sFirstWaiting->_OpenWaiting();
}

// Takes ownership of fd, which Unset later closes. A descriptor already held is overwritten, not
// closed, so the node has to be unset first.
status_t
BNode::SetOpened(int fd, status_t status, std::string hostPath)
{
	fFd = fd;
	fStatus = status;
	if (status == B_OK)
		fHostPath = std::move(hostPath);
	return status;
}

void
BNode::KeepOpenedNode(dev_t device, ino_t node, off_t size)
{
	fOpenedNode = node_ref(device, node);
	fOpenedSize = size;
	fOpenedSizeAtChange = BPrivate::NodeChanges();
	fHasOpenedSize = true;
}

// Gives the kept size at most once, and only if no node change was counted since. Kept at count 7
// it is good while the count is 7; at 8 the caller gets false and size is untouched.
bool
BNode::TakeOpenedSize(off_t* size) const
{
	bool kept = fHasOpenedSize && fOpenedSizeAtChange == BPrivate::NodeChanges();
	fHasOpenedSize = false;
	if (kept)
		*size = fOpenedSize;
	return kept;
}

status_t
BNode::GetStat(struct stat* info) const
{
	if (_Open() != B_OK)
		return fStatus;
	if (info == NULL)
		return B_BAD_VALUE;
	if (fstat(fFd, info) != 0)
		return be_status_from_errno(errno);
	return B_OK;
}

status_t
BNode::GetNodeRef(node_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	if (_Open() != B_OK)
		return fStatus;
	// A descriptor stays on its node.
	if (fOpenedNode == node_ref()) {
		// A default node_ref means KeepOpenedNode gave no identity, so the descriptor is asked.
		struct stat info;
		if (fstat(fFd, &info) != 0)
			return be_status_from_errno(errno);
		*ref = node_ref(info.st_dev, info.st_ino);
	} else {
		*ref = fOpenedNode;
	}
	// Lets FindNodePath later lead from this node_ref back to a path, as watching the node needs.
	BPrivate::RememberNodePath(*ref, fHostPath);
	return B_OK;
}

// Reads by path while the open still waits, which spares the descriptor; otherwise opens the node
// if needed and reads through it.
status_t
BNode::_ReadWhole(const char* name, type_code& type, std::vector<uint8>& data) const
{
	if (fWaiting.load(std::memory_order_acquire)) {
		// Shared, so several nodes can be read at once, while opening or unsetting this one waits
		// until its path is no longer in use.
		std::shared_lock<std::shared_mutex> lock(sWaitingLock);
		if (fWaiting.load(std::memory_order_relaxed)) {
			status_t status = BPrivate::ReadAttributeAt(fHostPath, name, type, data);
			// B_ERROR is the one result that sends the call on to the descriptor; any other is the
			// answer.
			if (status != B_ERROR)
				return status;
		}
	}
	// The shared lock has ended with its block. Held here, it would deadlock with the exclusive
	// one _Open takes.
	if (_Open() != B_OK)
		return B_FILE_ERROR;
	// Linux keeps no user attributes on links.
	if (fIsLink)
		return name[0] == '\0' ? B_BAD_VALUE : B_ENTRY_NOT_FOUND;
	return BPrivate::ReadAttribute(fFd, name, type, data);
}

status_t
BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	// Dropped first, so a call that fails leaves no older value for ReadAttr to take.
	fHasRead = false;
	if (name == NULL || info == NULL)
		return _Open() != B_OK ? B_FILE_ERROR : B_BAD_VALUE;
	type_code type;
	std::vector<uint8> data;
	status_t status = _ReadWhole(name, type, data);
	if (status != B_OK)
		return status;
	info->type = type;
	info->size = data.size();
	// The ReadAttr that follows takes this value: one read of the value, the size and the
	// bytes of the same moment.
	fReadName = name;
	fReadType = type;
	fReadValue = std::move(data);
	fReadAtChange = BPrivate::NodeChanges();
	fHasRead = true;
	return B_OK;
}

ssize_t
BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t length) const
{
	// The kept value counts only for the same name and while no node change has been counted since
	// GetAttrInfo.
	bool kept =
		fHasRead && name != NULL && fReadName == name && fReadAtChange == BPrivate::NodeChanges();
	// One read uses the value up, even one with bad arguments, as its bytes are moved out below.
	fHasRead = false;
	if (name == NULL || offset < 0 || (buffer == NULL && length > 0))
		return _Open() != B_OK ? B_FILE_ERROR : B_BAD_VALUE;
	type_code type;
	std::vector<uint8> data;
	if (kept) {
		data = std::move(fReadValue);
	} else {
		status_t status = _ReadWhole(name, type, data);
		if (status != B_OK)
			return status;
	}
	// Ends the call at or past the end, so the subtraction below cannot wrap.
	if ((uint64)offset >= data.size())
		return 0;
	// With a value of 10 bytes, offset 8 and length 16, count is min(16, 2) = 2.
	size_t count = std::min(length, data.size() - (size_t)offset);
	memcpy(buffer, data.data() + offset, count);
	return count;
}

// The limit is tested by subtracting length from the maximum, as offset + length could overflow.
// The length is tested first so that the subtraction cannot wrap.
ssize_t
BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length)
{
	if (_Open() != B_OK)
		return B_FILE_ERROR;
	if (name == NULL || offset < 0 || (buffer == NULL && length > 0))
		return B_BAD_VALUE;
	if (fIsLink)
		return name[0] == '\0' ? B_BAD_VALUE : B_NOT_SUPPORTED;

	// Past what an attribute can hold nothing is read or allocated.
	if (length > BPrivate::kMaxAttributeDataSize ||
		(uint64)offset > BPrivate::kMaxAttributeDataSize - length)
		return B_DEVICE_FULL;

	status_t status;
	if (offset == 0) {
		status = BPrivate::WriteAttribute(fFd, name, type, buffer, length);
	} else {
		// Past the start the bytes go into the existing value, which keeps its type; a gap
		// before them reads as zeros.
		type_code oldType = type;
		std::vector<uint8> data;
		status = BPrivate::ReadAttribute(fFd, name, oldType, data);
		if (status == B_ENTRY_NOT_FOUND) {
			// A missing attribute counts as an empty value of the caller's type.
			oldType = type;
			status = B_OK;
		}
		if (status != B_OK)
			return status;
		// With 4 bytes stored, offset 6 and length 2, the value grows to 8 and bytes 4 and 5 are
		// zero. A write inside the value keeps the bytes after it.
		if (data.size() < offset + length)
			data.resize(offset + length);
		if (length > 0)
			memcpy(data.data() + offset, buffer, length);
		status = BPrivate::WriteAttribute(fFd, name, oldType, data.data(), data.size());
	}
	if (status != B_OK)
		return status;
	// The caller's bytes, not the size of the whole value written back.
	return length;
}

status_t
BNode::RemoveAttr(const char* name)
{
	if (_Open() != B_OK)
		return B_FILE_ERROR;
	if (name == NULL)
		return B_BAD_VALUE;
	if (fIsLink)
		return name[0] == '\0' ? B_BAD_VALUE : B_ENTRY_NOT_FOUND;
	return BPrivate::RemoveAttribute(fFd, name);
}

// The buffer must have room for B_ATTR_NAME_LENGTH bytes. After the last name the call keeps
// returning B_ENTRY_NOT_FOUND until RewindAttrs, which makes the next call list afresh.
status_t
BNode::GetNextAttrName(char* buffer)
{
	if (_Open() != B_OK)
		return B_FILE_ERROR;
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (!fAttrsListed) {
		// The names are taken once per round, so writes during a walk do not disturb it.
		if (!fIsLink) {
			// On failure fAttrsListed stays false, so the next call lists again.
			status_t status = BPrivate::ListAttributes(fFd, fAttrNames);
			if (status != B_OK)
				return status;
		}
		fAttrsListed = true;
		fNextAttr = 0;
	}
	if (fNextAttr >= fAttrNames.size())
		return B_ENTRY_NOT_FOUND;
	snprintf(buffer, B_ATTR_NAME_LENGTH, "%s", fAttrNames[fNextAttr++].c_str());
	return B_OK;
}

status_t
BNode::RewindAttrs()
{
	if (_Open() != B_OK)
		return B_FILE_ERROR;
	fAttrNames.clear();
	fAttrsListed = false;
	fNextAttr = 0;
	return B_OK;
}

BNode&
BNode::operator=(const BNode& other)
{
	// Unset would clear the source as well if a node were assigned to itself.
	if (this == &other)
		return *this;
	Unset();
	// A copy of a node whose open waits waits too.
	if (other.fWaiting.load(std::memory_order_acquire)) {
		std::string path;
		{
			std::shared_lock<std::shared_mutex> lock(sWaitingLock);
			if (other.fWaiting.load(std::memory_order_relaxed))
				path = other.fHostPath;
		}
		// An empty path means the other node was opened before the lock was taken, so its
		// descriptor is duplicated below. _WaitToOpen runs outside the shared lock because it
		// takes the lock exclusively.
		if (!path.empty()) {
			_WaitToOpen(B_OK, std::move(path));
			return *this;
		}
	}
	if (other.fStatus != B_OK) {
		fStatus = other.fStatus;
		return *this;
	}
	// Each copy closes its own descriptor, though both share one open file, with its position and
	// flags. The attribute walk and kept values are not copied.
	int fd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
	fIsLink = other.fIsLink;
	SetOpened(fd, fd >= 0 ? B_OK : be_status_from_errno(errno), other.fHostPath);
	return *this;
}

// Two nodes that both failed to open are equal, whatever their errors. Opened ones are compared by
// device and inode, so two hard links to one file are equal.
bool
BNode::operator==(const BNode& other) const
{
	_Open();
	other._Open();
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	struct stat mine, theirs;
	if (fstat(fFd, &mine) != 0 || fstat(other.fFd, &theirs) != 0)
		return false;
	return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}
