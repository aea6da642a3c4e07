// A type's attribute descriptions changed by several processes at once: what one of them
// appended to the descriptions it read is added to those stored meanwhile by the others.
#include "storage/MimeDatabase.h"

#include <Message.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace BPrivate {

namespace {

const char kAttrNameField[] = "attr:name";
const char kAttrPrefix[] = "attr:";

int32
CountDescriptions(const BMessage& info)
{
	type_code type;
	int32 count = 0;
	return info.GetInfo(kAttrNameField, &type, &count) == B_OK ? count : 0;
}

bool
HasDescription(const BMessage& info, const char* name)
{
	const char* present;
	for (int32 i = 0; info.FindString(kAttrNameField, i, &present) == B_OK; i++) {
		if (strcmp(present, name) == 0)
			return true;
	}
	return false;
}

// Whether `mine` is `base` with descriptions appended: every "attr:" field of base is a
// prefix of the same field in mine, which has a value more for each appended description
// or, when the appended ones leave it out (such as "attr:extra"), just the values of base.
bool
OnlyAppends(const BMessage& base, const BMessage& mine)
{
	int32 baseCount = CountDescriptions(base);
	int32 mineCount = CountDescriptions(mine);
	if (mineCount <= baseCount)
		return false;
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; mine.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		if (strncmp(name, kAttrPrefix, strlen(kAttrPrefix)) != 0)
			continue;
		type_code baseType;
		int32 baseFieldCount = 0;
		if (base.GetInfo(name, &baseType, &baseFieldCount) != B_OK)
			baseFieldCount = 0;
		bool appended = count == mineCount && baseFieldCount == baseCount;
		if (!appended && count != baseFieldCount)
			return false;
		for (int32 k = 0; k < baseFieldCount; k++) {
			const void* mineData;
			const void* baseData;
			ssize_t mineSize;
			ssize_t baseSize;
			if (mine.FindData(name, type, k, &mineData, &mineSize) != B_OK ||
				base.FindData(name, type, k, &baseData, &baseSize) != B_OK ||
				mineSize != baseSize || memcmp(mineData, baseData, mineSize) != 0)
				return false;
		}
	}
	return true;
}

} // namespace

status_t
MergeAppendedAttrInfo(const BMessage& base, const BMessage& mine, const BMessage& current,
					  BMessage* merged)
{
	if (!OnlyAppends(base, mine))
		return B_BAD_VALUE;
	*merged = current;
	const char* appended;
	for (int32 k = CountDescriptions(base); mine.FindString(kAttrNameField, k, &appended) == B_OK;
		 k++) {
		if (HasDescription(current, appended))
			return B_FILE_EXISTS;
		char* name;
		type_code type;
		int32 count;
		for (int32 i = 0; mine.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
			const void* data;
			ssize_t size;
			if (strncmp(name, kAttrPrefix, strlen(kAttrPrefix)) != 0 ||
				mine.FindData(name, type, k, &data, &size) != B_OK)
				continue;
			status_t status = merged->AddData(name, type, data, size, false);
			if (status != B_OK)
				return status;
		}
	}
	return B_OK;
}

MimeDatabaseLock::MimeDatabaseLock(const std::string& folder)
	: fFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
	while (fFd >= 0 && flock(fFd, LOCK_EX) != 0 && errno == EINTR) {
	}
}

MimeDatabaseLock::~MimeDatabaseLock()
{
	if (fFd >= 0)
		close(fFd);
}

} // namespace BPrivate
