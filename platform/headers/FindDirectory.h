// find_directory: the platform's well-known folders, answered in the platform's form.
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

class BPath;
class BVolume;

typedef enum {
	B_DESKTOP_DIRECTORY = 0,
	B_TRASH_DIRECTORY = 1,

	B_SYSTEM_DIRECTORY = 1000,

	B_USER_DIRECTORY = 3000,
	B_USER_CONFIG_DIRECTORY = 3001,
	B_USER_ADDONS_DIRECTORY = 3002,
	B_USER_BOOT_DIRECTORY = 3003,
	B_USER_FONTS_DIRECTORY = 3004,
	B_USER_LIB_DIRECTORY = 3005,
	B_USER_SETTINGS_DIRECTORY = 3006,
	B_USER_DESKBAR_DIRECTORY = 3007,
} directory_which;

// The folder's path; with create, missing folders are made (mode 0755).
status_t find_directory(directory_which which, BPath* path, bool create = false,
						BVolume* volume = NULL);
status_t find_directory(directory_which which, dev_t volume, bool create, char* path, int32 length);

// Makes the folder and every missing folder above it; B_OK when it exists afterwards.
status_t create_directory(const char* path, mode_t mode);

#endif // _FIND_DIRECTORY_H
