// The attribute tools' walk over their FILE operands (catattr, rmattr).
#ifndef _ATTRIBUTE_FILES_H
#define _ATTRIBUTE_FILES_H

#include <Node.h>

#include <functional>
#include <vector>

namespace BPrivate {

// Opens each file, links followed, and calls `action` on it. A file that cannot be opened,
// or whose action fails, is said on standard error as "TOOL: FILE: why" ("no attribute
// "NAME"" for B_ENTRY_NOT_FOUND); the others go on. 1 when any failed, else 0.
int ForEachAttributeFile(const char* tool, const char* name, const std::vector<const char*>& files,
						 const std::function<status_t(BNode& node, const char* path)>& action);

} // namespace BPrivate

#endif // _ATTRIBUTE_FILES_H
