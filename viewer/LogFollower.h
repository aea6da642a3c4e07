// Follows a contact's log folder while its window is open: records appended to any of its
// files, and files that come, reach the window once each. The loading thread tells which
// files it read and how far; the follower reads on from there when the node monitor reports
// a change, and reads from their start the files that the thread did not read. Files are
// known by their node, so a file renamed in the folder is not read twice.
#ifndef LOG_FOLLOWER_H
#define LOG_FOLLOWER_H

#include <Messenger.h>
#include <Node.h>
#include <String.h>

#include <functional>
#include <map>

class BMessage;

// The loading thread's word for each file it read: "ref", "device", "node" and "offset", the
// end of the last whole record it sent.
const uint32 kLogFileLoaded = 'LFil';
// The loading thread's walk has ended.
const uint32 kLogLoadEnded = 'LEnd';

class LogFollower
{
public:
	using Deliver = std::function<void(BMessage* record)>;

	LogFollower() {}
	~LogFollower();

	// Watches the folder (a platform path ending in "/"), for the window's messenger.
	void Start(const BString& folder, const BMessenger& window, const Deliver& deliver);
	void Stop();

	void FileLoaded(const BMessage* message);
	void LoadEnded();
	void NodeChanged(const BMessage* message);

private:
	struct File
	{
		BString path;
		off_t offset;
	};

	void _Track(const node_ref& node, const BString& path, off_t offset);
	void _ReadNew(const node_ref& node);
	void _ScanFolder();

	BString fFolder;
	node_ref fFolderNode;
	BMessenger fWindow;
	Deliver fDeliver;
	bool fWatching = false;
	bool fLoadEnded = false;
	std::map<node_ref, File> fFiles;
};

#endif // LOG_FOLLOWER_H
