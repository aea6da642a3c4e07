// Small stores for the viewer's tests: People files with the attributes the viewer tests,
// and log folders whose files hold whatever records (or damage) a case needs.
#ifndef LOG_FIXTURE_H
#define LOG_FIXTURE_H

#include <Entry.h>
#include <Message.h>

#include <time.h>

#include <string>
#include <vector>

namespace test {

struct PersonAttributes
{
	bool type = true;		  // "BEOS:TYPE" = "application/x-person" with its NUL
	bool connections = true;  // "IM:connections"
	std::string logFolder;	  // "IM:binarylog" as stored (no NUL added); "" for none
	std::string name = "Ann"; // "META:name"; "" for none
	std::string nickname = "ann";
};

// Makes a People file (or any file, by the attributes) in the boot folder's home/people.
std::string MakePerson(const std::string& fileName, const PersonAttributes& attributes);
entry_ref RefFor(const std::string& path);

// The host path of a contact's log folder below the boot folder's store root, made.
// The boot folder is $BE_BOOT as it is now.
std::string MakeLogFolder(const std::string& folderName);

// An event record as the logger stores it: 'IMme' with kind, protocol, the text in
// "message" (kinds 3, 4) or "status" (kind 5), and "time_t".
BMessage Record(int32 kind, const std::string& text, int32 when,
				const std::string& protocol = "jabber");

// The records' flattened bytes back to back.
std::string Records(const std::vector<BMessage>& records);

// The local time in the strftime format, as a Date cell shows it.
std::string LocalTime(time_t when, const char* format);

// The time of a local day and hour.
time_t LocalWhen(int year, int month, int day, int hour = 0);

} // namespace test

#endif // LOG_FIXTURE_H
