// find_directory and create_directory.
#include <FindDirectory.h>

#include <Path.h>

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include "storage/StoragePaths.h"

namespace {

struct Folder
{
	directory_which which;
	const char* path;
};

// These are the platform's own paths; create_directory() turns them into host paths. A constant
// without a row here ends as B_BAD_VALUE in find_directory().
const Folder kFolders[] = {
	{B_DESKTOP_DIRECTORY, "/boot/home/Desktop"},
	{B_TRASH_DIRECTORY, "/boot/home/Desktop/Trash"},
	{B_SYSTEM_DIRECTORY, "/boot/system"},
	{B_USER_DIRECTORY, "/boot/home"},
	{B_USER_CONFIG_DIRECTORY, "/boot/home/config"},
	{B_USER_ADDONS_DIRECTORY, "/boot/home/config/add-ons"},
	{B_USER_BOOT_DIRECTORY, "/boot/home/config/boot"},
	{B_USER_FONTS_DIRECTORY, "/boot/home/config/fonts"},
	{B_USER_LIB_DIRECTORY, "/boot/home/config/lib"},
	{B_USER_SETTINGS_DIRECTORY, "/boot/home/config/settings"},
	{B_USER_DESKBAR_DIRECTORY, "/boot/home/config/be"},
};

const char*
FolderPath(directory_which which)
{
	for (const Folder& folder : kFolders) {
		if (folder.which == which)
			return folder.path;
	}
	return NULL;
}

} // namespace

status_t
find_directory(directory_which which, BPath* path, bool create, BVolume*)
{
	if (path == NULL)
		return B_BAD_VALUE;
	const char* folder = FolderPath(which);
	if (folder == NULL)
		return B_BAD_VALUE;
	// Without `create`, nothing here checks that the folder exists.
	if (create) {
		status_t status = create_directory(folder, 0755);
		if (status != B_OK)
			return status;
	}
	return path->SetTo(folder);
}

status_t
find_directory(directory_which which, dev_t, bool create, char* path, int32 length)
{
	if (path == NULL || length <= 0)
		return B_BAD_VALUE;
	BPath found;
	status_t status = find_directory(which, &found, create);
	if (status != B_OK)
		return status;
	// snprintf() returns the full length without the NUL. "/boot/home" has 10 characters, so it
	// needs a length of 11; with 10 the buffer gets a cut but terminated path and the call fails.
	if (snprintf(path, length, "%s", found.Path()) >= length)
		return B_NAME_TOO_LONG;
	return B_OK;
}

status_t
create_directory(const char* path, mode_t mode)
{
	std::string host = BPrivate::AbsoluteHostPath(path);
	if (host.empty())
		return B_BAD_VALUE;
	// Each folder from the top down: made, or there already.
	for (size_t end = 1; end <= host.size(); end++) {
		// Starting at 1 skips the leading slash, so mkdir() never gets an empty name. For "/a/b"
		// the parts are "/a" at end 2 and "/a/b" at end 4.
		if (end != host.size() && host[end] != '/')
			continue;
		std::string part = host.substr(0, end);
		if (mkdir(part.c_str(), mode) == 0)
			continue;
		// Making first and looking afterwards means that a folder another process creates at the
		// same moment is no error.
		if (errno != EEXIST)
			return be_status_from_errno(errno);
		struct stat info;
		// stat() follows links, so a link to a folder is accepted as a folder.
		if (stat(part.c_str(), &info) != 0)
			return be_status_from_errno(errno);
		if (!S_ISDIR(info.st_mode))
			return B_NOT_A_DIRECTORY;
	}
	return B_OK;
}
