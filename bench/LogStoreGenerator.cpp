/*
 * Writes a synthetic log store in two stages. GenerateLogStore first opens the People file, makes
 * a fresh log folder and links the two by an attribute, one status carrying the first failure past
 * the remaining steps. It then fills one file per distinct day with flattened event records in
 * time order. A single seeded random generator supplies days, times and contents, so adding or
 * moving a draw changes what is drawn after it.
 */
#include "LogStoreGenerator.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>
#include <TypeConstants.h>

#include <algorithm>
#include <random>
#include <vector>

#include "IMEvents.h"
#include "LogStoreLayout.h"

namespace bench {

// The draws below index these with % 5 and % 4, so those numbers must change with the lists.
static const char* const kProtocols[] = {"jabber", "aim", "icq", "msn", "yahoo"};
static const char* const kStatuses[] = {"online", "away", "offline", "busy"};
static const int32 kDay = 24 * 60 * 60;

// Opens the People file as `person` asks: made anew (B_FILE_EXISTS when it is there), or an
// existing one without a log folder (B_NAME_IN_USE when it names one already).
static status_t
OpenPerson(const std::string& path, PersonFile person, BFile& file)
{
	uint32 mode = B_READ_WRITE | (person == kNewPerson ? B_CREATE_FILE | B_FAIL_IF_EXISTS : 0);
	status_t status = file.SetTo(path.c_str(), mode);
	if (status != B_OK)
		return status;
	attr_info info;
	if (person == kExistingPerson && file.GetAttrInfo(kLogFolderAttribute, &info) == B_OK)
		return B_NAME_IN_USE;
	return B_OK;
}

static status_t
WriteContact(BFile& file)
{
	static const char kType[] = "application/x-person";
	static const char kConnections[] = "jabber:ann@example.org";
	static const char kName[] = "Ann Lindqvist";
	static const char kNickname[] = "ann";
	// Each sizeof counts the terminating zero, so it is stored too; a negative result skips the
	// remaining writes.
	ssize_t written = file.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, kType, sizeof(kType));
	if (written >= 0)
		written =
			file.WriteAttr("IM:connections", B_STRING_TYPE, 0, kConnections, sizeof(kConnections));
	if (written >= 0)
		written = file.WriteAttr("META:name", B_STRING_TYPE, 0, kName, sizeof(kName));
	if (written >= 0)
		written = file.WriteAttr("META:nickname", B_STRING_TYPE, 0, kNickname, sizeof(kNickname));
	return written < 0 ? (status_t)written : B_OK;
}

// A log folder of its own below the store root, so that no other contact's day files are
// written over: "1700000000_SEED", else with "-2", "-3" ... after it.
static status_t
MakeLogFolder(uint32 seed, std::string& name)
{
	status_t status = create_directory(kLogStoreRoot, 0700);
	if (status != B_OK)
		return status;
	BDirectory root(kLogStoreRoot);
	std::string base = "1700000000_" + std::to_string(seed);
	for (int32 attempt = 1; attempt < 1000; attempt++) {
		name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
		// Creating the folder is itself the test for a free name, and only B_FILE_EXISTS moves on:
		// seed 1 tries 1700000000_1, then 1700000000_1-2, up to -999.
		status = root.CreateDirectory(name.c_str(), NULL);
		if (status != B_FILE_EXISTS)
			return status;
	}
	return B_FILE_EXISTS;
}

status_t
GenerateLogStore(const std::string& personPath, const LogStoreShape& shape, PersonFile person)
{
	// Zero files would divide by zero further down; zero records are allowed and give empty day
	// files.
	if (shape.files <= 0 || shape.records < 0 || shape.years <= 0)
		return B_BAD_VALUE;
	std::mt19937 random(shape.seed);
	BFile personFile;
	status_t status = OpenPerson(personPath, person, personFile);
	std::string folderName;
	// Made only once the People file is accepted, so a refusal leaves no stray folder.
	if (status == B_OK)
		status = MakeLogFolder(shape.seed, folderName);
	if (status == B_OK && person == kNewPerson)
		status = WriteContact(personFile);
	if (status == B_OK) {
		// Stored without a terminating zero, unlike the contact's strings, so a reader must go by
		// the attribute's length.
		ssize_t written = personFile.WriteAttr(kLogFolderAttribute, B_STRING_TYPE, 0,
											   folderName.c_str(), folderName.size());
		status = written < 0 ? (status_t)written : B_OK;
	}
	if (status != B_OK)
		return status;
	// Joined without a separator, so the root has to end in a slash.
	std::string folder = std::string(kLogStoreRoot) + folderName;

	// Distinct days over the years, each file a day of them.
	const int32 firstDay = 1230768000 / kDay; // 2009-01-01
	// At least one day per file: 10 years and 3000 files shuffle 3650 days and keep 3000, while 1
	// year and 1000 files spread over 1000 days.
	int32 dayCount = std::max(shape.years * 365, shape.files);
	std::vector<int32> days(dayCount);
	for (int32 i = 0; i < dayCount; i++)
		days[i] = firstDay + i;
	std::shuffle(days.begin(), days.end(), random);
	days.resize(shape.files);

	entry_ref contact;
	get_ref_for_path(personPath.c_str(), &contact);
	std::string text(200, 'x');
	for (int32 file = 0; file < shape.files; file++) {
		// The remainder goes one each to the first files: 10 records in 3 files make 4, 3 and 3.
		int64 count = shape.records / shape.files + (file < shape.records % shape.files ? 1 : 0);
		time_t dayStart = (time_t)days[file] * kDay;
		char dayName[kLogDayNameSize];
		if (!LogDayName(dayStart + kDay / 2, dayName))
			return B_ERROR;
		std::vector<int32> times(count);
		for (int32& when : times)
			when = dayStart + random() % kDay;
		std::sort(times.begin(), times.end());

		BMallocIO content;
		for (int32 when : times) {
			// Relies on the three kinds being consecutive values from kIMMessageSent.
			int32 kind = kIMMessageSent + random() % 3;
			BMessage record(kIMEvent);
			record.AddInt32(kIMWhatField, kind);
			record.AddRef(kIMContactField, &contact);
			record.AddString(kIMProtocolField, kProtocols[random() % 5]);
			record.AddString(kIMIdField, "ann@example.org");
			if (kind == kIMStatusChanged) {
				record.AddString(kIMStatusField, kStatuses[random() % 4]);
				record.AddString(kIMOldStatusField, kStatuses[random() % 4]);
			} else {
				// From 1 to 200, so the text is never empty and never outgrows the reused buffer.
				size_t length = 1 + random() % 200;
				for (size_t i = 0; i < length; i++)
					text[i] = 'a' + random() % 26;
				record.AddString(kIMMessageField, text.substr(0, length).c_str());
			}
			record.AddInt32(kIMTimeField, when);
			if ((status = record.Flatten(&content)) != B_OK)
				return status;
		}
		BFile day((folder + "/" + dayName).c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		if ((status = day.InitCheck()) != B_OK)
			return status;
		ssize_t written = day.Write(content.Buffer(), content.BufferLength());
		// A short write without an error code counts as a failure too.
		if (written != (ssize_t)content.BufferLength())
			return written < 0 ? (status_t)written : B_IO_ERROR;
	}
	return B_OK;
}

} // namespace bench
