// BFile: the platform's open modes on a Linux descriptor.
#include <File.h>

#include <Entry.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "storage/NodeChanges.h"
#include "storage/StoragePaths.h"

namespace {

// The access kind is one value in the low two bits, not a set of flags, so it is masked out and
// compared as a whole.
const uint32 kAccessMask = 0x3;

// For example, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE becomes O_CLOEXEC | O_RDWR | O_CREAT |
// O_TRUNC. O_CLOEXEC is in every result, so programs started with exec do not inherit the
// descriptor.
int
LinuxFlags(uint32 openMode)
{
	int flags = O_CLOEXEC;
	switch (openMode & kAccessMask) {
	case B_WRITE_ONLY:
		flags |= O_WRONLY;
		break;
	case B_READ_WRITE:
		flags |= O_RDWR;
		break;
	default:
		flags |= O_RDONLY;
		break;
	}
	if ((openMode & B_CREATE_FILE) != 0)
		flags |= O_CREAT;
	// Failing when the file exists only means something when a missing one is made.
	if ((openMode & B_FAIL_IF_EXISTS) != 0)
		flags |= O_CREAT | O_EXCL;
	// Erasing is dropped for a read-only open: POSIX leaves O_TRUNC with O_RDONLY undefined, and
	// Linux can truncate the file.
	if ((openMode & B_ERASE_FILE) != 0 && (openMode & kAccessMask) != B_READ_ONLY)
		flags |= O_TRUNC;
	// O_APPEND makes the kernel go to the end before each write, so an earlier Seek() does not
	// decide where Write() puts its data.
	if ((openMode & B_OPEN_AT_END) != 0)
		flags |= O_APPEND;
	// Non-blocking, so a FIFO opens at once and is refused; Linux ignores it on a plain file.
	if ((openMode & B_OPEN_PLAIN_FILE) != 0)
		flags |= O_NOFOLLOW | O_NONBLOCK;
	return flags;
}

} // namespace

BFile::BFile() : fMode(0) {}

BFile::BFile(const BFile& other) : BNode(other), BPositionIO(), fMode(other.fMode) {}

BFile::BFile(const entry_ref* ref, uint32 openMode) : fMode(0)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode) : fMode(0)
{
	SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode) : fMode(0)
{
	SetTo(path, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) : fMode(0)
{
	SetTo(dir, path, openMode);
}

BFile::~BFile() {}

// The lookup's status is passed on unexamined, so a failed lookup also goes through Unset() and
// ends up in fStatus instead of leaving the earlier file in place.
status_t
BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	std::string host;
	status_t found = BPrivate::HostPathOfRef(ref, host);
	return OpenFile(found, std::move(host), openMode);
}

status_t
BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	std::string host;
	status_t found = BPrivate::HostPathOfEntry(entry, host);
	return OpenFile(found, std::move(host), openMode);
}

status_t
BFile::SetTo(const char* path, uint32 openMode)
{
	return SetTo(NULL, path, openMode);
}

status_t
BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	std::string host;
	status_t found = HostPathIn(dir, path, host);
	return OpenFile(found, std::move(host), openMode);
}

// All SetTo() overloads end here. What was opened is examined through the descriptor and not
// through the path, so a rename in between cannot change which node is judged.
status_t
BFile::OpenFile(status_t found, std::string hostPath, uint32 openMode)
{
	Unset();
	if (found != B_OK)
		return fStatus = found;
	// The permissions count only when this call creates the file, and the umask is taken off them:
	// 0666 under umask 022 gives 0644.
	int fd = open(hostPath.c_str(), LinuxFlags(openMode),
				  (openMode & B_CREATE_PRIVATE) != 0 ? 0600 : 0666);
	if (fd < 0) {
		// errno is converted first because the lstat() below may overwrite it.
		status_t status = be_status_from_errno(errno);
		// A FIFO or device that cannot be opened without waiting is refused as any other.
		struct stat entry;
		// Links, folders and plain files keep the error of open() itself. A FIFO opened write-only
		// with no reader fails with ENXIO, for instance, and is reported as B_NOT_ALLOWED.
		if ((openMode & B_OPEN_PLAIN_FILE) != 0 && lstat(hostPath.c_str(), &entry) == 0 &&
			!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode) && !S_ISDIR(entry.st_mode))
			status = B_NOT_ALLOWED;
		return SetOpened(-1, status, hostPath);
	}
	// Linux opens a folder for reading; the platform's files are files only. The times are
	// not asked for: a file whose times were read gets its next write stamped finely, so
	// every append would write its inode again.
	struct statx info;
	// The empty path with AT_EMPTY_PATH asks about the descriptor itself.
	if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_SIZE, &info) != 0) {
		// Taken before close(), which can change errno.
		status_t status = be_status_from_errno(errno);
		close(fd);
		return SetOpened(-1, status, hostPath);
	}
	status_t refused = B_OK;
	if (S_ISDIR(info.stx_mode))
		refused = B_IS_A_DIRECTORY;
	else if ((openMode & B_OPEN_PLAIN_FILE) != 0 && !S_ISREG(info.stx_mode))
		refused = B_NOT_ALLOWED;
	if (refused != B_OK) {
		close(fd);
		return SetOpened(-1, refused, hostPath);
	}
	KeepOpenedNode(makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, info.stx_size);
	// Changes only after a successful open. A refused one leaves the earlier mode here, which is
	// why IsReadable() and IsWritable() test fStatus first.
	fMode = openMode;
	return SetOpened(fd, B_OK, std::move(hostPath));
}

bool
BFile::IsReadable() const
{
	return fStatus == B_OK && (fMode & kAccessMask) != B_WRITE_ONLY;
}

bool
BFile::IsWritable() const
{
	return fStatus == B_OK && (fMode & kAccessMask) != B_READ_ONLY;
}

// Returns what read() gave, which may be less than asked for and is 0 at the end of the file. An
// error comes back as a status code in the same value.
ssize_t
BFile::Read(void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	// Reads too: they change the access time.
	BPrivate::CountNodeChange();
	ssize_t count = read(fFd, buffer, size);
	return count < 0 ? be_status_from_errno(errno) : count;
}

// pread() leaves the position used by Read() and Seek() where it was. The change is counted before
// the range check, so a refused negative position counts too.
ssize_t
BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	BPrivate::CountNodeChange();
	if (position < 0)
		return B_BAD_VALUE;
	ssize_t count = pread(fFd, buffer, size, position);
	return count < 0 ? be_status_from_errno(errno) : count;
}

ssize_t
BFile::Write(const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	BPrivate::CountNodeChange();
	ssize_t count = write(fFd, buffer, size);
	return count < 0 ? be_status_from_errno(errno) : count;
}

ssize_t
BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	BPrivate::CountNodeChange();
	if (position < 0)
		return B_BAD_VALUE;
	ssize_t count = pwrite(fFd, buffer, size, position);
	return count < 0 ? be_status_from_errno(errno) : count;
}

// The mode goes to lseek() as it is, so it has to be one of the system's SEEK_ values. An unusable
// file gives B_FILE_ERROR here, not fStatus as in the reads and writes.
off_t
BFile::Seek(off_t offset, uint32 seekMode)
{
	if (fStatus != B_OK)
		return B_FILE_ERROR;
	off_t position = lseek(fFd, offset, seekMode);
	return position < 0 ? be_status_from_errno(errno) : position;
}

off_t
BFile::Position() const
{
	if (fStatus != B_OK)
		return B_FILE_ERROR;
	off_t position = lseek(fFd, 0, SEEK_CUR);
	return position < 0 ? be_status_from_errno(errno) : position;
}

// Growing the file fills the new part with zeros, and the file position does not move in either
// direction.
status_t
BFile::SetSize(off_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	BPrivate::CountNodeChange();
	if (size < 0)
		return B_BAD_VALUE;
	if (ftruncate(fFd, size) != 0)
		return be_status_from_errno(errno);
	return B_OK;
}

status_t
BFile::GetSize(off_t* size) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (size == NULL)
		return B_BAD_VALUE;
	// When TakeOpenedSize() supplies the size, the fstat() below is saved.
	if (TakeOpenedSize(size))
		return B_OK;
	struct stat info;
	if (fstat(fFd, &info) != 0)
		return be_status_from_errno(errno);
	*size = info.st_size;
	return B_OK;
}

BFile&
BFile::operator=(const BFile& other)
{
	if (this != &other) {
		BNode::operator=(other);
		// The mode has to follow the node, or IsWritable() would answer for the file held before.
		fMode = other.fMode;
	}
	return *this;
}
