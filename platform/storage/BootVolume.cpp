// The boot folder that "/boot" stands for, and the runtime folder of the running applications.
#include "storage/BootVolume.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace BPrivate {

namespace {

const char kBootPrefix[] = "/boot";

std::string
Normalized(const std::string& path)
{
	std::filesystem::path result = std::filesystem::path(path).lexically_normal();
	std::string text = result.string();
	while (text.size() > 1 && text.back() == '/')
		text.pop_back();
	return text;
}

std::string
Absolute(const std::string& path)
{
	if (!path.empty() && path[0] == '/')
		return Normalized(path);
	std::error_code error;
	std::filesystem::path current = std::filesystem::current_path(error);
	if (error)
		return Normalized("/" + path);
	return Normalized((current / path).string());
}

// The rest of path after folder ("" for the folder itself), or false when not below it.
bool
StripFolder(const std::string& path, const std::string& folder, std::string& rest)
{
	if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
		return false;
	if (path.size() == folder.size()) {
		rest.clear();
		return true;
	}
	if (folder == "/") {
		rest = path;
		return true;
	}
	if (path[folder.size()] != '/')
		return false;
	rest = path.substr(folder.size());
	return true;
}

std::string
RealPath(const std::string& path)
{
	char* resolved = realpath(path.c_str(), NULL);
	if (resolved == NULL)
		return path;
	std::string result = resolved;
	free(resolved);
	return result;
}

// FNV-1a: short, stable across runs and builds, enough to tell boot folders apart.
std::string
FolderId(const std::string& path)
{
	uint64_t hash = 14695981039346656037ull;
	for (unsigned char c : path) {
		hash ^= c;
		hash *= 1099511628211ull;
	}
	char text[17];
	snprintf(text, sizeof(text), "%016llx", (unsigned long long)hash);
	return text;
}

// The folder must be ours alone: in /tmp someone else may have made it first, or put a link there.
bool
PrivateFolder(const std::string& path, bool* made)
{
	*made = mkdir(path.c_str(), 0700) == 0;
	if (!*made && errno != EEXIST)
		return false;
	struct stat info;
	if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
		return false;
	if ((info.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0)
		return false;
	return true;
}

} // namespace

namespace {

// The folder last named by an absolute path is known and made: every path mapped asks.
std::mutex sKnownLock;
std::string sKnownNamed, sKnownFolder;

// Whether `named` is the name `first` followed by `second`.
bool
NamedAs(const std::string& named, const char* first, const char* second)
{
	size_t length = strlen(first);
	return named.compare(0, length, first) == 0 &&
		   named.compare(length, std::string::npos, second) == 0;
}

// The boot folder appended to `path`, with room for `more` characters after it.
void
AppendBootFolder(std::string& path, size_t more)
{
	const char* boot = getenv("BE_BOOT");
	const char* first;
	const char* second = "";
	std::string home;
	if (boot != NULL && boot[0] != '\0') {
		first = boot;
	} else {
		const char* data = getenv("XDG_DATA_HOME");
		if (data != NULL && data[0] != '\0') {
			first = data;
			second = "/be-boot";
		} else {
			const char* user = getenv("HOME");
			home = user != NULL && user[0] != '\0' ? user : "/";
			first = home.c_str();
			second = "/.local/share/be-boot";
		}
	}

	std::lock_guard<std::mutex> lock(sKnownLock);
	if (!sKnownNamed.empty() && NamedAs(sKnownNamed, first, second)) {
		path.reserve(path.size() + sKnownFolder.size() + more);
		path += sKnownFolder;
		return;
	}
	std::string named = std::string(first) + second;
	std::string folder = Absolute(named);
	std::error_code error;
	std::filesystem::create_directories(folder, error);
	if (named[0] == '/' && std::filesystem::is_directory(folder, error)) {
		sKnownNamed = named;
		sKnownFolder = folder;
	}
	path += folder;
}

} // namespace

std::string
BootFolder()
{
	std::string folder;
	AppendBootFolder(folder, 0);
	return folder;
}

std::string
HostPath(const char* platformPath)
{
	if (platformPath == NULL)
		return std::string();
	size_t prefixLength = sizeof(kBootPrefix) - 1;
	if (strncmp(platformPath, kBootPrefix, prefixLength) != 0 ||
		(platformPath[prefixLength] != '\0' && platformPath[prefixLength] != '/'))
		return platformPath;
	const char* rest = platformPath + prefixLength;
	std::string host;
	AppendBootFolder(host, strlen(rest));
	host += rest;
	return host;
}

std::string
PlatformPath(const char* hostPath)
{
	if (hostPath == NULL)
		return std::string();
	std::string path = hostPath;
	std::string folder = BootFolder();
	std::string rest;
	if (StripFolder(path, folder, rest))
		return kBootPrefix + rest;
	std::string real = RealPath(folder);
	if (real != folder && StripFolder(path, real, rest))
		return kBootPrefix + rest;
	return path;
}

const char kRuntimeBootRecord[] = "boot";

std::string
SharedRuntimePrefix()
{
	return "/tmp/be-" + std::to_string(geteuid()) + "-";
}

std::string
RuntimeFolder()
{
	std::string boot = RealPath(BootFolder());
	std::string id = FolderId(boot);
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	bool shared = runtime == NULL || runtime[0] != '/';
	std::string folder = shared ? SharedRuntimePrefix() + id : std::string(runtime) + "/be-" + id;
	bool made;
	if (!PrivateFolder(folder, &made))
		return std::string();
	if (made && shared) {
		FILE* record = fopen((folder + "/" + kRuntimeBootRecord).c_str(), "we");
		if (record != NULL) {
			fputs(boot.c_str(), record);
			fclose(record);
		}
	}
	return folder;
}

} // namespace BPrivate
