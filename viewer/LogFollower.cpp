/*
 * Delivers records appended to a log folder after it was loaded. Start watches the folder,
 * FileLoaded takes over each file at the offset where loading stopped, and LoadEnded picks up
 * files not yet known. From then on NodeChanged reads on in files that grew and scans for new
 * ones. fFiles maps each node to its path and the end of the last record read.
 */
#include "LogFollower.h"

#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <Path.h>

LogFollower::~LogFollower()
{
	Stop();
}

void
LogFollower::Start(const BString& folder, const BMessenger& window, const Deliver& deliver)
{
	fFolder = folder;
	fWindow = window;
	fDeliver = deliver;
	BDirectory directory(folder.String());
	// If the folder cannot be opened or watched, fWatching is not set, and the later calls then
	// follow nothing.
	if (directory.GetNodeRef(&fFolderNode) != B_OK)
		return;
	// The first flag reports entries that come and go, the second a change to the folder's own
	// name.
	fWatching = watch_node(&fFolderNode, B_WATCH_DIRECTORY | B_WATCH_NAME, fWindow) == B_OK;
}

void
LogFollower::Stop()
{
	// One call ends the folder's watch and those of all its files, as it covers everything sent to
	// this target.
	if (fWatching)
		stop_watching(fWindow);
	fWatching = false;
}

void
LogFollower::FileLoaded(const BMessage* message)
{
	entry_ref ref;
	if (!fWatching || message->FindRef("ref", &ref) != B_OK)
		return;
	node_ref node(dev_t(message->GetInt32("device", -1)), ino_t(message->GetInt64("node", -1)));
	BPath path(&ref);
	// A file already followed keeps its own offset; taking the message's could deliver records
	// twice.
	if (path.InitCheck() != B_OK || fFiles.count(node) != 0)
		return;
	_Track(node, BString(path.Path()), message->GetInt64("offset", 0));
}

void
LogFollower::LoadEnded()
{
	fLoadEnded = true;
	// Finds files created during the load, whose notifications were passed over.
	if (fWatching)
		_ScanFolder();
}

void
LogFollower::NodeChanged(const BMessage* message)
{
	if (!fWatching)
		return;
	int32 opcode = message->GetInt32("opcode", 0);
	node_ref node(dev_t(message->GetInt32("device", -1)), ino_t(message->GetInt64("node", -1)));
	switch (opcode) {
	case B_STAT_CHANGED:
		// _ReadNew would add an empty entry for an unknown node, so only followed ones are passed
		// to it.
		if (fFiles.count(node) != 0)
			_ReadNew(node);
		break;
	case B_ENTRY_CREATED:
		// Until the walk has ended, the thread may still read the new file itself.
		if (fLoadEnded)
			_ScanFolder();
		break;
	case B_ENTRY_MOVED:
	case B_ENTRY_REMOVED:
		// The folder itself gone or moved away: there is nothing more to follow.
		if (node == fFolderNode)
			Stop();
		break;
	}
}

void
LogFollower::_Track(const node_ref& node, const BString& path, off_t offset)
{
	fFiles[node] = File{path, offset};
	// The watch comes before the first read, so an append falls either into that read or into a
	// later notification.
	watch_node(&node, B_WATCH_STAT, fWindow);
	// What was appended before the watch began.
	_ReadNew(node);
}

void
LogFollower::_ReadNew(const node_ref& node)
{
	File& followed = fFiles[node];
	BFile file(followed.path.String(), B_READ_ONLY | B_OPEN_PLAIN_FILE);
	node_ref opened;
	// The path may by now name another file, in which the stored offset would mean nothing.
	if (file.InitCheck() != B_OK || file.GetNodeRef(&opened) != B_OK || opened != node)
		return;
	if (file.Seek(followed.offset, SEEK_SET) != followed.offset)
		return;
	// A record that is still being written reads later, whole.
	BMessage record;
	// The offset moves only past whole records: from 900, one of 120 bytes moves it to 1020, and
	// an unfinished one after it is tried again from there.
	while (record.Unflatten(&file) == B_OK) {
		followed.offset = file.Position();
		fDeliver(&record);
	}
}

void
LogFollower::_ScanFolder()
{
	BDirectory directory(fFolder.String());
	if (directory.InitCheck() != B_OK)
		return;
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		node_ref node;
		BPath path;
		// Known nodes are skipped, so the scan can be repeated without delivering anything twice.
		if (!entry.IsFile() || entry.GetNodeRef(&node) != B_OK || fFiles.count(node) != 0 ||
			entry.GetPath(&path) != B_OK)
			continue;
		// Nothing has been read from this file yet, so it is followed from its start.
		_Track(node, BString(path.Path()), 0);
	}
}
