// BDirectory: a folder's entries, walked without "." and "..".
#include <Directory.h>

#include <Entry.h>
#include <File.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/StoragePaths.h"

// Turns a ref, an entry or a path into a host path, opens that folder and walks its entries. The
// SetTo variants work out the path and hand it, with the lookup's status, to OpenDirectory, so a
// failed lookup and a failed open both end up in fStatus. The walk runs on a second descriptor,
// held in fDir and opened by NextEntry at the first read. GetNextEntry, GetNextRef and
// GetNextDirents advance that one position together, and Rewind and CountEntries put it back to
// the start.
BDirectory::BDirectory() : fDir(NULL) {}

// The copy takes the node but not the stream, so its walk begins at the first entry wherever the
// other one stands.
BDirectory::BDirectory(const BDirectory& other) : BNode(other), fDir(NULL) {}

BDirectory::BDirectory(const entry_ref* ref) : fDir(NULL)
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry) : fDir(NULL)
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path) : fDir(NULL)
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : fDir(NULL)
{
	SetTo(dir, path);
}

BDirectory::~BDirectory()
{
	Unset();
}

status_t
BDirectory::SetTo(const entry_ref* ref)
{
	std::string host;
	status_t found = BPrivate::HostPathOfRef(ref, host);
	return OpenDirectory(found, host);
}

status_t
BDirectory::SetTo(const BEntry* entry)
{
	std::string host;
	status_t found = BPrivate::HostPathOfEntry(entry, host);
	return OpenDirectory(found, host);
}

status_t
BDirectory::SetTo(const char* path)
{
	return SetTo(NULL, path);
}

status_t
BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	// The path is worked out before OpenDirectory calls Unset, so `dir` may be this very object.
	std::string host;
	status_t found = HostPathIn(dir, path, host);
	return OpenDirectory(found, host);
}

void
BDirectory::Unset()
{
	if (fDir != NULL)
		closedir(fDir);
	// A NULL stream keeps a second Unset from closing it twice and makes the next read open a new
	// one.
	fDir = NULL;
	BNode::Unset();
}

status_t
BDirectory::OpenDirectory(status_t found, const std::string& hostPath)
{
	Unset();
	if (found != B_OK)
		return fStatus = found;
	// O_DIRECTORY makes the open fail on anything but a folder. A link to a folder is followed.
	int fd = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	return SetOpened(fd, fd >= 0 ? B_OK : be_status_from_errno(errno), hostPath);
}

status_t
BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		entry->Unset();
		return fStatus;
	}
	entry_ref ref;
	status_t status = BPrivate::RefOfHostPath(fHostPath, &ref);
	if (status != B_OK)
		return status;
	return entry->SetTo(&ref);
}

status_t
BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == NULL || entry == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	status_t status = entry->SetTo(this, path, traverse);
	// SetTo also succeeds for a name that is not there, so existence is checked apart. A dangling
	// link is found without `traverse`, but not with it, since the entry then names the missing
	// target.
	if (status == B_OK && !entry->Exists()) {
		entry->Unset();
		status = B_ENTRY_NOT_FOUND;
	}
	return status;
}

static bool
IsFlavor(const std::string& hostPath, int32 nodeFlags)
{
	struct stat info;
	if (lstat(hostPath.c_str(), &info) != 0)
		return false;
	// The link itself is judged, not its target. Whatever is neither link nor folder, a device or
	// socket too, counts as a file.
	int32 flavor = S_ISLNK(info.st_mode)   ? B_SYMLINK_NODE
				   : S_ISDIR(info.st_mode) ? B_DIRECTORY_NODE
										   : B_FILE_NODE;
	return (flavor & nodeFlags) != 0;
}

static bool
IsBelow(const std::string& hostPath, const std::string& folder)
{
	char* realFolder = realpath(folder.c_str(), NULL);
	if (realFolder == NULL)
		return false;
	entry_ref ref;
	bool below = false;
	if (BPrivate::RefOfHostPath(hostPath, &ref) == B_OK) {
		std::string parent = ref.directory_path;
		std::string root = realFolder;
		// The root is handled apart because adding a slash to it would give "//", which no parent
		// starts with. Otherwise the slash keeps siblings out: for "/home/a" the first 8
		// characters of the parent must be "/home/a/", so "/home/a/docs" passes and "/home/ab"
		// does not.
		if (root == "/")
			below = true;
		else
			below = parent == root || parent.compare(0, root.size() + 1, root + "/") == 0;
	}
	free(realFolder);
	return below;
}

bool
BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (fStatus != B_OK || path == NULL || path[0] == '\0')
		return false;
	std::string host;
	if (HostPathIn(this, path, host) != B_OK)
		return false;
	return IsBelow(host, fHostPath) && IsFlavor(host, nodeFlags);
}

bool
BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (fStatus != B_OK || entry == NULL)
		return false;
	std::string host;
	if (BPrivate::HostPathOfEntry(entry, host) != B_OK)
		return false;
	return IsBelow(host, fHostPath) && IsFlavor(host, nodeFlags);
}

// NULL stands for the end and for a failure alike. The record belongs to the stream and holds only
// until the next read or the closing of fDir, so callers use or copy it at once.
struct dirent*
BDirectory::NextEntry()
{
	if (fDir == NULL) {
		// A descriptor of its own, so the walk's position is not shared with copies.
		int fd = openat(fFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			return NULL;
		fDir = fdopendir(fd);
		if (fDir == NULL) {
			close(fd);
			return NULL;
		}
	}
	while (struct dirent* entry = readdir(fDir)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			return entry;
	}
	return NULL;
}

status_t
BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	entry->Unset();
	if (fStatus != B_OK)
		return fStatus;
	struct dirent* next = NextEntry();
	if (next == NULL)
		return B_ENTRY_NOT_FOUND;
	return entry->SetTo(this, next->d_name, traverse);
}

status_t
BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	struct dirent* next = NextEntry();
	if (next == NULL)
		return B_ENTRY_NOT_FOUND;
	return BPrivate::RefOfHostPath(fHostPath + "/" + next->d_name, ref);
}

// Packs up to `count` records one behind the other, each d_reclen bytes long. The result is the
// number packed, 0 at the end of the folder, or B_BAD_VALUE when not even the first record fits.
int32
BDirectory::GetNextDirents(struct dirent* buffer, size_t bufferSize, int32 count)
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	int32 found = 0;
	char* out = (char*)buffer;
	while (found < count) {
		// Taken before the read, because NextEntry has already moved past the entry when its size
		// becomes known.
		long position = fDir != NULL ? telldir(fDir) : 0;
		struct dirent* next = NextEntry();
		if (next == NULL)
			break;
		size_t nameLength = strlen(next->d_name);
		size_t size = offsetof(struct dirent, d_name) + nameLength + 1;
		// Rounds up so that the next record starts aligned. With d_name at offset 19 and an
		// alignment of 8, the name "notes" needs 19 + 5 + 1 = 25 bytes and takes 32.
		size = (size + alignof(struct dirent) - 1) & ~(alignof(struct dirent) - 1);
		if (size > bufferSize) {
			// Keep it for the next call.
			seekdir(fDir, position);
			if (found == 0)
				return B_BAD_VALUE;
			break;
		}
		struct dirent* record = (struct dirent*)out;
		record->d_ino = next->d_ino;
		record->d_off = next->d_off;
		record->d_type = next->d_type;
		record->d_reclen = size;
		memcpy(record->d_name, next->d_name, nameLength + 1);
		out += size;
		bufferSize -= size;
		found++;
	}
	return found;
}

status_t
BDirectory::Rewind()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fDir != NULL)
		rewinddir(fDir);
	return B_OK;
}

int32
BDirectory::CountEntries()
{
	if (fStatus != B_OK)
		return fStatus;
	// Counting uses the shared position, so a walk under way starts over afterwards.
	Rewind();
	int32 count = 0;
	while (NextEntry() != NULL)
		count++;
	Rewind();
	return count;
}

status_t
BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string host;
	status_t status = HostPathIn(this, path, host);
	if (status != B_OK)
		return status;
	// Makes one level only, with the umask applied. A name already taken is an error, even when it
	// is a folder.
	if (mkdir(host.c_str(), 0777) != 0)
		return be_status_from_errno(errno);
	if (dir == NULL)
		return B_OK;
	entry_ref ref;
	status = BPrivate::RefOfHostPath(host, &ref);
	if (status != B_OK)
		return status;
	return dir->SetTo(&ref);
}

status_t
BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (fStatus != B_OK)
		return fStatus;
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
	BFile created;
	// Without a `file` from the caller a local one does the creating. Unless `failIfExists` is
	// set, an existing file is emptied.
	BFile* target = file != NULL ? file : &created;
	return target->SetTo(this, path, mode);
}

BDirectory&
BDirectory::operator=(const BDirectory& other)
{
	// Without this test, assigning an object to itself would unset it before the copy.
	if (this != &other) {
		Unset();
		BNode::operator=(other);
	}
	return *this;
}
