/*
 * Lists a folder, reads each entry's records through DayFileReader and reports what it meets to
 * virtual hooks. Only Record must be supplied; the other hooks do nothing by default, and GoOn
 * lets the walk run on. Walk does it all in one call, while ListEntries and ReadFile can be used
 * separately.
 */
#include "LogFolderWalk.h"

#include <Directory.h>
#include <File.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "DayFileReader.h"
#include "LogStoreLayout.h"

LogFolderWalk::~LogFolderWalk() {}

void
LogFolderWalk::FileStarted(const entry_ref&)
{
}

void
LogFolderWalk::FileEnded(const entry_ref&)
{
}

void
LogFolderWalk::Unreadable(const entry_ref&, status_t)
{
}

void
LogFolderWalk::Damaged(const entry_ref&, off_t, off_t)
{
}

bool
LogFolderWalk::GoOn()
{
	return true;
}

status_t
LogFolderWalk::ListEntries(const char* path, std::vector<entry_ref>* entries)
{
	BDirectory folder(path);
	if (folder.InitCheck() != B_OK)
		return folder.InitCheck();
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK)
		entries->push_back(ref);
	// A directory gives its entries in no promised order, so they are sorted by the bytes of their
	// names.
	std::sort(entries->begin(), entries->end(),
			  [](const entry_ref& a, const entry_ref& b) { return strcmp(a.name, b.name) < 0; });
	return B_OK;
}

status_t
LogFolderWalk::Walk(const char* path)
{
	std::vector<entry_ref> entries;
	status_t status = ListEntries(path, &entries);
	if (status != B_OK)
		return status;
	for (const entry_ref& entry : entries) {
		// Stopping early is no error: Walk still returns B_OK.
		if (!GoOn() || !ReadFile(entry))
			break;
	}
	return B_OK;
}

bool
LogFolderWalk::ReadFile(const entry_ref& ref)
{
	// A plain file only: a FIFO or a device is refused at once instead of being waited on.
	BFile file(&ref, B_READ_ONLY | B_OPEN_PLAIN_FILE);
	if (file.InitCheck() != B_OK) {
		Unreadable(ref, file.InitCheck());
		// True, because one unreadable entry does not end the walk.
		return true;
	}
	FileStarted(ref);
	fRecordsEnd = 0;
	// The reader asks GoOn too, so a long search through damaged bytes can be ended.
	DayFileReader reader(&file, [this] { return GoOn(); });
	BMessage record;
	status_t status;
	while ((status = reader.Next(&record)) != B_ENTRY_NOT_FOUND) {
		if (status == B_OK) {
			// Only whole records move this on, so damaged bytes at the file's tail lie beyond it.
			fRecordsEnd = reader.Position();
			if (!Record(record))
				return false;
		} else {
			Damaged(ref, reader.DamageStart(), reader.Position());
			// Asked again because the reader reports a search that was broken off as damage too. A
			// walk ended here or by Record skips FileEnded.
			if (!GoOn())
				return false;
		}
	}
	FileEnded(ref);
	return true;
}

BString
ContactLogFolder(const entry_ref& person)
{
	BString name = LogFolderName(person);
	// A recorded name is joined to the store root only if IsLogFolderName accepts it.
	if (name.IsEmpty() || !IsLogFolderName(name))
		return BString();
	return BString(kLogStoreRoot) << name << "/";
}
