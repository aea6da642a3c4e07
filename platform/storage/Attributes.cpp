// The xattr layout of typed attributes.
#include "storage/Attributes.h"

#include "storage/NodeChanges.h"
#include "support/NoMemory.h"

#include <StorageDefs.h>
#include <TypeConstants.h>

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace BPrivate {

namespace {

const char kPrefix[] = "user.be.";
const size_t kPrefixLength = sizeof(kPrefix) - 1;
const size_t kTypeLength = 4;

// Linux desktop tools read a file's type from the freedesktop attribute, so the platform's
// type attribute is mirrored there whenever it is written or removed.
const char kTypeAttribute[] = "BEOS:TYPE";
const char kFreedesktopTypeXattr[] = "user.mime_type";

// Linux counts the prefix in its 255-byte limit.
const size_t kXattrNameSize = 256;

status_t
XattrName(const char* name, char (&xattr)[kXattrNameSize])
{
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (length >= B_ATTR_NAME_LENGTH || length + kPrefixLength >= kXattrNameSize)
		return B_NAME_TOO_LONG;
	memcpy(xattr, kPrefix, kPrefixLength);
	memcpy(xattr + kPrefixLength, name, length + 1);
	return B_OK;
}

// Linux refuses user xattrs on nodes other than files and folders with EPERM; the
// platform's answer to a node that cannot carry attributes is B_NOT_SUPPORTED.
status_t
StatusOf(int error, int fd)
{
	switch (error) {
	case ENODATA:
		return B_ENTRY_NOT_FOUND;
	case ENOTSUP:
		return B_NOT_SUPPORTED;
	case EROFS:
		return B_NOT_ALLOWED;
	case E2BIG:
	case ENOSPC:
		return B_DEVICE_FULL;
	case EPERM: {
		struct stat info;
		if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
			return B_NOT_SUPPORTED;
		return B_NOT_ALLOWED;
	}
	default:
		return be_status_from_errno(error);
	}
}

// The freedesktop attribute holds the type's text without the platform's NUL; an empty type
// leaves none.
status_t
MirrorType(int fd, const void* data, size_t length)
{
	size_t textLength = length > 0 ? strnlen((const char*)data, length) : 0;
	int result = textLength > 0 ? fsetxattr(fd, kFreedesktopTypeXattr, data, textLength, 0)
								: fremovexattr(fd, kFreedesktopTypeXattr);
	if (result != 0 && errno != ENODATA)
		return StatusOf(errno, fd);
	return B_OK;
}

// Most values fit a small buffer and are read with one call; a larger one is asked its size.
// B_ERROR, with errno, when the system refused; B_NO_MEMORY when the value does not fit in
// what memory is left.
template <typename Get>
status_t
ReadValue(Get get, type_code& type, std::vector<uint8>& data)
{
	return UnlessOutOfMemory([&]() -> status_t {
		uint8 small[256];
		const uint8* value = small;
		std::vector<uint8> large;
		ssize_t size = get(small, sizeof(small));
		// Grown between the calls: ask again.
		while (size < 0 && errno == ERANGE) {
			size = get(NULL, 0);
			if (size < 0)
				break;
			large.resize(size);
			size = get(large.data(), large.size());
			value = large.data();
		}
		if (size < 0)
			return B_ERROR;

		if ((size_t)size < kTypeLength) {
			type = B_RAW_TYPE;
			data.assign(value, value + size);
			return B_OK;
		}
		type = (type_code)value[0] << 24 | (type_code)value[1] << 16 | (type_code)value[2] << 8 |
			   (type_code)value[3];
		data.assign(value + kTypeLength, value + size);
		return B_OK;
	});
}

} // namespace

status_t
ReadAttribute(int fd, const char* name, type_code& type, std::vector<uint8>& data)
{
	char xattr[kXattrNameSize];
	status_t status = XattrName(name, xattr);
	if (status != B_OK)
		return status;
	auto get = [&](void* buffer, size_t size) { return fgetxattr(fd, xattr, buffer, size); };
	status = ReadValue(get, type, data);
	return status == B_ERROR ? StatusOf(errno, fd) : status;
}

status_t
ReadAttributeAt(const std::string& hostPath, const char* name, type_code& type,
				std::vector<uint8>& data)
{
	char xattr[kXattrNameSize];
	if (XattrName(name, xattr) != B_OK)
		return B_ERROR;
	auto get = [&](void* buffer, size_t size) {
		return lgetxattr(hostPath.c_str(), xattr, buffer, size);
	};
	status_t status = ReadValue(get, type, data);
	if (status != B_ERROR)
		return status;
	return errno == ENODATA ? B_ENTRY_NOT_FOUND : B_ERROR;
}

status_t
WriteAttribute(int fd, const char* name, type_code type, const void* data, size_t length)
{
	char xattr[kXattrNameSize];
	status_t status = XattrName(name, xattr);
	if (status != B_OK)
		return status;
	if (data == NULL && length > 0)
		return B_BAD_VALUE;
	if (length > kMaxAttributeDataSize)
		return B_DEVICE_FULL;

	std::vector<uint8> value(kTypeLength + length);
	value[0] = type >> 24;
	value[1] = type >> 16;
	value[2] = type >> 8;
	value[3] = type;
	if (length > 0)
		memcpy(value.data() + kTypeLength, data, length);
	CountNodeChange();
	if (fsetxattr(fd, xattr, value.data(), value.size(), 0) != 0)
		return StatusOf(errno, fd);
	if (strcmp(name, kTypeAttribute) == 0)
		return MirrorType(fd, data, length);
	return B_OK;
}

status_t
RemoveAttribute(int fd, const char* name)
{
	char xattr[kXattrNameSize];
	status_t status = XattrName(name, xattr);
	if (status != B_OK)
		return status;
	CountNodeChange();
	if (fremovexattr(fd, xattr) != 0)
		return StatusOf(errno, fd);
	if (strcmp(name, kTypeAttribute) == 0)
		return MirrorType(fd, NULL, 0);
	return B_OK;
}

status_t
ListAttributes(int fd, std::vector<std::string>& names)
{
	return UnlessOutOfMemory([&]() -> status_t {
		std::vector<char> list;
		while (true) {
			ssize_t size = flistxattr(fd, NULL, 0);
			if (size < 0)
				return StatusOf(errno, fd);
			list.resize(size);
			size = flistxattr(fd, list.data(), list.size());
			if (size >= 0) {
				list.resize(size);
				break;
			}
			if (errno != ERANGE)
				return StatusOf(errno, fd);
		}

		names.clear();
		for (size_t start = 0; start < list.size();) {
			const char* entry = list.data() + start;
			size_t length = strnlen(entry, list.size() - start);
			if (length > kPrefixLength && strncmp(entry, kPrefix, kPrefixLength) == 0)
				names.emplace_back(entry + kPrefixLength, length - kPrefixLength);
			start += length + 1;
		}
		return B_OK;
	});
}

} // namespace BPrivate
