#include "LogStore.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <String.h>
#include <TypeConstants.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "IMEvents.h"
#include "LogStoreLayout.h"
#include "ParloraUtilities.h"

// BFile makes a file with the default mode less the umask, so this umask keeps a day file
// 0600 from its creation on.
static const mode_t kPrivateMask = 077;

static const uint32 kDayFileOpenMode = B_READ_WRITE | B_CREATE_FILE | B_OPEN_AT_END;
static const int kRandomPieceModulus = 32413421;

// A folder name not yet taken below basePath, recorded in the contact's People file.
static BString
ChooseFolderName(const entry_ref& contact, const char* basePath, time_t now)
{
	BString name;
	for (;;) {
		name.SetToFormat("%u_%d", (unsigned)(uint32)now, rand() % kRandomPieceModulus);
		BDirectory existing(BString(basePath).Append(name).String());
		if (existing.InitCheck() != B_OK)
			break;
	}
	// Even when it cannot be recorded, the name serves this event.
	WriteAttribute(BNode(&contact), kLogFolderAttribute, name.String(), name.Length(),
				   B_STRING_TYPE);
	return name;
}

static status_t
OpenPrivately(BFile& file, const BString& path)
{
	mode_t savedMask = umask(kPrivateMask);
	status_t status = file.SetTo(path.String(), kDayFileOpenMode);
	umask(savedMask);
	return status;
}

// Opens the day file, making the contact's folder (and the store root) when it is missing.
static status_t
OpenDayFile(BFile& file, const BString& folder, const char* dayName)
{
	BString path(folder);
	path << "/" << dayName;
	if (OpenPrivately(file, path) == B_OK)
		return B_OK;
	if (create_directory(folder.String(), kLogFolderMode) != B_OK)
		return B_ERROR;
	return OpenPrivately(file, path);
}

// BMessage::Flatten writes the record with one write, so a failed or short one can be undone:
// a torn record would hide every later record of the day from the readers, who stop at the
// first record that does not unflatten.
static void
WriteRecord(BFile& file, const BMessage& record)
{
	off_t sizeBefore;
	if (file.GetSize(&sizeBefore) != B_OK)
		return;
	if (record.Flatten(&file) != B_OK)
		file.SetSize(sizeBefore);
}

void
AppendToLog(BMessage* event, const entry_ref& contact, const char* basePath, log_clock clock)
{
	time_t now = clock(NULL);
	char dayName[kLogDayNameSize];
	if (!LogDayName(now, dayName))
		return;

	BString name = LogFolderName(contact);
	if (!name.IsEmpty() && !IsLogFolderName(name))
		return;
	if (name.IsEmpty())
		name = ChooseFolderName(contact, basePath, now);

	BFile file;
	if (OpenDayFile(file, BString(basePath).Append(name), dayName) != B_OK)
		return;

	// The record's time is read again now, after the file is open.
	event->AddInt32(kIMTimeField, (int32)clock(NULL));
	WriteRecord(file, *event);
	file.Unset();
}
