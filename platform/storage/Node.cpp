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

#include "storage/Attributes.h"
#include "storage/StoragePaths.h"

BNode::BNode() : fFd(-1), fStatus(B_NO_INIT), fIsLink(false), fNextAttr(0), fAttrsListed(false) {}

BNode::BNode(const entry_ref* ref) : BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) : BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path) : BNode()
{
	SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path) : BNode()
{
	SetTo(dir, path);
}

BNode::BNode(const BNode& other) : BNode()
{
	*this = other;
}

BNode::~BNode()
{
	Unset();
}

status_t
BNode::SetTo(const entry_ref* ref)
{
	std::string host;
	status_t found = BPrivate::HostPathOfRef(ref, host);
	return OpenNode(found, host);
}

status_t
BNode::SetTo(const BEntry* entry)
{
	std::string host;
	status_t found = BPrivate::HostPathOfEntry(entry, host);
	return OpenNode(found, host);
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
	return OpenNode(found, host);
}

void
BNode::Unset()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fStatus = B_NO_INIT;
	fIsLink = false;
	fHostPath.clear();
	fAttrNames.clear();
	fNextAttr = 0;
	fAttrsListed = false;
}

status_t
BNode::InitCheck() const
{
	return fStatus;
}

status_t
BNode::HostPathIn(const BDirectory* dir, const char* path, std::string& hostPath)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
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
BNode::OpenNode(status_t found, const std::string& hostPath)
{
	Unset();
	if (found != B_OK)
		return fStatus = found;
	// Read-write where allowed, else read-only; never blocking on a FIFO.
	int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
	int fd = open(hostPath.c_str(), O_RDWR | flags);
	if (fd < 0 && (errno == EISDIR || errno == EACCES || errno == EROFS || errno == ETXTBSY))
		fd = open(hostPath.c_str(), O_RDONLY | flags);
	if (fd < 0 && errno == ELOOP) {
		// The leaf is a link: the node is the link itself.
		fd = open(hostPath.c_str(), O_PATH | flags);
		if (fd >= 0)
			fIsLink = true;
	}
	return SetOpened(fd, fd >= 0 ? B_OK : be_status_from_errno(errno), hostPath);
}

status_t
BNode::SetOpened(int fd, status_t status, const std::string& hostPath)
{
	fFd = fd;
	fStatus = status;
	if (status == B_OK)
		fHostPath = hostPath;
	return status;
}

status_t
BNode::GetStat(struct stat* info) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (info == NULL)
		return B_BAD_VALUE;
	if (fstat(fFd, info) != 0)
		return be_status_from_errno(errno);
	return B_OK;
}

status_t
BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (fStatus != B_OK)
		return B_FILE_ERROR;
	if (name == NULL || info == NULL)
		return B_BAD_VALUE;
	// Linux keeps no user attributes on links.
	if (fIsLink)
		return name[0] == '\0' ? B_BAD_VALUE : B_ENTRY_NOT_FOUND;
	type_code type;
	std::vector<uint8> data;
	status_t status = BPrivate::ReadAttribute(fFd, name, type, data);
	if (status != B_OK)
		return status;
	info->type = type;
	info->size = data.size();
	return B_OK;
}

ssize_t
BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer, size_t length) const
{
	if (fStatus != B_OK)
		return B_FILE_ERROR;
	if (name == NULL || offset < 0 || (buffer == NULL && length > 0))
		return B_BAD_VALUE;
	if (fIsLink)
		return name[0] == '\0' ? B_BAD_VALUE : B_ENTRY_NOT_FOUND;
	type_code type;
	std::vector<uint8> data;
	status_t status = BPrivate::ReadAttribute(fFd, name, type, data);
	if (status != B_OK)
		return status;
	if ((uint64)offset >= data.size())
		return 0;
	size_t count = std::min(length, data.size() - (size_t)offset);
	memcpy(buffer, data.data() + offset, count);
	return count;
}

ssize_t
BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length)
{
	if (fStatus != B_OK)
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
			oldType = type;
			status = B_OK;
		}
		if (status != B_OK)
			return status;
		if (data.size() < offset + length)
			data.resize(offset + length);
		if (length > 0)
			memcpy(data.data() + offset, buffer, length);
		status = BPrivate::WriteAttribute(fFd, name, oldType, data.data(), data.size());
	}
	if (status != B_OK)
		return status;
	return length;
}

status_t
BNode::RemoveAttr(const char* name)
{
	if (fStatus != B_OK)
		return B_FILE_ERROR;
	if (name == NULL)
		return B_BAD_VALUE;
	if (fIsLink)
		return name[0] == '\0' ? B_BAD_VALUE : B_ENTRY_NOT_FOUND;
	return BPrivate::RemoveAttribute(fFd, name);
}

status_t
BNode::GetNextAttrName(char* buffer)
{
	if (fStatus != B_OK)
		return B_FILE_ERROR;
	if (buffer == NULL)
		return B_BAD_VALUE;
	if (!fAttrsListed) {
		// The names are taken once per round, so writes during a walk do not disturb it.
		if (!fIsLink) {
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
	if (fStatus != B_OK)
		return B_FILE_ERROR;
	fAttrNames.clear();
	fAttrsListed = false;
	fNextAttr = 0;
	return B_OK;
}

BNode&
BNode::operator=(const BNode& other)
{
	if (this == &other)
		return *this;
	Unset();
	if (other.fStatus != B_OK) {
		fStatus = other.fStatus;
		return *this;
	}
	int fd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
	fIsLink = other.fIsLink;
	SetOpened(fd, fd >= 0 ? B_OK : be_status_from_errno(errno), other.fHostPath);
	return *this;
}

bool
BNode::operator==(const BNode& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	struct stat mine, theirs;
	if (fstat(fFd, &mine) != 0 || fstat(other.fFd, &theirs) != 0)
		return false;
	return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}
