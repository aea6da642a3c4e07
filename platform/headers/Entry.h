// entry_ref names an entry by its folder and leaf name; BEntry is an entry in the file system.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <SupportDefs.h>

// The platform's three members, plus the parent folder's absolute host path, which Linux
// needs to find the entry again (an inode number alone cannot be opened there).
struct entry_ref {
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

#endif // _ENTRY_H
