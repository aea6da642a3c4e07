// How the storage kit turns the paths and refs it is given into host paths, and back.
#ifndef _STORAGE_PATHS_H
#define _STORAGE_PATHS_H

#include <SupportDefs.h>

#include <string>

struct entry_ref;
class BEntry;

namespace BPrivate {

// "/boot..." mapped, made absolute against the working folder, "." and ".." resolved
// lexically; empty for a null or empty path.
std::string AbsoluteHostPath(const char* path);

// "a/b/../c/" as "a/c"; keeps a leading "/".
std::string NormalizedPath(const std::string& path);

// The host path that a ref names (its folder's host path and its leaf).
status_t HostPathOfRef(const entry_ref* ref, std::string& hostPath);

// The host path that an entry names.
status_t HostPathOfEntry(const BEntry* entry, std::string& hostPath);

// The ref of a host path: the device and inode of its folder, which must exist, and the
// folder's real path.
status_t RefOfHostPath(const std::string& hostPath, entry_ref* ref);

// The parent folder and leaf of an absolute normalised path ("/" gives "/" and ".").
void SplitPath(const std::string& path, std::string& folder, std::string& leaf);

} // namespace BPrivate

#endif // _STORAGE_PATHS_H
