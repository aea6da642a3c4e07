#include "SettingsStore.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>

static const char* kFolderName = "parlora";
static const char* kTemplateSuffix = ".template";
static const char* kSettingsSuffix = ".settings";
static const char* kTemporarySuffix = ".tmp";
// Room left in a file name for the longest suffixes.
static const size_t kMaxClientNameLength = B_FILE_NAME_LENGTH - 32;

SettingsStore::SettingsStore()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) == B_OK &&
		path.Append(kFolderName) == B_OK)
		fFolder = path.Path();
}

bool
SettingsStore::IsValidClientName(const char* client)
{
	if (client == NULL || client[0] == '\0' || strchr(client, '/') != NULL)
		return false;
	if (strcmp(client, ".") == 0 || strcmp(client, "..") == 0)
		return false;
	return strlen(client) <= kMaxClientNameLength;
}

status_t
SettingsStore::_Path(Kind kind, const char* client, BString* path) const
{
	if (!IsValidClientName(client))
		return B_BAD_VALUE;
	if (fFolder.IsEmpty())
		return B_ENTRY_NOT_FOUND;
	*path = fFolder;
	*path << "/" << client << (kind == kTemplate ? kTemplateSuffix : kSettingsSuffix);
	return B_OK;
}

status_t
SettingsStore::Load(Kind kind, const char* client, BMessage* message) const
{
	BString path;
	status_t status = _Path(kind, client, &path);
	if (status != B_OK)
		return status;
	return _Load(path, message);
}

status_t
SettingsStore::Save(Kind kind, const char* client, const BMessage* message)
{
	BString path;
	status_t status = _Path(kind, client, &path);
	if (status != B_OK)
		return status;
	return _Save(path, message);
}

status_t
SettingsStore::LoadFile(const char* name, BMessage* message) const
{
	if (fFolder.IsEmpty())
		return B_ENTRY_NOT_FOUND;
	return _Load(BString(fFolder) << "/" << name, message);
}

status_t
SettingsStore::SaveFile(const char* name, const BMessage* message)
{
	if (fFolder.IsEmpty())
		return B_ENTRY_NOT_FOUND;
	return _Save(BString(fFolder) << "/" << name, message);
}

status_t
SettingsStore::FilePath(const char* name, BString* path)
{
	if (fFolder.IsEmpty())
		return B_ENTRY_NOT_FOUND;
	status_t status = create_directory(fFolder.String(), 0755);
	if (status == B_OK)
		*path = BString(fFolder) << "/" << name;
	return status;
}

status_t
SettingsStore::_Load(const BString& path, BMessage* message) const
{
	// Only a plain file is read: a FIFO would hold the server up for good, a link could
	// lead anywhere. Anything else in its place is said and taken as no file.
	BFile file(path.String(), B_READ_ONLY | B_OPEN_PLAIN_FILE);
	status_t status = file.InitCheck();
	if (status == B_NOT_ALLOWED || status == B_IS_A_DIRECTORY || status == B_LINK_LIMIT) {
		fprintf(stderr, "parlora-server: %s: not read, taken as absent: it is not a plain file\n",
				path.String());
		return B_ENTRY_NOT_FOUND;
	}
	if (status != B_OK)
		return status;
	return message->Unflatten(&file);
}

status_t
SettingsStore::_Save(const BString& path, const BMessage* message)
{
	status_t status = create_directory(fFolder.String(), 0755);
	if (status != B_OK)
		return status;

	BString temporary(path);
	temporary << kTemporarySuffix;
	{
		// Made anew: whatever was left under the name (a FIFO would hold the open up) goes.
		BEntry(temporary.String()).Remove();
		BFile file(temporary.String(),
				   B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS | B_OPEN_PLAIN_FILE);
		status = file.InitCheck();
		if (status == B_OK)
			status = message->Flatten(&file);
	}
	BEntry entry(temporary.String());
	if (status == B_OK)
		status = entry.Rename(path.String(), true);
	if (status != B_OK)
		entry.Remove();
	return status;
}

std::vector<BString>
SettingsStore::Clients(Kind kind) const
{
	std::vector<BString> clients;
	BDirectory folder(fFolder.String());
	BEntry entry;
	const char* suffix = kind == kTemplate ? kTemplateSuffix : kSettingsSuffix;
	size_t suffixLength = strlen(suffix);
	while (folder.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (entry.GetName(name) != B_OK)
			continue;
		size_t length = strlen(name);
		if (length > suffixLength && strcmp(name + length - suffixLength, suffix) == 0)
			clients.push_back(BString(name, (int32)(length - suffixLength)));
	}
	return clients;
}

std::vector<BString>
SettingsStore::StoredClients() const
{
	std::vector<BString> clients = Clients(kSettings);
	for (const BString& client : Clients(kTemplate))
		clients.push_back(client);
	std::sort(clients.begin(), clients.end());
	clients.erase(std::unique(clients.begin(), clients.end()), clients.end());
	return clients;
}
