// BDirectory: a folder, its entries, and the files and folders made in it.
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Node.h>

#include <dirent.h>
#include <limits.h>

class BFile;

class BDirectory : public BNode
{
public:
	BDirectory();
	BDirectory(const BDirectory& other);
	BDirectory(const entry_ref* ref);
	BDirectory(const BEntry* entry);
	BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	virtual ~BDirectory();

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetEntry(BEntry* entry) const;
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;

	// A relative path is looked up in this folder; an absolute one, or an entry, must lie
	// below it at any depth.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

	// The walk skips "." and ".."; its end is B_ENTRY_NOT_FOUND.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	// Linux's struct dirent records, packed; the number of records, 0 at the end.
	int32 GetNextDirents(struct dirent* buffer, size_t bufferSize, int32 count = INT_MAX);
	status_t Rewind();
	// Counts the entries and rewinds.
	int32 CountEntries();

	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);

	BDirectory& operator=(const BDirectory& other);

private:
	// As BNode::OpenNode, for a folder.
	status_t OpenDirectory(status_t found, const std::string& hostPath);
	// The next name of the walk other than "." and ".."; null at the end.
	struct dirent* NextEntry();

	DIR* fDir;
};

#endif // _DIRECTORY_H
