// The host path each node_ref was taken from.
#include "storage/NodePaths.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

namespace BPrivate {

namespace {

std::mutex sLock;
std::map<node_ref, std::string> sPaths;

} // namespace

void
RememberNodePath(const node_ref& node, const std::string& hostPath)
{
	std::lock_guard<std::mutex> lock(sLock);
	sPaths[node] = hostPath;
}

bool
FindNodePath(const node_ref& node, std::string& hostPath)
{
	{
		std::lock_guard<std::mutex> lock(sLock);
		auto found = sPaths.find(node);
		if (found == sPaths.end())
			return false;
		hostPath = found->second;
	}
	struct stat info;
	return lstat(hostPath.c_str(), &info) == 0 && info.st_dev == node.device &&
		   info.st_ino == node.node;
}

} // namespace BPrivate
