// Paths and refs at the storage kit's edge.
#include "storage/StoragePaths.h"

#include <Entry.h>
#include <StorageDefs.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "storage/BootVolume.h"

namespace BPrivate {

std::string
NormalizedPath(const std::string& path)
{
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
		return HostPath(NormalizedPath(path).c_str());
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
	hostPath = NormalizedPath(std::string(ref->directory_path) + "/" + ref->name);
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

status_t
RefOfHostPath(const std::string& hostPath, entry_ref* ref)
{
	std::string folder, leaf;
	SplitPath(hostPath, folder, leaf);
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	struct stat info;
	if (stat(folder.c_str(), &info) != 0)
		return be_status_from_errno(errno);
	if (!S_ISDIR(info.st_mode))
		return B_NOT_A_DIRECTORY;
	char* real = realpath(folder.c_str(), NULL);
	if (real == NULL)
		return be_status_from_errno(errno);
	ref->device = (int32)info.st_dev;
	ref->directory = (int64)info.st_ino;
	status_t status = ref->set_name(leaf.c_str());
	if (status == B_OK)
		status = ref->set_directory_path(real);
	free(real);
	return status;
}

} // namespace BPrivate
