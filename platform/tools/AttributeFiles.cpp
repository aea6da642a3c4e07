/*
 * Runs an action on the node behind each path and reports failures to stderr. One failure does not
 * stop the loop; it only turns the final result from 0 into 1.
 */
#include "tools/AttributeFiles.h"

#include <Entry.h>

#include <stdio.h>

#include "tools/AttributeValues.h"

namespace BPrivate {

int
ForEachAttributeFile(const char* tool, const char* name, const std::vector<const char*>& files,
					 const std::function<status_t(BNode& node, const char* path)>& action)
{
	int result = 0;
	for (const char* path : files) {
		BEntry entry(path, true);
		BNode node(&entry);
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = action(node, path);
		// With the node itself open, this status can only come from the action, so it means a
		// missing attribute.
		if (status == B_ENTRY_NOT_FOUND && node.InitCheck() == B_OK) {
			fprintf(stderr, "%s: %s: no attribute \"%s\"\n", tool, path, name);
			result = 1;
		} else if (status != B_OK) {
			fprintf(stderr, "%s: %s: %s\n", tool, path, AttributeErrorText(status).c_str());
			result = 1;
		}
	}
	return result;
}

} // namespace BPrivate
