/*
 * Reads and writes flattened messages as files in one folder under the user's settings directory.
 * For a client's message, _Path checks the name and adds the suffix of its kind; the server's own
 * files are named directly, and both routes end in _Load and _Save. The folder's path is worked
 * out once, in the constructor, but the folder itself is made only when a file is about to go in
 * it. SetValue builds on the rest: the template gives the type, then the stored settings are read,
 * changed and saved. Nothing is locked here, so saves of one file must not overlap.
 */
#include "SettingsStore.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "IMDefs.h"

using namespace IM;

static const char* kFolderName = "parlora";
static const char* kTemplateSuffix = ".template";
static const char* kSettingsSuffix = ".settings";
static const char* kTemporarySuffix = ".tmp";
// Room left in a file name for the longest suffixes.
static const size_t kMaxClientNameLength = B_FILE_NAME_LENGTH - 32;

SettingsStore::SettingsStore()
{
	// When this fails fFolder stays empty, and the methods that build paths check for that first;
	// otherwise a path would start with "/" and name a file at the root.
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
	// Counted in bytes. The longest ending, ".template" with ".tmp" after it, takes 13 of the 32
	// bytes kept free.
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
	// The name is not checked here, so it must be a plain file name chosen by the server. The copy
	// keeps << from changing fFolder.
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
		// SetValue goes on from empty settings after this status, while other errors stop it.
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

	// The temporary file lies in the same folder, so the rename stays on one volume.
	// "x.settings.tmp" ends in neither client suffix, so Clients passes over one left by a crash.
	BString temporary(path);
	temporary << kTemporarySuffix;
	{
		// Made anew: whatever was left under the name (a FIFO would hold the open up) goes.
		BEntry(temporary.String()).Remove();
		// The enclosing block closes this file before it is renamed.
		BFile file(temporary.String(),
				   B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS | B_OPEN_PLAIN_FILE);
		status = file.InitCheck();
		if (status == B_OK)
			status = message->Flatten(&file);
	}
	BEntry entry(temporary.String());
	if (status == B_OK)
		status = entry.Rename(path.String(), true);
	// After a failure only the temporary file goes; the earlier stored file is still in place.
	if (status != B_OK)
		entry.Remove();
	return status;
}

// The template row of the setting `name`, or an error.
static status_t
FindTemplateRow(const BMessage& settingsTemplate, const char* name, BMessage* row)
{
	for (int32 i = 0; settingsTemplate.FindMessage(kTemplateRowField, i, row) == B_OK; i++) {
		const char* rowName;
		if (row->FindString(kRowNameField, &rowName) == B_OK && strcmp(rowName, name) == 0)
			return B_OK;
	}
	return B_NAME_NOT_FOUND;
}

// Adds `text` to `settings` as the setting `name` of type `type`, replacing what was there.
static status_t
SetTypedValue(BMessage* settings, const char* name, type_code type, const char* text,
			  BString* error)
{
	// Removed before the text is checked, so a refused text leaves `settings` without the value.
	// SetValue does not save then, and the file keeps the old one.
	settings->RemoveName(name);
	switch (type) {
	case B_BOOL_TYPE:
		if (strcmp(text, "true") == 0 || strcmp(text, "false") == 0)
			return settings->AddBool(name, strcmp(text, "true") == 0);
		*error << "the setting " << name << " is a bool: give true or false";
		return B_BAD_VALUE;
	case B_STRING_TYPE:
		return settings->AddString(name, text);
	case B_INT32_TYPE: {
		char* end;
		errno = 0;
		long value = strtol(text, &end, 10);
		// An empty text would otherwise pass as 0, and "12x" stops at the x. The range test
		// matters where long has 64 bits: 2147483648 sets no errno there but does not fit an
		// int32.
		if (text[0] != '\0' && *end == '\0' && errno == 0 && value >= INT32_MIN &&
			value <= INT32_MAX)
			return settings->AddInt32(name, (int32)value);
		*error << "the setting " << name << " is an integer: give a number";
		return B_BAD_VALUE;
	}
	}
	*error << "the setting " << name << " has a type that cannot be set from text";
	return B_BAD_TYPE;
}

status_t
SettingsStore::SetValue(const char* client, const char* name, const char* text, BMessage* settings,
						BString* error)
{
	BMessage settingsTemplate;
	BMessage row;
	if (Load(kTemplate, client, &settingsTemplate) != B_OK) {
		*error << "unknown client " << client << ": it has published no settings template";
		return B_ENTRY_NOT_FOUND;
	}
	if (FindTemplateRow(settingsTemplate, name, &row) != B_OK) {
		*error << client << " has no setting " << name;
		return B_NAME_NOT_FOUND;
	}

	// Load leaves the message untouched when there is no file, so old content has to go first.
	settings->MakeEmpty();
	status_t status = Load(kSettings, client, settings);
	// No file yet means this is the client's first stored setting.
	if (status == B_ENTRY_NOT_FOUND)
		status = B_OK;
	// A row without a type gives 0, which SetTypedValue refuses as not settable from text.
	if (status == B_OK)
		status =
			SetTypedValue(settings, name, (type_code)row.GetInt32(kRowTypeField, 0), text, error);
	// SetTypedValue writes its own reason when it refuses a text, so an empty error is reported as
	// a failed read.
	if (status == B_OK) {
		status = Save(kSettings, client, settings);
		if (status != B_OK)
			*error << "cannot store the settings of " << client << ": " << strerror(status);
	} else if (error->IsEmpty())
		*error << "cannot read the settings of " << client << ": " << strerror(status);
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
		// Strictly longer, so a file named just ".settings" does not yield an empty client name;
		// "x.settings" yields "x".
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
	// A client with both files is in the list twice, and unique drops only neighbours that are
	// equal, so the sort must come first.
	std::sort(clients.begin(), clients.end());
	clients.erase(std::unique(clients.begin(), clients.end()), clients.end());
	return clients;
}
