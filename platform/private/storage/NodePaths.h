// Where the process last found each node: inotify watches paths, while node monitoring
// names nodes, so the node_ref of a node opened by path remembers that path.
#ifndef _BE_NODE_PATHS_H
#define _BE_NODE_PATHS_H

#include <Node.h>

#include <string>

namespace BPrivate {

void RememberNodePath(const node_ref& node, const std::string& hostPath);
// False when the process knows no path that still leads to the node.
bool FindNodePath(const node_ref& node, std::string& hostPath);

} // namespace BPrivate

#endif // _BE_NODE_PATHS_H
