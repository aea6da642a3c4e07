// The MIME database on disk: /boot/home/config/settings/beos_mime, one node per type.
#ifndef _MIME_DATABASE_H
#define _MIME_DATABASE_H

#include <SupportDefs.h>

#include <string>

class BMessage;
class BNode;

namespace BPrivate {

// The attributes of a type's node that more than one part of the database writes.
inline constexpr char kMimeTypeNameAttr[] = "META:TYPE";
inline constexpr char kMimeShortDescriptionAttr[] = "META:S:DESC";
inline constexpr char kMimeLongDescriptionAttr[] = "META:L:DESC";
inline constexpr char kMimeAttrInfoAttr[] = "META:ATTR_INFO";

// The database's host folder. A new boot folder gets the shipped types on first use.
status_t MimeDatabaseFolder(std::string& folder);

// The host path of a type's node below a database folder (names lowercased); empty for a
// type that cannot be stored ("." or ".." as a part).
std::string MimeTypeNodePath(const std::string& folder, const char* type);

// Makes the type's node (and its supertype's) with "META:TYPE" and "BEOS:TYPE";
// B_FILE_EXISTS when it is there. made tells which nodes this call made, for undoing.
status_t InstallMimeType(const std::string& folder, const char* type, bool* madeType = NULL,
						 bool* madeSupertype = NULL);

// Removes nodes made by InstallMimeType, after a later step failed.
void UninstallMimeType(const std::string& folder, const char* type, bool madeType,
					   bool madeSupertype);

// Opens the node at a host path, which is never mapped again; an empty path is not found.
status_t OpenHostNode(const std::string& hostPath, BNode& node);

// Installs the types the desktop ships into a database folder.
status_t InstallShippedMimeTypes(const std::string& folder);

// The descriptions to store when another process stored `current` after this one read
// `base` and made `mine` of it: `current` with the descriptions that `mine` appended.
// B_FILE_EXISTS when `current` already describes a name that `mine` appended; B_BAD_VALUE
// when `mine` did more than append.
status_t MergeAppendedAttrInfo(const BMessage& base, const BMessage& mine, const BMessage& current,
							   BMessage* merged);

// Held while a process reads, changes and writes back a part of the database, so that the
// processes that change it at once take turns.
class MimeDatabaseLock
{
public:
	explicit MimeDatabaseLock(const std::string& folder);
	~MimeDatabaseLock();

private:
	MimeDatabaseLock(const MimeDatabaseLock&) = delete;
	MimeDatabaseLock& operator=(const MimeDatabaseLock&) = delete;

	int fFd;
};

} // namespace BPrivate

#endif // _MIME_DATABASE_H
