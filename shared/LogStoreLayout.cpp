/*
 * Names day files by local time, and reads and checks a contact's recorded folder name.
 */
#include "LogStoreLayout.h"

#include <Node.h>

#include <stdlib.h>
#include <string.h>

#include "ParloraUtilities.h"

bool
LogDayName(time_t when, char (&name)[kLogDayNameSize])
{
	struct tm local;
	// A five-digit year needs 16 characters plus the NUL, so strftime returns 0 and the result is
	// false.
	return localtime_r(&when, &local) != NULL &&
		   strftime(name, sizeof(name), kLogDayNameFormat, &local) != 0;
}

BString
LogFolderName(const entry_ref& contact)
{
	int32 length = 0;
	char* value = ReadAttribute(BNode(&contact), kLogFolderAttribute, &length);
	BString name;
	if (value != NULL)
		name.SetTo(value, strnlen(value, length));
	free(value);
	return name;
}

bool
IsLogFolderName(const BString& name)
{
	return name.FindFirst('/') < 0 && name != "." && name != "..";
}
