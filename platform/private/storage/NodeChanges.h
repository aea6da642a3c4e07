// What this process changed in the file system through the storage kit, counted: a value
// read from a node before stays that node's value while the count stands, as no other
// process orders its changes against ours.
#ifndef _NODE_CHANGES_H
#define _NODE_CHANGES_H

#include <SupportDefs.h>

namespace BPrivate {

// Called by every call that touches a node's data, size, attributes or names.
void CountNodeChange();

uint64 NodeChanges();

} // namespace BPrivate

#endif // _NODE_CHANGES_H
