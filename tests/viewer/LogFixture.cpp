/*
 * Makes the data the log viewer's tests work on: person files with chosen attributes, log folders,
 * event records and local times. Files and folders go below the boot folder, which is looked up at
 * each call, so a test that wants its own must set BE_BOOT first. Records stay in memory, as
 * messages or as flattened bytes, until a test stores them.
 */
#include "LogFixture.h"

#include <File.h>
#include <TypeConstants.h>

#include <stdlib.h>

#include <filesystem>

#include "IMEvents.h"
#include "LogStoreLayout.h"
#include "MessageSupport.h"
#include "TestSupport.h"

namespace test {

// The boot folder in use now: a test may have set BE_BOOT to one of its own.
static std::string
Boot()
{
	const char* boot = getenv("BE_BOOT");
	return boot != NULL ? boot : BootFolder();
}

static void
WriteString(BFile& file, const char* attribute, const std::string& value, bool withNul = true)
{
	// The NUL counts as part of the value unless the caller leaves it out, as is done for the log
	// folder.
	file.WriteAttr(attribute, B_STRING_TYPE, 0, value.c_str(), value.size() + (withNul ? 1 : 0));
}

std::string
MakePerson(const std::string& fileName, const PersonAttributes& attributes)
{
	std::string folder = Boot() + "/home/people";
	std::filesystem::create_directories(folder);
	std::string path = folder + "/" + fileName;
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
	// Each attribute is written only when asked for, so a test can have a person without it.
	if (attributes.type) {
		static const char kType[] = "application/x-person";
		file.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, kType, sizeof(kType));
	}
	if (attributes.connections)
		WriteString(file, "IM:connections", "jabber:ann@example.org");
	if (!attributes.logFolder.empty())
		WriteString(file, kLogFolderAttribute, attributes.logFolder, false);
	if (!attributes.name.empty())
		WriteString(file, "META:name", attributes.name);
	if (!attributes.nickname.empty())
		WriteString(file, "META:nickname", attributes.nickname);
	return path;
}

entry_ref
RefFor(const std::string& path)
{
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	return ref;
}

std::string
MakeLogFolder(const std::string& folderName)
{
	std::string path = Boot() + "/home/Logs/IM/binlog/" + folderName;
	std::filesystem::create_directories(path);
	return path;
}

BMessage
Record(int32 kind, const std::string& text, int32 when, const std::string& protocol)
{
	BMessage record(kIMEvent);
	record.AddInt32(kIMWhatField, kind);
	record.AddString(kIMProtocolField, protocol.c_str());
	record.AddString(kIMIdField, "ann@example.org");
	// A status change keeps its text in another field than a message does.
	record.AddString(kind == kIMStatusChanged ? kIMStatusField : kIMMessageField, text.c_str());
	record.AddInt32(kIMTimeField, when);
	return record;
}

std::string
Records(const std::vector<BMessage>& records)
{
	std::string bytes;
	// Records follow one another without a separator.
	for (const BMessage& record : records)
		bytes += Flattened(record);
	return bytes;
}

std::string
LocalTime(time_t when, const char* format)
{
	// The formatted text must fit in here with its NUL.
	char text[128];
	struct tm local;
	localtime_r(&when, &local);
	strftime(text, sizeof(text), format, &local);
	return text;
}

time_t
LocalWhen(int year, int month, int day, int hour)
{
	struct tm fields = {};
	// Years count from 1900 and months from 0, so December 2026 becomes 126 and 11.
	fields.tm_year = year - 1900;
	fields.tm_mon = month - 1;
	fields.tm_mday = day;
	fields.tm_hour = hour;
	// Lets mktime find out whether daylight saving time applies on that day.
	fields.tm_isdst = -1;
	return mktime(&fields);
}
} // namespace test
