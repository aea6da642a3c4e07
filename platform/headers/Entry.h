// entry_ref names an entry by its folder and leaf name; BEntry is an entry in the file system.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <StorageDefs.h>

#include <string>

class BDirectory;
class BPath;
struct node_ref;
struct stat;

// The platform's three members, plus the parent folder's absolute host path, which Linux
// needs to find the entry again (an inode number alone cannot be opened there).
struct entry_ref
{
	entry_ref();
	entry_ref(int32 device, int64 directory, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	status_t set_name(const char* name);
	// The layer's own: the parent folder's host path (absolute), or null.
	status_t set_directory_path(const char* path);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }
	entry_ref& operator=(const entry_ref& other);

	int32 device;
	int64 directory;
	char* name;
	char* directory_path;
};

// The ref of a path (the path's folder must exist).
status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry
{
public:
	BEntry();
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	virtual ~BEntry();

	status_t InitCheck() const;
	bool Exists() const;

	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	status_t GetStat(struct stat* info) const;
	// The node of the entry itself (a link's own node).
	status_t GetNodeRef(node_ref* ref) const;
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;
	status_t GetName(char* buffer) const;

	// A relative path stays in the entry's folder.
	status_t Rename(const char* path, bool clobber = false);
	status_t MoveTo(BDirectory* dir, const char* path = NULL, bool clobber = false);
	status_t Remove();

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }
	BEntry& operator=(const BEntry& other);

private:
	// Set to the host path found (its links followed when traversing), or to the error of
	// finding it.
	status_t SetToHostPath(status_t found, std::string hostPath, bool traverse);
	status_t MoveToHostPath(const std::string& hostPath, bool clobber);

	entry_ref fRef;
	status_t fStatus;
};

#endif // _ENTRY_H
