// BPath: paths kept absolute and normalised, in the platform's form.
#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include <string.h>

#include "storage/BootVolume.h"
#include "storage/StoragePaths.h"

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const BPath& other) : fPath(other.fPath), fStatus(other.fStatus) {}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath() {}

status_t
BPath::InitCheck() const
{
	return fStatus;
}

// The path setters end here when a path was found or its lookup failed. Because Unset clears fPath
// first, hostPath must not refer to it.
status_t
BPath::SetToHostPath(status_t found, const std::string& hostPath)
{
	Unset();
	if (found != B_OK)
		return fStatus = found;
	// The size leaves out the closing NUL, so a path as long as the limit is already too long.
	if (hostPath.size() >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	fPath = BPrivate::PlatformPath(hostPath.c_str());
	return fStatus = B_OK;
}

status_t
BPath::SetTo(const entry_ref* ref)
{
	std::string host;
	status_t found = BPrivate::HostPathOfRef(ref, host);
	return SetToHostPath(found, host);
}

status_t
BPath::SetTo(const BEntry* entry)
{
	std::string host;
	status_t found = BPrivate::HostPathOfEntry(entry, host);
	return SetToHostPath(found, host);
}

status_t
BPath::SetTo(const char* path, const char* leaf, bool)
{
	// Normalisation is always done (lexically), so the flag changes nothing.
	Unset();
	// A leaf has to be relative; a NULL or empty one is allowed and means the path alone.
	if (path == NULL || path[0] == '\0' || (leaf != NULL && leaf[0] == '/'))
		return fStatus = B_BAD_VALUE;
	std::string full = path;
	if (leaf != NULL && leaf[0] != '\0')
		full += std::string("/") + leaf;
	return SetToHostPath(B_OK, BPrivate::AbsoluteHostPath(full.c_str()));
}

// Lets the directory's entry write its path into this object, then appends the leaf to it.
status_t
BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	Unset();
	if (dir == NULL || (leaf != NULL && leaf[0] == '/'))
		return fStatus = B_BAD_VALUE;
	BEntry entry;
	status_t status = dir->GetEntry(&entry);
	if (status == B_OK)
		status = entry.GetPath(this);
	if (status != B_OK)
		return fStatus = status;
	if (leaf == NULL)
		return B_OK;
	return Append(leaf, normalize);
}

void
BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

// An absolute or NULL path clears the object as well as failing, while an empty one leaves it as
// it was.
status_t
BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == NULL || path[0] == '/') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	if (path[0] == '\0')
		return B_OK;
	// Copied because SetTo clears fPath before it reads its argument. From "/boot/home" and
	// "config" it builds "/boot/home/config".
	std::string current = fPath;
	return SetTo(current.c_str(), path, normalize);
}

const char*
BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : NULL;
}

const char*
BPath::Leaf() const
{
	if (fStatus != B_OK)
		return NULL;
	// Points into fPath, so it lasts until the path changes. In "/boot/home" the last slash is at
	// 5 and the leaf starts at 6; for "/" the leaf is an empty string.
	return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t
BPath::GetParent(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// The root has no parent; the result is unset so that no older path remains in it.
	if (fPath == "/") {
		path->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	// Local copies, so the caller may pass this same object as the result.
	std::string folder, leaf;
	BPrivate::SplitPath(fPath, folder, leaf);
	return path->SetTo(folder.c_str());
}

bool
BPath::operator==(const BPath& other) const
{
	// Path is NULL unless the status is B_OK, so two paths that failed are equal whatever their
	// errors.
	return Path() == NULL ? other.Path() == NULL : other.Path() != NULL && fPath == other.fPath;
}

bool
BPath::operator==(const char* path) const
{
	if (Path() == NULL || path == NULL)
		return Path() == NULL && path == NULL;
	return fPath == path;
}

BPath&
BPath::operator=(const BPath& other)
{
	if (this != &other) {
		fPath = other.fPath;
		fStatus = other.fStatus;
	}
	return *this;
}

BPath&
BPath::operator=(const char* path)
{
	if (path == NULL)
		Unset();
	else
		SetTo(path);
	return *this;
}
