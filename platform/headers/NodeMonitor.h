// Node monitoring: a messenger is told, in B_NODE_MONITOR messages, what happens to a node.
// On Linux the layer watches through inotify, by the path it knew the node by (the node_ref
// of a BNode, BEntry or BDirectory remembers it); one thread of the process reads the events.
#ifndef _NODE_MONITOR_H
#define _NODE_MONITOR_H

#include <Messenger.h>
#include <Node.h>

enum {
	B_STOP_WATCHING = 0x0000,
	B_WATCH_NAME = 0x0001,
	B_WATCH_STAT = 0x0002,
	B_WATCH_ATTR = 0x0004,
	B_WATCH_DIRECTORY = 0x0008,
	B_WATCH_ALL = 0x000f,
};

// The "opcode" of a B_NODE_MONITOR message.
enum {
	B_ENTRY_CREATED = 1,
	B_ENTRY_REMOVED = 2,
	B_ENTRY_MOVED = 3,
	B_STAT_CHANGED = 4,
	B_ATTR_CHANGED = 5,
};

// Starts, changes (flags replace the earlier ones) or, with B_STOP_WATCHING, ends watching
// the node for the target. B_ENTRY_NOT_FOUND for a node the process knows no path of, or
// whose path now leads elsewhere.
status_t watch_node(const node_ref* node, uint32 flags, BMessenger target);
// Ends every watch of the target.
status_t stop_watching(BMessenger target);

#endif // _NODE_MONITOR_H
