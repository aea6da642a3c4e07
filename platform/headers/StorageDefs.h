// Limits and open modes of the storage kit.
#ifndef _STORAGE_DEFS_H
#define _STORAGE_DEFS_H

#include <SupportDefs.h>

#define B_DEV_NAME_LENGTH 128
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
#define B_MIME_TYPE_LENGTH 240
#define B_MAX_SYMLINKS 16

// The platform's open modes; the layer translates them to Linux's O_ flags.
#define B_READ_ONLY 0x0000
#define B_WRITE_ONLY 0x0001
#define B_READ_WRITE 0x0002
#define B_FAIL_IF_EXISTS 0x0100
#define B_CREATE_FILE 0x0200
#define B_ERASE_FILE 0x0400
#define B_OPEN_AT_END 0x0800
// The layer's own, for files that must be exactly what they seem: the entry itself is opened
// (a symbolic link is refused, B_LINK_LIMIT, never followed) and only a plain file is taken
// (a folder, FIFO, device or socket is refused with B_NOT_ALLOWED, without waiting on it).
#define B_OPEN_PLAIN_FILE 0x1000
// The layer's own: a file that this open makes is the owner's alone (mode 0600), whatever
// the process's umask.
#define B_CREATE_PRIVATE 0x2000

// What BDirectory::Contains accepts.
enum node_flavor {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};

#endif // _STORAGE_DEFS_H
