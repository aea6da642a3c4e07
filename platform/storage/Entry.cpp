// BEntry: an entry (a name in a folder), which may or may not exist.
#include <Entry.h>

#include <Directory.h>
#include <Node.h>
#include <Path.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/NodeChanges.h"
#include "storage/NodePaths.h"
#include "storage/StoragePaths.h"

// Names a place in a folder by an entry_ref and a status, without holding anything open. The SetTo
// variants all lead to SetToHostPath, which follows links when asked and stores the ref, even when
// nothing exists there. Queries rebuild the host path from the ref and call lstat anew each time,
// so their answers follow the file system as it changes. Rename and MoveTo share MoveToHostPath,
// which points the ref at the new place, while Remove leaves the ref as it was.
status_t
get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == NULL || ref == NULL)
		return B_BAD_VALUE;
	std::string host = BPrivate::AbsoluteHostPath(path);
	if (host.empty())
		return B_BAD_VALUE;
	return BPrivate::RefOfHostPath(host, ref);
}

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& other) : fRef(other.fRef), fStatus(other.fStatus) {}

BEntry::~BEntry() {}

status_t
BEntry::InitCheck() const
{
	return fStatus;
}

// A dangling link exists, since the link itself is looked at. An entry that was not set does not.
bool
BEntry::Exists() const
{
	struct stat info;
	return GetStat(&info) == B_OK;
}

status_t
BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	std::string host;
	status_t found = BNode::HostPathIn(dir, path, host);
	return SetToHostPath(found, host, traverse);
}

status_t
BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	std::string host;
	status_t found = BPrivate::HostPathOfRef(ref, host);
	return SetToHostPath(found, host, traverse);
}

status_t
BEntry::SetTo(const char* path, bool traverse)
{
	return SetTo(NULL, path, traverse);
}

void
BEntry::Unset()
{
	fRef = entry_ref();
	fStatus = B_NO_INIT;
}

status_t
BEntry::SetToHostPath(status_t found, std::string hostPath, bool traverse)
{
	Unset();
	if (found != B_OK)
		return fStatus = found;
	// Each round replaces the path by the target of the link it names. A missing name ends the
	// loop without an error, as an entry need not exist.
	for (int links = 0; traverse; links++) {
		struct stat info;
		if (lstat(hostPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
			break;
		// Tested only once another link is found, so exactly B_MAX_SYMLINKS links may be followed.
		// Links in a circle end here.
		if (links == B_MAX_SYMLINKS)
			return fStatus = B_LINK_LIMIT;
		char target[PATH_MAX];
		// readlink writes no NUL, so one byte is kept free for it.
		ssize_t length = readlink(hostPath.c_str(), target, sizeof(target) - 1);
		if (length < 0)
			return fStatus = be_status_from_errno(errno);
		target[length] = '\0';
		std::string folder, leaf;
		BPrivate::SplitPath(hostPath, folder, leaf);
		// A relative target counts from the link's own folder: "/a/b/link" pointing to "../c"
		// gives "/a/b/../c" before normalizing.
		hostPath = BPrivate::NormalizedPath(target[0] == '/' ? target : folder + "/" + target);
	}
	return fStatus = BPrivate::RefOfHostPath(hostPath, &fRef);
}

status_t
BEntry::GetStat(struct stat* info) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (info == NULL)
		return B_BAD_VALUE;
	std::string host;
	BPrivate::HostPathOfRef(&fRef, host);
	if (lstat(host.c_str(), info) != 0)
		return be_status_from_errno(errno);
	return B_OK;
}

status_t
BEntry::GetNodeRef(node_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	struct stat info;
	if (status_t status = GetStat(&info); status != B_OK)
		return status;
	*ref = node_ref(info.st_dev, info.st_ino);
	std::string host;
	BPrivate::HostPathOfRef(&fRef, host);
	// Device and inode number alone do not lead back to a name, so the path is handed over along
	// with them.
	BPrivate::RememberNodePath(*ref, host);
	return B_OK;
}

bool
BEntry::IsFile() const
{
	struct stat info;
	// Regular files only: for a device, socket or pipe this, IsDirectory and IsSymLink are all
	// false.
	return GetStat(&info) == B_OK && S_ISREG(info.st_mode);
}

bool
BEntry::IsDirectory() const
{
	struct stat info;
	return GetStat(&info) == B_OK && S_ISDIR(info.st_mode);
}

bool
BEntry::IsSymLink() const
{
	struct stat info;
	return GetStat(&info) == B_OK && S_ISLNK(info.st_mode);
}

status_t
BEntry::GetRef(entry_ref* ref) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (ref == NULL)
		return B_BAD_VALUE;
	*ref = fRef;
	return B_OK;
}

status_t
BEntry::GetPath(BPath* path) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == NULL)
		return B_BAD_VALUE;
	return path->SetTo(&fRef);
}

// Sets an entry or a folder to the parent of the ref's entry.
template <typename Target>
static status_t
SetToParent(const entry_ref& ref, Target* target)
{
	if (target == NULL)
		return B_BAD_VALUE;
	// The root has no parent.
	if (strcmp(ref.name, ".") == 0) {
		target->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	// Built apart from the target, which may be the very entry that `ref` belongs to.
	entry_ref parent;
	status_t status = BPrivate::RefOfHostPath(ref.directory_path, &parent);
	if (status != B_OK)
		return status;
	return target->SetTo(&parent);
}

status_t
BEntry::GetParent(BEntry* entry) const
{
	if (fStatus != B_OK)
		return fStatus;
	return SetToParent(fRef, entry);
}

status_t
BEntry::GetParent(BDirectory* dir) const
{
	if (fStatus != B_OK)
		return fStatus;
	return SetToParent(fRef, dir);
}

status_t
BEntry::GetName(char* buffer) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == NULL)
		return B_BAD_VALUE;
	// The buffer must have room for B_FILE_NAME_LENGTH bytes. A longer name is cut, and the NUL is
	// written in either case.
	snprintf(buffer, B_FILE_NAME_LENGTH, "%s", fRef.name);
	return B_OK;
}

status_t
BEntry::Rename(const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	// A relative path counts from the entry's folder, not from the working directory: renaming
	// "/a/b/c" to "d" gives "/a/b/d".
	std::string host =
		path[0] == '/' ? BPrivate::AbsoluteHostPath(path)
					   : BPrivate::NormalizedPath(std::string(fRef.directory_path) + "/" + path);
	return MoveToHostPath(host, clobber);
}

status_t
BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (dir == NULL || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	std::string host;
	// With no path the entry keeps its name in the new folder.
	status_t status = BNode::HostPathIn(dir, path != NULL ? path : fRef.name, host);
	if (status != B_OK)
		return status;
	return MoveToHostPath(host, clobber);
}

status_t
BEntry::MoveToHostPath(const std::string& hostPath, bool clobber)
{
	std::string from;
	BPrivate::HostPathOfRef(&fRef, from);
	// Runs before the rename, as in Remove, while the old path still leads to the node.
	BNode::OpenWaitingNodes();
	BPrivate::CountNodeChange();
	// RENAME_NOREPLACE lets the kernel refuse a taken name in the same step as the move, so
	// nothing can slip in between a check and the rename. With `clobber` an existing file or empty
	// folder is replaced.
	unsigned flags = clobber ? 0 : RENAME_NOREPLACE;
	if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, hostPath.c_str(), flags) != 0)
		return be_status_from_errno(errno);
	entry_ref moved;
	status_t status = BPrivate::RefOfHostPath(hostPath, &moved);
	if (status == B_OK)
		fRef = moved;
	return status;
}

status_t
BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	std::string host;
	BPrivate::HostPathOfRef(&fRef, host);
	BNode::OpenWaitingNodes();
	BPrivate::CountNodeChange();
	if (unlink(host.c_str()) == 0)
		return B_OK;
	// Linux answers EISDIR when unlink meets a folder. rmdir takes only an empty one, and when it
	// fails its own errno is the one reported below.
	if (errno == EISDIR && rmdir(host.c_str()) == 0)
		return B_OK;
	return be_status_from_errno(errno);
}

bool
BEntry::operator==(const BEntry& other) const
{
	// Two entries that are not set are equal, whatever their statuses. Set ones compare by place,
	// so two hard links to one file differ.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fRef == other.fRef;
}

BEntry&
BEntry::operator=(const BEntry& other)
{
	if (this != &other) {
		fRef = other.fRef;
		fStatus = other.fStatus;
	}
	return *this;
}
