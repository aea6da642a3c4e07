// BPath: an absolute, normalised path in the platform's form ("/boot/home/...").
// Hand it to the storage kit, which maps "/boot" to the boot folder.
#ifndef _PATH_H
#define _PATH_H

#include <StorageDefs.h>

#include <string>

struct entry_ref;
class BDirectory;
class BEntry;

class BPath
{
public:
	BPath();
	BPath(const BPath& other);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = NULL, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	virtual ~BPath();

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path, const char* leaf = NULL, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = NULL, bool normalize = false);
	void Unset();

	// A relative path below this one; an absolute one is B_BAD_VALUE.
	status_t Append(const char* path, bool normalize = false);

	// Null when not set up.
	const char* Path() const;
	const char* Leaf() const;
	status_t GetParent(BPath* path) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }
	BPath& operator=(const BPath& other);
	BPath& operator=(const char* path);

private:
	// Set to the host path found, or to the error of finding it.
	status_t SetToHostPath(status_t found, const std::string& hostPath);

	std::string fPath;
	status_t fStatus;
};

#endif // _PATH_H
