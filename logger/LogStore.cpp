#include "LogStore.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "IMEvents.h"
#include "ParloraUtilities.h"

// Day files are plain files of the user's alone: the store follows no symbolic link planted
// in it, waits on no FIFO or device, and makes its files 0600 without touching the umask,
// which the process's other threads share.
static const uint32 kDayFileOpenMode =
	B_READ_WRITE | B_CREATE_FILE | B_OPEN_AT_END | B_OPEN_PLAIN_FILE | B_CREATE_PRIVATE;
static const int kRandomPieceModulus = 32413421;
// Names tried for keeping a torn day file aside before giving up.
static const int kMaxKeptNames = 1000;

// How the messages name a contact: its People file.
static BString
ContactText(const entry_ref& contact)
{
	BPath path(&contact);
	if (path.InitCheck() == B_OK)
		return BString(path.Path());
	return BString(contact.name != NULL ? contact.name : "(unnamed People file)");
}

static void
Say(const entry_ref& contact, const BString& what, const char* why)
{
	fprintf(stderr, "quillet: %s: %s: %s\n", ContactText(contact).String(), what.String(), why);
}

static void
Say(const entry_ref& contact, const BString& what, status_t why)
{
	Say(contact, what, strerror(why));
}

// Whether the file holds whole records from its first byte to `size`, as readers read it;
// the largest serial of those that read whole in `lastSerial`.
static bool
HoldsWholeRecords(BFile& file, off_t size, int64* lastSerial)
{
	*lastSerial = 0;
	if (file.Seek(0, SEEK_SET) != 0)
		return false;
	BMessage record;
	off_t position = 0;
	while (position < size) {
		if (record.Unflatten(&file) != B_OK)
			return false;
		*lastSerial = std::max(*lastSerial, record.GetInt64(kIMSerialField, 0));
		position = file.Position();
	}
	return position == size;
}

// Whether `name` is a day file's, "YYYYMMDD.binlog".
static bool
IsDayFileName(const char* name)
{
	if (strlen(name) != kLogDayNameSize - 1 || strcmp(name + 8, ".binlog") != 0)
		return false;
	for (int i = 0; i < 8; i++) {
		if (name[i] < '0' || name[i] > '9')
			return false;
	}
	return true;
}

// Whether `name` is a piece of the day `dayName` kept aside as torn, "YYYYMMDD.torn-N.binlog".
static bool
IsTornPieceOf(const char* name, const char* dayName)
{
	static const char kTornInfix[] = ".torn-";
	static const char kSuffix[] = ".binlog";
	size_t length = strlen(name);
	return length > 8 + strlen(kTornInfix) + strlen(kSuffix) && strncmp(name, dayName, 8) == 0 &&
		   strncmp(name + 8, kTornInfix, strlen(kTornInfix)) == 0 &&
		   strcmp(name + length - strlen(kSuffix), kSuffix) == 0;
}

// The largest serial of the whole records in the file at `path`, 0 when it has none.
static int64
LastSerialIn(const BString& path)
{
	BFile file(path.String(), B_READ_ONLY | B_OPEN_PLAIN_FILE);
	off_t size;
	int64 lastSerial = 0;
	if (file.InitCheck() == B_OK && file.GetSize(&size) == B_OK)
		HoldsWholeRecords(file, size, &lastSerial);
	return lastSerial;
}

// The largest serial stored before the day file `dayName` was begun, 0 when none was: in the
// folder's latest earlier day file (an event handed again after local midnight) or in the
// pieces of this day kept aside as torn (the day file started afresh).
static int64
LastSerialBefore(const BString& folder, const char* dayName)
{
	BDirectory directory(folder.String());
	BEntry entry;
	char name[B_FILE_NAME_LENGTH];
	BString latest;
	int64 lastSerial = 0;
	while (directory.GetNextEntry(&entry) == B_OK) {
		if (entry.GetName(name) != B_OK)
			continue;
		if (IsDayFileName(name) && strcmp(name, dayName) < 0 && latest < name)
			latest = name;
		else if (IsTornPieceOf(name, dayName))
			lastSerial = std::max(lastSerial, LastSerialIn(BString(folder) << "/" << name));
	}
	if (!latest.IsEmpty())
		lastSerial = std::max(lastSerial, LastSerialIn(BString(folder) << "/" << latest));
	return lastSerial;
}

// The open file's node and size.
static status_t
GetEnd(const BFile& file, node_ref* node, off_t* size)
{
	status_t status = file.GetNodeRef(node);
	return status == B_OK ? file.GetSize(size) : status;
}

LogStore::LogStore(log_clock clock) : fClock(clock), fDayNameTime(0), fDayName(), fHasDayName(false)
{
}

size_t
LogStore::KnownFileEndCount() const
{
	return fFileEnds.size();
}

// The contact's folder name: recorded in its People file, else chosen (and recorded when the
// file takes it). Empty when the event must not be logged.
BString
LogStore::_FolderName(const entry_ref& contact, const char* basePath, time_t now)
{
	BString name = LogFolderName(contact);
	if (!name.IsEmpty()) {
		if (IsLogFolderName(name))
			return name;
		Say(contact, BString("event not logged: its log folder name \"") << name << "\"",
			"it leads out of the store");
		return BString();
	}
	auto unrecorded = fUnrecordedFolders.find(ContactText(contact).String());
	if (unrecorded != fUnrecordedFolders.end())
		return unrecorded->second;

	for (;;) {
		name.SetToFormat("%u_%d", (unsigned)(uint32)now, rand() % kRandomPieceModulus);
		BDirectory existing(BString(basePath).Append(name).String());
		if (existing.InitCheck() != B_OK)
			break;
	}
	int32 written = WriteAttribute(BNode(&contact), kLogFolderAttribute, name.String(),
								   name.Length(), B_STRING_TYPE);
	if (written != name.Length()) {
		// Readers will not find the folder through the People file: at least the contact's
		// events of this run stay together, and the user is told where.
		fUnrecordedFolders[ContactText(contact).String()] = name;
		Say(contact,
			BString("its People file cannot record its log folder, so its events go to ")
				<< basePath << name << " until quillet ends",
			written < 0 ? written : B_PARTIAL_WRITE);
	}
	return name;
}

// Opens the day file at `path` in `folder`, making the folder (and the store root) when it is
// missing, and makes sure that it ends with a whole record; `opened` tells its node, its size
// and the largest serial it holds. `known` is where this store left the file, if it wrote it.
status_t
LogStore::_OpenDayFile(BFile& file, const BString& folder, const BString& path, const char* dayName,
					   const entry_ref& contact, const FileEnd* known, FileEnd* opened)
{
	status_t status = file.SetTo(path.String(), kDayFileOpenMode);
	if (status != B_OK) {
		status_t made = create_directory(folder.String(), kLogFolderMode);
		if (made != B_OK) {
			Say(contact, BString("event not logged: cannot make the folder ") << folder, made);
			return made;
		}
		status = file.SetTo(path.String(), kDayFileOpenMode);
		if (status != B_OK) {
			Say(contact, BString("event not logged: cannot open ") << path, status);
			return status;
		}
	}
	status = GetEnd(file, &opened->node, &opened->size);
	if (status != B_OK) {
		Say(contact, BString("event not logged: cannot read the size of ") << path, status);
		return status;
	}

	// A file that ends where this store left it is whole; any other is read back once.
	if (known != NULL && known->node == opened->node && known->size == opened->size) {
		opened->lastSerial = known->lastSerial;
		return B_OK;
	}
	if (HoldsWholeRecords(file, opened->size, &opened->lastSerial)) {
		// A file that holds no serial yet was begun after those stored before it.
		if (opened->lastSerial == 0)
			opened->lastSerial = LastSerialBefore(folder, dayName);
		return B_OK;
	}

	// Records after a torn one would be hidden from readers, who stop there: the file is
	// kept under another name, its whole records still read, and the day starts afresh
	// (knowing the events that it holds).
	file.Unset();
	status = _KeepTornFile(folder, dayName, contact);
	if (status == B_OK)
		status = file.SetTo(path.String(), kDayFileOpenMode | B_FAIL_IF_EXISTS);
	if (status == B_OK)
		status = GetEnd(file, &opened->node, &opened->size);
	if (status != B_OK)
		Say(contact, BString("event not logged: cannot start ") << path << " afresh", status);
	return status;
}

status_t
LogStore::_KeepTornFile(const BString& folder, const char* dayName, const entry_ref& contact)
{
	BString path(folder);
	path << "/" << dayName;
	BString day(dayName, 8);
	BEntry torn(path.String());
	status_t status = B_FILE_EXISTS;
	for (int i = 1; i <= kMaxKeptNames && status == B_FILE_EXISTS; i++) {
		BString kept(folder);
		kept << "/" << day << ".torn-" << i << ".binlog";
		status = torn.Rename(kept.String(), false);
		if (status == B_OK) {
			Say(contact, BString(path) << " kept as " << kept << ", the day file starts afresh",
				"its last record is not whole");
		}
	}
	return status;
}

void
LogStore::Append(BMessage* event, const entry_ref& contact, const char* basePath)
{
	time_t now = fClock(NULL);
	// The same second is the same day: a burst of events names its day once.
	if (!fHasDayName || now != fDayNameTime) {
		char dayName[kLogDayNameSize];
		fHasDayName = LogDayName(now, dayName);
		fDayNameTime = now;
		if (fHasDayName && strcmp(dayName, fDayName) != 0) {
			// Only the new day's files are written from now on: the ends known of the
			// others serve no more, and one written again after all (the clock set back)
			// is read back once.
			fFileEnds.clear();
			memcpy(fDayName, dayName, sizeof(fDayName));
		}
	}
	if (!fHasDayName) {
		Say(contact, "event not logged: the local date cannot be told", B_BAD_VALUE);
		return;
	}
	const char* dayName = fDayName;

	BString name = _FolderName(contact, basePath, now);
	if (name.IsEmpty())
		return;

	BString folder(basePath);
	folder << name;
	BString path(folder);
	path << "/" << dayName;
	std::string key(path.String(), path.Length());
	auto known = fFileEnds.find(key);
	BFile file;
	FileEnd opened;
	if (_OpenDayFile(file, folder, path, dayName, contact,
					 known != fFileEnds.end() ? &known->second : NULL, &opened) != B_OK)
		return;
	// The server hands an event again when it does not know that it was stored: it was,
	// when the file has it or a later one (the server's serials only grow).
	int64 serial = event->GetInt64(kIMSerialField, 0);
	if (serial > 0 && serial <= opened.lastSerial) {
		// Kept, so that the next one handed again is known without reading back a file that
		// may not hold it (one started afresh).
		_KeepEnd(known, std::move(key), opened);
		return;
	}

	// The record's time is read again now, after the file is open.
	event->AddInt32(kIMTimeField, (int32)fClock(NULL));
	// BMessage::Flatten writes the record with one write, so a failed or short one can be
	// undone: nothing but whole records ever stays in the file.
	ssize_t written = 0;
	status_t status = event->Flatten(&file, &written);
	if (status != B_OK) {
		Say(contact, BString("event not logged: cannot write to ") << path, status);
		// A part that cannot be cut away is found at the next event's read-back.
		if (file.SetSize(opened.size) != B_OK) {
			if (known != fFileEnds.end())
				fFileEnds.erase(known);
			return;
		}
		written = 0;
	}
	if (written > 0)
		opened.lastSerial = std::max(opened.lastSerial, serial);
	opened.size += written;
	_KeepEnd(known, std::move(key), opened);
}

void
LogStore::_KeepEnd(FileEnds::iterator known, std::string&& path, const FileEnd& end)
{
	if (known != fFileEnds.end())
		known->second = end;
	else
		fFileEnds.emplace(std::move(path), end);
}
