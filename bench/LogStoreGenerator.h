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

// Writes the People file personPath (made or updated) and its log folder below the boot
// folder's store root; the day files are written in a shuffled order. B_OK or the failure.
status_t GenerateLogStore(const std::string& personPath, const LogStoreShape& shape);

} // namespace bench

#endif // _LOG_STORE_GENERATOR_H
