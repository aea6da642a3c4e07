// Where the process last found each node: inotify watches paths, while node monitoring
// names nodes, so the node_ref of a node opened by path remembers that path. The process
// keeps a bounded number of them, the most recently remembered; a watch keeps its own.
#ifndef _BE_NODE_PATHS_H
#define _BE_NODE_PATHS_H

#include <Node.h>

#include <string>

namespace BPrivate {

// A program that runs for months asks for the node_ref of ever more nodes; the paths of
// this many are kept (as many as the logger writes day files on a busy day).
inline constexpr size_t kMaxNodePaths = 16384;

void RememberNodePath(const node_ref& node, const std::string& hostPath);
// False when the process knows no path that still leads to the node.
bool FindNodePath(const node_ref& node, std::string& hostPath);
bool PathLeadsToNode(const std::string& hostPath, const node_ref& node);
// How many paths the process keeps; for tests of its bound.
size_t RememberedNodePathCount();

} // namespace BPrivate

#endif // _BE_NODE_PATHS_H
