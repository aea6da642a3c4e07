// The MIME database's folder and its type nodes.
#include "storage/MimeDatabase.h"

#include <Entry.h>
#include <FindDirectory.h>
#include <MimeType.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "storage/BootVolume.h"
#include "storage/StoragePaths.h"

namespace BPrivate {

namespace {

const char kDatabasePath[] = "/boot/home/config/settings/beos_mime";

std::string
Lowercase(const char* text)
{
	std::string result = text;
	// The cast keeps bytes above 0x7F from turning into negative values, which tolower() does not
	// accept.
	for (char& c : result)
		c = tolower((unsigned char)c);
	return result;
}

// Node names are lowercase, so this attribute is where the type's original case survives;
// InstalledName() reads it back. The lengths include the terminating NUL.
status_t
WriteTypeAttributes(const std::string& hostPath, const char* type)
{
	BNode node;
	status_t status = OpenHostNode(hostPath, node);
	if (status != B_OK)
		return status;
	ssize_t written = node.WriteAttr(kMimeTypeNameAttr, B_STRING_TYPE, 0, type, strlen(type) + 1);
	if (written >= 0) {
		written = node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, B_META_MIME_TYPE,
								 strlen(B_META_MIME_TYPE) + 1);
	}
	return written < 0 ? (status_t)written : B_OK;
}

} // namespace

// An empty path is how MimeTypeNodePath() refuses a name, so it is reported as an entry that does
// not exist.
status_t
OpenHostNode(const std::string& hostPath, BNode& node)
{
	if (hostPath.empty())
		return B_ENTRY_NOT_FOUND;
	entry_ref ref;
	status_t status = RefOfHostPath(hostPath, &ref);
	if (status != B_OK)
		return status;
	return node.SetTo(&ref);
}

// "Text/Plain" becomes folder + "/text/plain", and "Text" alone becomes the supertype's folder,
// folder + "/text". An empty result means the name was refused, and callers have to check for it.
std::string
MimeTypeNodePath(const std::string& folder, const char* type)
{
	// "." and ".." are valid type strings, but as names they would lead out of the database.
	std::string name = Lowercase(type);
	size_t slash = name.find('/');
	for (const std::string& part :
		 {name.substr(0, slash),
		  slash == std::string::npos ? std::string() : name.substr(slash + 1)}) {
		if (part == "." || part == "..")
			return std::string();
	}
	return folder + "/" + name;
}

status_t
MimeDatabaseFolder(std::string& folder)
{
	folder = HostPath(kDatabasePath);
	struct stat info;
	if (stat(folder.c_str(), &info) == 0)
		return S_ISDIR(info.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
	if (errno != ENOENT)
		return be_status_from_errno(errno);

	// First use in this boot folder: fill a fresh folder beside it and move it in place in
	// one step, so a process running at the same time never sees half a database.
	BPath settings;
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
	if (status != B_OK)
		return status;
	// mkdtemp() replaces the six X's in place. The folder lies beside the final one because
	// rename() cannot cross file systems.
	std::string pattern = folder + ".new-XXXXXX";
	if (mkdtemp(pattern.data()) == NULL)
		return be_status_from_errno(errno);
	// mkdtemp() creates the folder with mode 0700, closed to other users.
	chmod(pattern.c_str(), 0755);
	status = InstallShippedMimeTypes(pattern);
	// rename() fails with ENOTEMPTY or EEXIST when a filled folder is already there. Another
	// process was then first: its database is used and this copy is dropped.
	if (status == B_OK && rename(pattern.c_str(), folder.c_str()) != 0 && errno != ENOTEMPTY &&
		errno != EEXIST) {
		status = be_status_from_errno(errno);
	}
	std::error_code error;
	// After a successful rename nothing is left under this name. The error argument keeps a failed
	// cleanup from throwing, and the status ignores it.
	std::filesystem::remove_all(pattern, error);
	return status;
}

// A supertype is a folder, a full type is an empty file inside it, and their data lives in
// attributes. The two flags tell UninstallMimeType() what this call made; they are cleared first,
// so they hold on every return.
status_t
InstallMimeType(const std::string& folder, const char* type, bool* madeType, bool* madeSupertype)
{
	if (madeType != NULL)
		*madeType = false;
	if (madeSupertype != NULL)
		*madeSupertype = false;
	if (!BMimeType::IsValid(type))
		return B_BAD_VALUE;

	std::string path = MimeTypeNodePath(folder, type);
	if (path.empty())
		return B_BAD_VALUE;
	struct stat info;
	if (lstat(path.c_str(), &info) == 0)
		return B_FILE_EXISTS;

	const char* slash = strchr(type, '/');
	std::string supertype = slash != NULL ? std::string(type, slash - type) : type;
	std::string superPath = MimeTypeNodePath(folder, supertype.c_str());
	bool superMade = false;
	if (lstat(superPath.c_str(), &info) != 0) {
		if (mkdir(superPath.c_str(), 0755) == 0)
			superMade = true;
		else if (errno != EEXIST)
			return be_status_from_errno(errno);
		status_t status = WriteTypeAttributes(superPath, supertype.c_str());
		if (status != B_OK) {
			// Only a folder made by this call is taken back, and rmdir() leaves it alone if
			// another process has put a type in it meanwhile.
			if (superMade)
				rmdir(superPath.c_str());
			return status;
		}
	}

	status_t status = B_OK;
	if (slash != NULL) {
		// O_EXCL makes the open fail if another process created the type after the lstat() above.
		int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
		if (fd < 0) {
			status = be_status_from_errno(errno);
		} else {
			close(fd);
			status = WriteTypeAttributes(path, type);
			if (status != B_OK)
				unlink(path.c_str());
		}
	}
	if (status != B_OK) {
		if (superMade)
			rmdir(superPath.c_str());
		return status;
	}
	if (madeType != NULL)
		*madeType = true;
	// For "text" the folder is the type itself and only madeType is set. For "text/plain" in a new
	// folder both flags are set.
	if (madeSupertype != NULL)
		*madeSupertype = superMade && slash != NULL;
	return B_OK;
}

// The type goes before its supertype because rmdir() takes only an empty folder; if the type
// cannot be removed, the folder stays. InstallMimeType() sets madeSupertype only for a type with a
// slash, so strchr() finds one here.
void
UninstallMimeType(const std::string& folder, const char* type, bool madeType, bool madeSupertype)
{
	std::string path = MimeTypeNodePath(folder, type);
	if (madeType && remove(path.c_str()) != 0)
		return;
	if (madeSupertype) {
		const char* slash = strchr(type, '/');
		rmdir(MimeTypeNodePath(folder, std::string(type, slash - type).c_str()).c_str());
	}
}

} // namespace BPrivate
