// The binary log store's layout, shared by its writer (the logger) and its readers (the
// viewer): the store root, the People-file attribute that names a contact's folder, and the
// names of the day files. A contact's folder is the root followed directly by that name.
#ifndef LOG_STORE_LAYOUT_H
#define LOG_STORE_LAYOUT_H

#include <String.h>

#include <stddef.h>
#include <time.h>

struct entry_ref;

// The store root; the trailing slash separates it from a contact's folder name.
inline constexpr const char* kLogStoreRoot = "/boot/home/Logs/IM/binlog/";

// The attribute of a People file that names the contact's log folder ('CSTR', no NUL).
inline constexpr const char* kLogFolderAttribute = "IM:binarylog";

// A day file is named by the local date of its records: "YYYYMMDD.binlog", 15 characters.
inline constexpr const char* kLogDayNameFormat = "%Y%m%d.binlog";
inline constexpr size_t kLogDayNameSize = 16;

// The name of the day file that holds records written at `when`; false when the local date
// cannot be told.
bool LogDayName(time_t when, char (&name)[kLogDayNameSize]);

// The folder name recorded in the contact's People file: the attribute's stored bytes, cut
// at a NUL byte if one comes earlier; empty when there is none.
BString LogFolderName(const entry_ref& contact);

// Whether a recorded name stays one folder below the root: no slash, not "." nor "..".
// A name that would lead elsewhere names no log.
bool IsLogFolderName(const BString& name);

#endif // LOG_STORE_LAYOUT_H
