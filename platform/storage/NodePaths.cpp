// The host path each node_ref was taken from.
#include "storage/NodePaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace BPrivate {

namespace {

// Past kMaxNodePaths, the paths that no longer lead to their node go, then the least
// recently remembered, down to three quarters of it.
const size_t kKeptNodePaths = kMaxNodePaths / 4 * 3;

// The number is a serial from sRemembered, not a clock time; a higher one was remembered later.
struct RememberedPath
{
	std::string path;
	uint64 remembered;
};

std::mutex sLock;
std::map<node_ref, RememberedPath> sPaths;
uint64 sRemembered;

// Called with sLock held. The early return keeps the iterator arithmetic below inside the vector.
void
ForgetOldPaths()
{
	std::erase_if(
		sPaths, [](const auto& entry) { return !PathLeadsToNode(entry.second.path, entry.first); });
	if (sPaths.size() <= kKeptNodePaths)
		return;
	std::vector<uint64> times;
	times.reserve(sPaths.size());
	for (const auto& [node, remembered] : sPaths)
		times.push_back(remembered.remembered);
	// Keeping 3 of the serials 5, 1, 9, 7 puts oldestKept at index 1, where nth_element places 5.
	// Then 1 goes and 5, 7 and 9 stay.
	auto oldestKept = times.end() - kKeptNodePaths;
	std::nth_element(times.begin(), oldestKept, times.end());
	uint64 keptFrom = *oldestKept;
	std::erase_if(sPaths,
				  [keptFrom](const auto& entry) { return entry.second.remembered < keptFrom; });
}

} // namespace

void
RememberNodePath(const node_ref& node, const std::string& hostPath)
{
	std::lock_guard<std::mutex> lock(sLock);
	RememberedPath& remembered = sPaths[node];
	remembered.path = hostPath;
	// Remembering a node again replaces its path and makes it the newest.
	remembered.remembered = ++sRemembered;
	if (sPaths.size() > kMaxNodePaths)
		ForgetOldPaths();
}

bool
FindNodePath(const node_ref& node, std::string& hostPath)
{
	{
		std::lock_guard<std::mutex> lock(sLock);
		auto found = sPaths.find(node);
		if (found == sPaths.end())
			return false;
		hostPath = found->second.path;
	}
	// The file may have moved since, so the path is checked, after the lock is released.
	return PathLeadsToNode(hostPath, node);
}

bool
PathLeadsToNode(const std::string& hostPath, const node_ref& node)
{
	struct stat info;
	// lstat, so a link is compared as itself and not as its target.
	return lstat(hostPath.c_str(), &info) == 0 && info.st_dev == node.device &&
		   info.st_ino == node.node;
}

size_t
RememberedNodePathCount()
{
	std::lock_guard<std::mutex> lock(sLock);
	return sPaths.size();
}

} // namespace BPrivate
