// BMimeType: validity of type strings, and the type's attributes in the MIME database.
#include <MimeType.h>

#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "storage/MimeDatabase.h"

const char* B_APP_MIME_TYPE = "application/x-vnd.Be-elfexecutable";
const char* B_FILE_MIME_TYPE = "application/octet-stream";
const char* B_DIRECTORY_MIME_TYPE = "application/x-vnd.Be-directory";
const char* B_META_MIME_TYPE = "application/x-vnd.Be-meta-mime";

namespace {

using BPrivate::kMimeAttrInfoAttr;
using BPrivate::kMimeLongDescriptionAttr;
using BPrivate::kMimeShortDescriptionAttr;
using BPrivate::kMimeTypeNameAttr;

const char kPreferredApp[] = "META:PREF_APP";
const char kAppHint[] = "META:PPATH";
const char kSupportedTypes[] = "META:SUPP_TYPES";
// These codes are stored with the attributes, and ReadAttribute() compares them: a changed code
// would make values already stored fail with B_BAD_TYPE.
const type_code kSignatureType = 'MSIG';
const type_code kPathType = 'MPTH';
const uint32 kAttrInfoWhat = 233;

// The message's flattened bytes (empty when it cannot be flattened).
void
FlattenInto(const BMessage& message, std::string& flat)
{
	ssize_t size = message.FlattenedSize();
	flat.assign(size > 0 ? size : 0, '\0');
	if (size <= 0 || message.Flatten(flat.data(), size) != B_OK)
		flat.clear();
}

// Accepts printable ASCII without the space and the listed separators. '/' is not among them;
// IsValid() handles it before calling this.
bool
IsTypeCharacter(unsigned char c)
{
	if (c <= 0x20 || c >= 0x7F)
		return false;
	return strchr("()<>@,;:\\\"[]?=", c) == NULL;
}

// Every size other than B_MINI_ICON is taken as large here and in IconType(), so callers check
// IsIconSize() first.
const char*
IconAttribute(icon_size which)
{
	return which == B_MINI_ICON ? "META:M:STD_ICON" : "META:L:STD_ICON";
}

type_code
IconType(icon_size which)
{
	return which == B_MINI_ICON ? B_MINI_ICON_TYPE : B_LARGE_ICON_TYPE;
}

bool
IsIconSize(icon_size which)
{
	return which == B_MINI_ICON || which == B_LARGE_ICON;
}

// The name a type node was installed with, case kept; else the node's own name.
std::string
InstalledName(const std::string& hostPath, const std::string& fallback)
{
	BNode node;
	attr_info info;
	// A size of 1 holds just the NUL. A valid type is shorter than B_MIME_TYPE_LENGTH, so with its
	// NUL it can at most equal that limit.
	if (BPrivate::OpenHostNode(hostPath, node) != B_OK ||
		node.GetAttrInfo(kMimeTypeNameAttr, &info) != B_OK || info.size <= 1 ||
		info.size > B_MIME_TYPE_LENGTH) {
		return fallback;
	}
	std::string name(info.size, '\0');
	if (node.ReadAttr(kMimeTypeNameAttr, B_STRING_TYPE, 0, name.data(), name.size()) != info.size)
		return fallback;
	// Drops the stored NUL: "text/plain" is read as 11 bytes and becomes 10 characters.
	name.resize(strnlen(name.c_str(), name.size()));
	return name;
}

// The entries of a database folder, without the walk's "." and "..".
std::vector<std::string>
FolderNames(const std::string& folder, bool folders)
{
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return names;
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		struct stat info;
		std::string path = folder + "/" + entry->d_name;
		// `folders` picks supertypes (true) or the types inside one (false). lstat() does not
		// follow links, so a link to a folder counts as a non-folder.
		if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) == folders)
			names.push_back(entry->d_name);
	}
	closedir(dir);
	// readdir() promises no order; sorting gives callers the same list each time.
	std::sort(names.begin(), names.end());
	return names;
}

} // namespace

BMimeType::BMimeType() : fStatus(B_NO_INIT) {}

BMimeType::BMimeType(const char* type) : fStatus(B_NO_INIT)
{
	SetTo(type);
}

BMimeType::~BMimeType() {}

// Starts from Unset(), so a refused string leaves an empty type and not the earlier one. The
// argument must not be this object's own Type(), which Unset() clears before it is checked.
status_t
BMimeType::SetTo(const char* type)
{
	Unset();
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = type;
	return fStatus = B_OK;
}

void
BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
}

status_t
BMimeType::InitCheck() const
{
	return fStatus;
}

// The pointer belongs to this object and is good only until the type is changed or the object goes
// away.
const char*
BMimeType::Type() const
{
	return fStatus == B_OK ? fType.c_str() : NULL;
}

bool
BMimeType::IsValid() const
{
	return fStatus == B_OK;
}

bool
BMimeType::IsValid(const char* type)
{
	if (type == NULL)
		return false;
	size_t length = strlen(type);
	// Staying below the limit leaves room for the NUL, so a buffer of B_MIME_TYPE_LENGTH bytes
	// holds any valid type.
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return false;
	int slashes = 0;
	for (size_t i = 0; i < length; i++) {
		if (type[i] == '/') {
			// "text" and "text/plain" pass, while "/plain", "text/" and "a/b/c" are refused.
			if (++slashes > 1 || i == 0 || i == length - 1)
				return false;
		} else if (!IsTypeCharacter(type[i])) {
			return false;
		}
	}
	return true;
}

bool
BMimeType::IsSupertypeOnly() const
{
	return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t
BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == NULL)
		return B_BAD_VALUE;
	// Cleared before the checks, so on failure the caller does not keep an old supertype.
	supertype->Unset();
	if (fStatus != B_OK)
		return fStatus;
	size_t slash = fType.find('/');
	if (slash == std::string::npos)
		return B_BAD_VALUE;
	return supertype->SetTo(fType.substr(0, slash).c_str());
}

// Two objects without a valid type are equal, and one without is unequal to one with. Case is
// ignored, in keeping with the lowercase node names of the database.
bool
BMimeType::operator==(const BMimeType& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return strcasecmp(fType.c_str(), other.fType.c_str()) == 0;
}

// An invalid or NULL string makes an object without a valid type, so it equals any other such
// object.
bool
BMimeType::operator==(const char* type) const
{
	BMimeType other(type);
	return *this == other;
}

status_t
BMimeType::Install()
{
	std::string folder;
	status_t status = DatabaseFolder(folder);
	if (status != B_OK)
		return status;
	return BPrivate::InstallMimeType(folder, fType.c_str());
}

status_t
BMimeType::Delete()
{
	std::string folder;
	status_t status = DatabaseFolder(folder);
	if (status != B_OK)
		return status;
	std::string path = BPrivate::MimeTypeNodePath(folder, fType.c_str());
	if (path.empty())
		return B_ENTRY_NOT_FOUND;
	// remove() deletes a folder only when it is empty, so a supertype that still has types in it
	// stays and the error is returned.
	if (remove(path.c_str()) != 0)
		return be_status_from_errno(errno);
	return B_OK;
}

// Any failure to reach the database reads as not installed. Asking can itself create the database,
// since MimeDatabaseFolder() fills it on first use.
bool
BMimeType::IsInstalled() const
{
	std::string folder;
	if (DatabaseFolder(folder) != B_OK)
		return false;
	std::string path = BPrivate::MimeTypeNodePath(folder, fType.c_str());
	struct stat info;
	return !path.empty() && lstat(path.c_str(), &info) == 0;
}

// Checks fStatus before the database is touched, so callers that pass this point may use fType as
// a valid type.
status_t
BMimeType::DatabaseFolder(std::string& folder) const
{
	if (fStatus != B_OK)
		return fStatus;
	return BPrivate::MimeDatabaseFolder(folder);
}

status_t
BMimeType::OpenTypeNode(BNode& node) const
{
	std::string folder;
	status_t status = DatabaseFolder(folder);
	if (status != B_OK)
		return status;
	return BPrivate::OpenHostNode(BPrivate::MimeTypeNodePath(folder, fType.c_str()), node);
}

status_t
BMimeType::ReadAttribute(const char* name, type_code type, std::string& value) const
{
	BNode node;
	status_t status = OpenTypeNode(node);
	if (status != B_OK)
		return status;
	// Another process may store a longer value between asking the size and reading: a
	// read that fills the byte past the size asks again, instead of keeping a cut value.
	while (true) {
		attr_info info;
		status = node.GetAttrInfo(name, &info);
		if (status != B_OK)
			return status;
		if (info.type != type)
			return B_BAD_TYPE;
		// With a reported size of 10 the buffer has 11 bytes. Reading 10 or fewer means the value
		// is whole, and it is cut to what was read; reading 11 means it has grown.
		value.assign(info.size + 1, '\0');
		ssize_t read = node.ReadAttr(name, type, 0, value.data(), value.size());
		if (read < 0)
			return read;
		if (read <= info.size) {
			value.resize(read);
			return B_OK;
		}
	}
}

// Installs the type when needed, so setting any attribute also creates the type.
status_t
BMimeType::WriteAttribute(const char* name, type_code type, const void* data, size_t length)
{
	std::string folder;
	status_t status = DatabaseFolder(folder);
	if (status != B_OK)
		return status;
	bool madeType = false;
	bool madeSupertype = false;
	status = BPrivate::InstallMimeType(folder, fType.c_str(), &madeType, &madeSupertype);
	// B_FILE_EXISTS is the usual case of a type already there. Both flags are then false, so a
	// failed write further down removes nothing.
	if (status != B_OK && status != B_FILE_EXISTS)
		return status;

	BNode node;
	status = OpenTypeNode(node);
	if (status == B_OK) {
		ssize_t written = node.WriteAttr(name, type, 0, data, length);
		status = written < 0 ? (status_t)written : B_OK;
	}
	// A failed change leaves no half-made type behind.
	if (status != B_OK)
		BPrivate::UninstallMimeType(folder, fType.c_str(), madeType, madeSupertype);
	return status;
}

status_t
BMimeType::RemoveAttribute(const char* name)
{
	BNode node;
	status_t status = OpenTypeNode(node);
	if (status != B_OK)
		return status;
	status = node.RemoveAttr(name);
	// An attribute that is already missing counts as removed. Failing to open the type's node is
	// still an error.
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

status_t
BMimeType::GetString(const char* name, type_code type, char* buffer, size_t size) const
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	std::string value;
	status_t status = ReadAttribute(name, type, value);
	if (status != B_OK)
		return status;
	// Keeps only the text before the first NUL, whether or not the stored value ends with one.
	value.resize(strnlen(value.c_str(), value.size()));
	// The text and its NUL must both fit: 10 characters need a size of 11. Otherwise the buffer is
	// left untouched.
	if (value.size() >= size)
		return B_BAD_DATA;
	memcpy(buffer, value.c_str(), value.size() + 1);
	return B_OK;
}

// NULL removes the attribute, while "" is stored as a single NUL. The length limit matches the
// buffers that the getters for these strings work with.
status_t
BMimeType::SetString(const char* name, type_code type, const char* value)
{
	if (value == NULL)
		return RemoveAttribute(name);
	size_t length = strlen(value);
	if (length >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	return WriteAttribute(name, type, value, length + 1);
}

status_t
BMimeType::GetMessage(const char* name, BMessage* message) const
{
	std::string flat;
	status_t status = ReadAttribute(name, B_MESSAGE_TYPE, flat);
	// An attribute that was never set reads as an empty message. This also covers a type whose
	// node is not found, so callers that must tell the two apart ask IsInstalled() first.
	if (status == B_ENTRY_NOT_FOUND) {
		message->MakeEmpty();
		return B_OK;
	}
	if (status == B_BAD_TYPE)
		return B_BAD_VALUE;
	if (status != B_OK)
		return status;
	// A stored value that is no message is damaged, not empty.
	if (message->Unflatten(flat.data(), flat.size()) != B_OK)
		return B_BAD_VALUE;
	return B_OK;
}

// The message must not be NULL; both callers check that. A negative flattened size is itself the
// error and is returned as such.
status_t
BMimeType::SetMessage(const char* name, const BMessage* message)
{
	ssize_t size = message->FlattenedSize();
	if (size < 0)
		return size;
	std::vector<char> flat(size);
	status_t status = message->Flatten(flat.data(), size);
	if (status != B_OK)
		return status;
	return WriteAttribute(name, B_MESSAGE_TYPE, flat.data(), flat.size());
}

// The caller's buffer must have room for B_MIME_TYPE_LENGTH bytes, as in the other getters that
// fill a plain char buffer.
status_t
BMimeType::GetShortDescription(char* description) const
{
	return GetString(kMimeShortDescriptionAttr, B_STRING_TYPE, description, B_MIME_TYPE_LENGTH);
}

status_t
BMimeType::SetShortDescription(const char* description)
{
	return SetString(kMimeShortDescriptionAttr, B_STRING_TYPE, description);
}

status_t
BMimeType::GetLongDescription(char* description) const
{
	return GetString(kMimeLongDescriptionAttr, B_STRING_TYPE, description, B_MIME_TYPE_LENGTH);
}

status_t
BMimeType::SetLongDescription(const char* description)
{
	return SetString(kMimeLongDescriptionAttr, B_STRING_TYPE, description);
}

// The verb is ignored: a type has one preferred application for all of them.
status_t
BMimeType::GetPreferredApp(char* signature, app_verb) const
{
	return GetString(kPreferredApp, kSignatureType, signature, B_MIME_TYPE_LENGTH);
}

status_t
BMimeType::SetPreferredApp(const char* signature, app_verb)
{
	// NULL passes the check because SetString() takes it as a request to remove the entry.
	if (signature != NULL && !IsValid(signature))
		return B_BAD_VALUE;
	return SetString(kPreferredApp, kSignatureType, signature);
}

status_t
BMimeType::GetAppHint(entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	char path[B_PATH_NAME_LENGTH];
	status_t status = GetString(kAppHint, kPathType, path, sizeof(path));
	if (status != B_OK)
		return status;
	return get_ref_for_path(path, ref);
}

status_t
BMimeType::SetAppHint(const entry_ref* ref)
{
	if (ref == NULL)
		return RemoveAttribute(kAppHint);
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return path.InitCheck();
	size_t length = strlen(path.Path());
	// Written directly because SetString() refuses anything of B_MIME_TYPE_LENGTH or more, a limit
	// meant for type strings and descriptions and not for paths.
	return WriteAttribute(kAppHint, kPathType, path.Path(), length + 1);
}

// Besides answering, this keeps a flattened copy of what was stored in fAttrInfoRead, which
// SetAttrInfo() later uses as the base of its merge. A valid type that is not installed gives a
// message with just its "type".
status_t
BMimeType::GetAttrInfo(BMessage* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	BMessage stored;
	if (IsInstalled()) {
		status_t status = GetMessage(kMimeAttrInfoAttr, &stored);
		if (status != B_OK)
			return status;
	}
	// Removed before the copy is kept, so that SetAttrInfo() compares stored data alone; the
	// caller's message gets the name back below.
	stored.RemoveName("type");
	FlattenInto(stored, fAttrInfoRead);
	*info = stored;
	info->what = kAttrInfoWhat;
	info->AddString("type", fType.c_str());
	return B_OK;
}

// Merges three states. If this object read A, another process has since stored A and B, and the
// caller passes A and C, the result is A, B and C. Without an earlier read, or when nothing
// changed meanwhile, the caller's message is stored as it is.
status_t
BMimeType::SetAttrInfo(const BMessage* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// "type" is the type's own name, which GetAttrInfo adds back.
	BMessage mine(*info);
	mine.RemoveName("type");
	std::string folder;
	status_t status = DatabaseFolder(folder);
	if (status != B_OK)
		return status;

	// Read, compare and write in turn with the other processes: descriptions that another
	// one stored since this object read them are kept, and a name it described meanwhile
	// is not described twice.
	BPrivate::MimeDatabaseLock lock(folder);
	// The lock is held until the function returns, so it also covers the write at the end.
	BMessage current;
	if (!fAttrInfoRead.empty() && GetMessage(kMimeAttrInfoAttr, &current) == B_OK) {
		current.RemoveName("type");
		std::string now;
		FlattenInto(current, now);
		BMessage base;
		BMessage merged;
		if (now != fAttrInfoRead &&
			base.Unflatten(fAttrInfoRead.data(), fAttrInfoRead.size()) == B_OK) {
			status = BPrivate::MergeAppendedAttrInfo(base, mine, current, &merged);
			// A name described by both sides ends the call with nothing written. Any other
			// failure, such as B_BAD_VALUE for a change that does more than append, falls through
			// and the caller's message replaces the stored one.
			if (status == B_FILE_EXISTS)
				return status;
			if (status == B_OK)
				mine = merged;
		}
	}
	status = SetMessage(kMimeAttrInfoAttr, &mine);
	// What was just written becomes the new base, so a second call on this object does not take
	// its own change for another process's.
	if (status == B_OK)
		FlattenInto(mine, fAttrInfoRead);
	return status;
}

status_t
BMimeType::GetSupportedTypes(BMessage* types) const
{
	if (types == NULL)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Needed because GetMessage() turns B_ENTRY_NOT_FOUND into an empty message, which would hide
	// that the type does not exist.
	if (!IsInstalled())
		return B_ENTRY_NOT_FOUND;
	return GetMessage(kSupportedTypes, types);
}

status_t
BMimeType::SetSupportedTypes(const BMessage* types)
{
	if (types == NULL)
		return RemoveAttribute(kSupportedTypes);
	return SetMessage(kSupportedTypes, types);
}

status_t
BMimeType::GetIconBits(uint8* bits, icon_size which) const
{
	if (bits == NULL || !IsIconSize(which))
		return B_BAD_VALUE;
	std::string value;
	status_t status = ReadAttribute(IconAttribute(which), IconType(which), value);
	if (status != B_OK)
		return status;
	// The icon size doubles as the edge length, with one byte for each pixel: a B_MINI_ICON of 16
	// has 256 bytes and a B_LARGE_ICON of 32 has 1024. The caller's buffer must hold that many.
	if (value.size() != (size_t)which * which)
		return B_BAD_DATA;
	memcpy(bits, value.data(), value.size());
	return B_OK;
}

status_t
BMimeType::SetIconBits(const uint8* bits, icon_size which)
{
	if (!IsIconSize(which))
		return B_BAD_VALUE;
	// The size is checked before this, so removing an icon also needs a valid size to pick the
	// attribute.
	if (bits == NULL)
		return RemoveAttribute(IconAttribute(which));
	return WriteAttribute(IconAttribute(which), IconType(which), bits, (size_t)which * which);
}

status_t
BMimeType::GetInstalledSupertypes(BMessage* supertypes)
{
	if (supertypes == NULL)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = BPrivate::MimeDatabaseFolder(folder);
	if (status != B_OK)
		return status;
	supertypes->MakeEmpty();
	for (const std::string& name : FolderNames(folder, true)) {
		// The folder's name is lowercase; the list shows the type as it was installed, and falls
		// back to the folder's name if that cannot be read.
		std::string type = InstalledName(folder + "/" + name, name);
		supertypes->AddString("super_types", type.c_str());
	}
	return B_OK;
}

status_t
BMimeType::GetInstalledTypes(BMessage* types)
{
	return GetInstalledTypes(NULL, types);
}

status_t
BMimeType::GetInstalledTypes(const char* supertype, BMessage* types)
{
	if (types == NULL || (supertype != NULL && !IsValid(supertype)))
		return B_BAD_VALUE;
	std::string folder;
	status_t status = BPrivate::MimeDatabaseFolder(folder);
	if (status != B_OK)
		return status;
	// Emptied before the supertype is looked up, so an unknown one leaves an empty list with the
	// error.
	types->MakeEmpty();
	std::vector<std::string> supertypes;
	if (supertype != NULL) {
		std::string path = BPrivate::MimeTypeNodePath(folder, supertype);
		struct stat info;
		// A full type such as "text/plain" passes IsValid() but leads to a file, so it is turned
		// away here.
		if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
			return B_ENTRY_NOT_FOUND;
		// Cuts the database folder and its slash off, leaving the lowercase name in the same form
		// as FolderNames() gives in the other branch.
		supertypes.push_back(path.substr(folder.size() + 1));
	} else {
		supertypes = FolderNames(folder, true);
	}
	for (const std::string& super : supertypes) {
		std::string superPath = folder + "/" + super;
		// Asks for non-folders, since the types inside a supertype are files. The fallback name
		// has to be put together from both parts because the file is named only after the part
		// behind the slash.
		for (const std::string& name : FolderNames(superPath, false)) {
			std::string type = InstalledName(superPath + "/" + name, super + "/" + name);
			types->AddString("types", type.c_str());
		}
	}
	return B_OK;
}
