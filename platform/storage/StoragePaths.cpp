// Paths and refs at the storage kit's edge.
#include "storage/StoragePaths.h"

#include <Entry.h>
#include <StorageDefs.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "storage/BootVolume.h"

namespace BPrivate {

// Whether the path has no empty, "." or ".." part and no trailing slash.
static bool
IsNormal(std::string_view path)
{
	if (path.empty())
		return false;
	if (path == "/")
		return true;
	size_t start = path[0] == '/' ? 1 : 0;
	while (true) {
		size_t end = path.find('/', start);
		size_t length = (end == std::string_view::npos ? path.size() : end) - start;
		if (length == 0 || (length == 1 && path[start] == '.') ||
			(length == 2 && path[start] == '.' && path[start + 1] == '.'))
			return false;
		if (end == std::string_view::npos)
			return true;
		start = end + 1;
	}
}

std::string
NormalizedPath(const std::string& path)
{
	// Most paths come normal already.
	if (IsNormal(path))
		return path;
	bool absolute = !path.empty() && path[0] == '/';
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string part = path.substr(start, end - start);
		if (part == "..") {
			if (!parts.empty() && parts.back() != "..")
				parts.pop_back();
			else if (!absolute)
				parts.push_back(part);
		} else if (!part.empty() && part != ".") {
			parts.push_back(part);
		}
		start = end + 1;
	}
	std::string result = absolute ? "/" : "";
	for (size_t i = 0; i < parts.size(); i++) {
		if (i > 0)
			result += '/';
		result += parts[i];
	}
	// One-character strings are assigned as characters throughout: GCC 12 at -O3 warns
	// falsely (-Wrestrict) about assigning such short literals.
	if (result.empty())
		result.assign(1, '.');
	return result;
}

std::string
AbsoluteHostPath(const char* path)
{
	if (path == NULL || path[0] == '\0')
		return std::string();
	// Normalised before mapping, so "/boot/.." is the platform's root, not the boot
	// folder's parent.
	if (path[0] == '/')
		return HostPath(IsNormal(path) ? path : NormalizedPath(path).c_str());
	char* current = getcwd(NULL, 0);
	if (current == NULL)
		return std::string();
	std::string host = std::string(current) + "/" + path;
	free(current);
	return NormalizedPath(host);
}

void
SplitPath(const std::string& path, std::string& folder, std::string& leaf)
{
	if (path == "/") {
		folder.assign(1, '/');
		leaf.assign(1, '.');
		return;
	}
	size_t slash = path.rfind('/');
	if (slash == std::string::npos) {
		folder.assign(1, '.');
		leaf = path;
		return;
	}
	folder = slash == 0 ? "/" : path.substr(0, slash);
	leaf = path.substr(slash + 1);
}

status_t
HostPathOfRef(const entry_ref* ref, std::string& hostPath)
{
	if (ref == NULL || ref->name == NULL || ref->name[0] == '\0')
		return B_BAD_VALUE;
	if (ref->directory_path == NULL || ref->directory_path[0] != '/')
		return B_ENTRY_NOT_FOUND;
	hostPath.assign(ref->directory_path);
	hostPath += '/';
	hostPath += ref->name;
	if (!IsNormal(hostPath))
		hostPath = NormalizedPath(hostPath);
	return B_OK;
}

status_t
HostPathOfEntry(const BEntry* entry, std::string& hostPath)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	entry_ref ref;
	status_t status = entry->GetRef(&ref);
	if (status != B_OK)
		return status;
	return HostPathOfRef(&ref, hostPath);
}

// The folder's node and its canonical path. The kernel names an open folder by that path,
// which costs one lookup where realpath looks up every component again; realpath stays for
// a system without /proc.
static status_t
ResolveFolder(const std::string& folder, struct stat* info, std::string& real)
{
	int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return be_status_from_errno(errno);
	status_t status = fstat(fd, info) == 0 ? B_OK : be_status_from_errno(errno);
	char link[32];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	char target[PATH_MAX];
	ssize_t length = status == B_OK ? readlink(link, target, sizeof(target)) : -1;
	close(fd);
	if (status != B_OK)
		return status;
	// A folder removed meanwhile reads as "PATH (deleted)": realpath then says what holds.
	if (length > 0 && length < (ssize_t)sizeof(target) && target[0] == '/' &&
		std::string_view(target, length).find(" (deleted)") == std::string_view::npos) {
		real.assign(target, length);
		return B_OK;
	}
	char* resolved = realpath(folder.c_str(), NULL);
	if (resolved == NULL)
		return be_status_from_errno(errno);
	real = resolved;
	free(resolved);
	return B_OK;
}

status_t
RefOfHostPath(const std::string& hostPath, entry_ref* ref)
{
	std::string folder, leaf;
	SplitPath(hostPath, folder, leaf);
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	struct stat info;
	std::string real;
	status_t status = ResolveFolder(folder, &info, real);
	if (status != B_OK)
		return status;
	ref->device = (int32)info.st_dev;
	ref->directory = (int64)info.st_ino;
	status = ref->set_name(leaf.c_str());
	if (status == B_OK)
		status = ref->set_directory_path(real.c_str());
	return status;
}

} // namespace BPrivate
