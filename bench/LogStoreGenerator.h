// Makes a contact's log store of any size, as the logger would have written it over years:
// a People file whose "IM:binarylog" names the contact's folder, and day files in it
// holding records of all three kinds, with texts of 1 to 200 bytes, dated over ten years.
#ifndef _LOG_STORE_GENERATOR_H
#define _LOG_STORE_GENERATOR_H

#include <SupportDefs.h>

#include <string>

namespace bench {

struct LogStoreShape
{
	int64 records = 1000000;
	int32 files = 3000;
	int32 years = 10;
	uint32 seed = 1;
};

enum PersonFile {
	kNewPerson,		// made with a contact's attributes; B_FILE_EXISTS when it is there
	kExistingPerson // given only the log folder attribute; B_NAME_IN_USE when it has one
};

// Writes the People file personPath and its log folder, a new one below the boot folder's
// store root; the day files are written in a shuffled order. B_OK or the failure, and a
// People file that is refused is left as it was.
status_t GenerateLogStore(const std::string& personPath, const LogStoreShape& shape,
						  PersonFile person = kNewPerson);

} // namespace bench

#endif // _LOG_STORE_GENERATOR_H
