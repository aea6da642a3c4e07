#include "LogLoading.h"

#include <BufferIO.h>
#include <Directory.h>
#include <File.h>
#include <Message.h>
#include <String.h>

#include "LogStoreLayout.h"

// The contact's log folder, from its People file; empty when it names none that may be used.
static BString
LogFolder(const entry_ref& person)
{
	BString name = LogFolderName(person);
	if (name.IsEmpty() || !IsLogFolderName(name))
		return BString();
	return BString(kLogStoreRoot) << name << "/";
}

// Sends the file's records until the first one that does not read.
static void
SendRecords(BFile* file, const BMessenger& window)
{
	BBufferIO stream(file, 65536, false);
	BMessage record;
	while (record.Unflatten(&stream) == B_OK)
		window.SendMessage(&record, (BHandler*)NULL, B_INFINITE_TIMEOUT);
}

int32
LoadLog(const entry_ref& person, const BMessenger& window)
{
	BString path = LogFolder(person);
	if (path.IsEmpty())
		return -1;
	BDirectory folder(path.String());
	if (folder.InitCheck() != B_OK)
		return -1;

	folder.Rewind();
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK) {
		BFile file(&ref, B_READ_ONLY);
		if (file.InitCheck() != B_OK)
			continue;
		SendRecords(&file, window);
	}
	return 0;
}
