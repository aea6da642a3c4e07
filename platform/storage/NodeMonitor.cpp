// Node monitoring on inotify: one watch per node, shared by every messenger that watches it,
// and one thread of the process that turns the kernel's events into B_NODE_MONITOR messages.
// inotify watches the inode, so a moved node stays watched as on the platform; a removed
// one ends its watch, after its watchers of the name were told.
#include <NodeMonitor.h>

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "storage/NodePaths.h"

namespace {

// One messenger's interest in a node, with its own flags.
struct Watcher
{
	BMessenger target;
	uint32 flags;
};

// The path is the one the latest Watch call used. _Apply needs it to change the kernel's mask and
// _EntryNode to look up entries.
struct Watch
{
	node_ref node;
	std::string path;
	std::vector<Watcher> watchers;
};

// Holds copies of the messenger and the message, so it can be sent after the lock is released,
// even if the watch is gone by then.
struct Notice
{
	BMessenger target;
	BMessage message;
};

// Translates platform flags into the kernel's: B_WATCH_NAME with B_WATCH_ATTR gives IN_MOVE_SELF
// and IN_ATTRIB besides the two set from the start. IN_DONT_FOLLOW makes a link be watched itself,
// not its target.
uint32
InotifyMask(uint32 flags)
{
	// Every watch learns of its node's end, which ends the watch.
	uint32 mask = IN_DELETE_SELF | IN_DONT_FOLLOW;
	if (flags & B_WATCH_NAME)
		mask |= IN_MOVE_SELF;
	if (flags & B_WATCH_STAT)
		mask |= IN_MODIFY | IN_ATTRIB;
	// IN_ATTRIB covers extended attributes as well as permissions and times, so it serves both
	// flags and cannot tell them apart.
	if (flags & B_WATCH_ATTR)
		mask |= IN_ATTRIB;
	if (flags & B_WATCH_DIRECTORY)
		mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
	return mask;
}

BMessage
NodeMessage(int32 opcode, dev_t device, ino_t node)
{
	BMessage message(B_NODE_MONITOR);
	message.AddInt32("opcode", opcode);
	message.AddInt32("device", int32(device));
	message.AddInt64("node", int64(node));
	return message;
}

class NodeMonitor
{
public:
	static NodeMonitor& Default()
	{
		// Not deleted at exit, so the reading thread can go on using it.
		static NodeMonitor* monitor = new NodeMonitor;
		return *monitor;
	}

	status_t Watch(const node_ref& node, uint32 flags, const BMessenger& target);
	status_t StopWatching(const BMessenger& target);

private:
	status_t _Start();
	static int32 _Serve(void* data);
	void _Read();
	// The events of one read, as messages to send once the lock is released.
	void _Handle(const std::vector<const inotify_event*>& events, std::vector<Notice>& notices);
	void _Tell(const ::Watch& watch, uint32 flag, const BMessage& message,
			   std::vector<Notice>& notices);
	bool _WatchedPath(const node_ref& node, std::string& path) const;
	ino_t _EntryNode(const ::Watch& watch, const char* name) const;
	status_t _Apply(int wd, ::Watch& watch);

	// Guards fWatches and the starting of fFd. The reading thread reads fFd without it, which
	// works because fFd is set before that thread is resumed.
	std::mutex fLock;
	int fFd = -1;
	// Keyed by the kernel's watch descriptor, which its events carry.
	std::map<int, ::Watch> fWatches;
};

// Called with fLock held. The first successful call makes the inotify descriptor and its thread;
// later ones return at once.
status_t
NodeMonitor::_Start()
{
	if (fFd >= 0)
		return B_OK;
	int fd = inotify_init1(IN_CLOEXEC);
	if (fd < 0)
		return be_status_from_errno(errno);
	thread_id thread = spawn_thread(_Serve, "node monitor", B_NORMAL_PRIORITY, this);
	if (thread < 0) {
		close(fd);
		return thread;
	}
	// A spawned thread stays suspended until resumed, so _Read finds the descriptor in place.
	fFd = fd;
	resume_thread(thread);
	return B_OK;
}

// Sets the kernel's mask to what the watchers ask together, or ends the watch without any.
status_t
NodeMonitor::_Apply(int wd, ::Watch& watch)
{
	uint32 flags = 0;
	for (const Watcher& watcher : watch.watchers)
		flags |= watcher.flags;
	if (flags == 0) {
		// The kernel answers with IN_IGNORED, which _Handle skips because the entry is already
		// erased.
		inotify_rm_watch(fFd, wd);
		// This destroys the caller's watch reference and map iterator, so callers must not use
		// either after _Apply.
		fWatches.erase(wd);
		return B_OK;
	}
	// Adding a path whose inode is already watched replaces the mask, so it has to hold the flags
	// of the watchers together.
	if (inotify_add_watch(fFd, watch.path.c_str(), InotifyMask(flags)) < 0)
		return be_status_from_errno(errno);
	return B_OK;
}

status_t
NodeMonitor::Watch(const node_ref& node, uint32 flags, const BMessenger& target)
{
	if (!target.IsValid())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fLock);
	if (flags == B_STOP_WATCHING) {
		for (auto& [wd, watch] : fWatches) {
			if (watch.node != node)
				continue;
			std::erase_if(watch.watchers,
						  [&](const Watcher& watcher) { return watcher.target == target; });
			// Returning here matters: _Apply may have erased the entry this loop stands on.
			return _Apply(wd, watch);
		}
		return B_BAD_VALUE;
	}

	// Looks first in the process's table of paths, then among the watches; both check that the
	// path still leads to the node.
	std::string path;
	if (!BPrivate::FindNodePath(node, path) && !_WatchedPath(node, path))
		return B_ENTRY_NOT_FOUND;
	if (status_t status = _Start(); status != B_OK)
		return status;
	// The kernel gives the watch of an inode that is watched already.
	int wd = inotify_add_watch(fFd, path.c_str(), InotifyMask(flags));
	if (wd < 0)
		return be_status_from_errno(errno);
	::Watch& watch = fWatches[wd];
	watch.node = node;
	watch.path = path;
	bool found = false;
	for (Watcher& watcher : watch.watchers) {
		if (watcher.target == target) {
			// Asking again replaces the messenger's earlier flags instead of adding to them.
			watcher.flags = flags;
			found = true;
		}
	}
	if (!found)
		watch.watchers.push_back({target, flags});
	// The add above set the mask for the new flags alone. If one messenger watches the name and
	// another now asks for stat, this brings IN_MOVE_SELF back beside IN_MODIFY and IN_ATTRIB.
	return _Apply(wd, watch);
}

// A watched node keeps the watch's path, which the process's table may have let go.
bool
NodeMonitor::_WatchedPath(const node_ref& node, std::string& path) const
{
	for (const auto& [wd, watch] : fWatches) {
		if (watch.node == node && BPrivate::PathLeadsToNode(watch.path, node)) {
			path = watch.path;
			return true;
		}
	}
	return false;
}

// Returns B_OK even if the target watched nothing.
status_t
NodeMonitor::StopWatching(const BMessenger& target)
{
	std::lock_guard<std::mutex> lock(fLock);
	// The descriptors are copied first because _Apply may erase from the map, which would break a
	// loop over it.
	std::vector<int> watches;
	for (auto& [wd, watch] : fWatches)
		watches.push_back(wd);
	for (int wd : watches) {
		::Watch& watch = fWatches[wd];
		size_t before = watch.watchers.size();
		std::erase_if(watch.watchers,
					  [&](const Watcher& watcher) { return watcher.target == target; });
		if (watch.watchers.size() != before)
			_Apply(wd, watch);
	}
	return B_OK;
}

int32
NodeMonitor::_Serve(void* data)
{
	((NodeMonitor*)data)->_Read();
	return 0;
}

void
NodeMonitor::_Read()
{
	// Events are read in place, so the buffer has the alignment of their struct.
	alignas(inotify_event) char buffer[64 * 1024];
	while (true) {
		ssize_t size = read(fFd, buffer, sizeof(buffer));
		if (size < 0 && errno == EINTR)
			continue;
		if (size <= 0) {
			fprintf(stderr, "node monitor: cannot read the kernel's events: %s\n",
					strerror(be_status_from_errno(errno)));
			return;
		}
		// Pointers into the buffer, good until the next read; _Handle is done with them by then.
		std::vector<const inotify_event*> events;
		for (char* at = buffer; at < buffer + size;) {
			const inotify_event* event = (const inotify_event*)at;
			events.push_back(event);
			// The length counts the name with its padding, so this lands on the next event.
			at += sizeof(inotify_event) + event->len;
		}
		std::vector<Notice> notices;
		{
			std::lock_guard<std::mutex> lock(fLock);
			_Handle(events, notices);
		}
		// Sent without the lock, so a slow target does not hold up calls to watch_node and
		// stop_watching.
		for (Notice& notice : notices)
			notice.target.SendMessage(&notice.message);
	}
}

void
NodeMonitor::_Tell(const ::Watch& watch, uint32 flag, const BMessage& message,
				   std::vector<Notice>& notices)
{
	// The kernel's mask joins the flags of the watchers, so an event may arrive that some of them
	// did not ask for.
	for (const Watcher& watcher : watch.watchers) {
		if (watcher.flags & flag)
			notices.push_back({watcher.target, message});
	}
}

// Looks the entry up when the event is handled, not when it happened; an entry that is already
// gone gives -1.
ino_t
NodeMonitor::_EntryNode(const ::Watch& watch, const char* name) const
{
	struct stat info;
	std::string path = watch.path + "/" + name;
	return lstat(path.c_str(), &info) == 0 ? info.st_ino : -1;
}

// Called with fLock held. One event can yield several messages: IN_ATTRIB tells B_STAT_CHANGED to
// stat watchers and B_ATTR_CHANGED to attribute watchers, and a messenger with both flags gets
// both.
void
NodeMonitor::_Handle(const std::vector<const inotify_event*>& events, std::vector<Notice>& notices)
{
	for (size_t i = 0; i < events.size(); i++) {
		const inotify_event* event = events[i];
		// Belongs to no watch, so it is handled before the lookup.
		if (event->mask & IN_Q_OVERFLOW) {
			fprintf(stderr, "node monitor: the kernel's queue overflowed; events were lost\n");
			continue;
		}
		auto found = fWatches.find(event->wd);
		// Events still queued for a watch that was ended meanwhile are dropped here.
		if (found == fWatches.end())
			continue;
		::Watch& watch = found->second;
		const node_ref& node = watch.node;
		const char* name = event->len > 0 ? event->name : "";

		if (event->mask & (IN_MODIFY | IN_ATTRIB))
			_Tell(watch, B_WATCH_STAT, NodeMessage(B_STAT_CHANGED, node.device, node.node),
				  notices);
		if (event->mask & IN_ATTRIB)
			_Tell(watch, B_WATCH_ATTR, NodeMessage(B_ATTR_CHANGED, node.device, node.node),
				  notices);
		if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
			BMessage message = NodeMessage(B_ENTRY_CREATED, node.device, _EntryNode(watch, name));
			message.AddInt64("directory", int64(node.node));
			message.AddString("name", name);
			_Tell(watch, B_WATCH_DIRECTORY, message, notices);
		}
		if (event->mask & IN_MOVED_FROM) {
			// A move within the folder is its two halves in a row; one that leaves it, a removal.
			const inotify_event* next = i + 1 < events.size() ? events[i + 1] : NULL;
			// The kernel gives both halves of a rename the same cookie, and the same descriptor
			// means the same folder.
			if (next != NULL && next->wd == event->wd && (next->mask & IN_MOVED_TO) &&
				next->cookie == event->cookie) {
				BMessage message =
					NodeMessage(B_ENTRY_MOVED, node.device, _EntryNode(watch, next->name));
				message.AddInt64("from directory", int64(node.node));
				message.AddInt64("to directory", int64(node.node));
				message.AddString("from name", name);
				message.AddString("name", next->name);
				_Tell(watch, B_WATCH_DIRECTORY, message, notices);
				// Skips the second half, which would otherwise be told again as B_ENTRY_CREATED.
				i++;
			} else {
				// The event carries no inode and the name no longer leads to one, hence -1.
				BMessage message = NodeMessage(B_ENTRY_REMOVED, node.device, -1);
				message.AddInt64("directory", int64(node.node));
				message.AddString("name", name);
				_Tell(watch, B_WATCH_DIRECTORY, message, notices);
			}
		}
		if (event->mask & IN_DELETE) {
			BMessage message = NodeMessage(B_ENTRY_REMOVED, node.device, -1);
			message.AddInt64("directory", int64(node.node));
			message.AddString("name", name);
			_Tell(watch, B_WATCH_DIRECTORY, message, notices);
		}
		if (event->mask & IN_MOVE_SELF)
			_Tell(watch, B_WATCH_NAME, NodeMessage(B_ENTRY_MOVED, node.device, node.node), notices);
		if (event->mask & IN_DELETE_SELF)
			_Tell(watch, B_WATCH_NAME, NodeMessage(B_ENTRY_REMOVED, node.device, node.node),
				  notices);
		// Has to be last, since erasing destroys the watch and node used above.
		if (event->mask & IN_IGNORED)
			fWatches.erase(found);
	}
}

} // namespace

status_t
watch_node(const node_ref* node, uint32 flags, BMessenger target)
{
	if (node == NULL)
		return B_BAD_VALUE;
	return NodeMonitor::Default().Watch(*node, flags, target);
}

status_t
stop_watching(BMessenger target)
{
	return NodeMonitor::Default().StopWatching(target);
}
