/*
 * Walks a contact's log folder and sends its event records to a window, which may close at any
 * moment. WindowLoad supplies the walk's callbacks: Record and GoOn stop it once the window is
 * gone, and FileEnded reports the position reached. Sends wait without limit, so a full message
 * queue slows the walk instead of losing records.
 */
#include "LogLoading.h"

#include <Message.h>
#include <Node.h>
#include <String.h>

#include "IMEvents.h"
#include "LogFolderWalk.h"
#include "LogFollower.h"

namespace {

class WindowLoad : public LogFolderWalk
{
public:
	explicit WindowLoad(const BMessenger& window) : fWindow(window) {}

protected:
	bool Record(BMessage& record) override
	{
		// Another kind of record is skipped without ending the walk, as long as the window is
		// there.
		if (record.what != kIMEvent)
			return fWindow.IsValid();
		return fWindow.SendMessage(&record, (BHandler*)NULL, B_INFINITE_TIMEOUT) == B_OK;
	}

	bool GoOn() override { return fWindow.IsValid(); }

	// Tells the window how far the file was read, so that it reads on from there as the file
	// grows (LogFollower).
	void FileEnded(const entry_ref& file) override
	{
		node_ref node;
		if (BEntry(&file).GetNodeRef(&node) != B_OK)
			return;
		BMessage loaded(kLogFileLoaded);
		loaded.AddRef("ref", &file);
		loaded.AddInt32("device", int32(node.device));
		loaded.AddInt64("node", int64(node.node));
		loaded.AddInt64("offset", RecordsEnd());
		fWindow.SendMessage(&loaded, (BHandler*)NULL, B_INFINITE_TIMEOUT);
	}

private:
	BMessenger fWindow;
};

} // namespace

int32
LoadLog(const entry_ref& person, const BMessenger& window)
{
	BString folder = ContactLogFolder(person);
	if (folder.IsEmpty())
		return -1;
	WindowLoad load(window);
	status_t status = load.Walk(folder.String());
	BMessage ended(kLogLoadEnded);
	// Sent even when the walk failed.
	window.SendMessage(&ended, (BHandler*)NULL, B_INFINITE_TIMEOUT);
	return status == B_OK ? 0 : -1;
}
