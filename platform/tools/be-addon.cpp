// be-addon: runs a file manager add-on on files, the way the file manager does for the
// files selected in one of its folder windows: it loads the add-on module, finds its
// exported process_refs, and calls it with the folder's entry_ref as dir_ref and a message
// holding the selected files under "refs".
#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tools/CommandLine.h"

static const char* kUsage =
	"usage: be-addon ADDON FILE...\n"
	"Loads the file manager add-on ADDON (a module exporting process_refs) and calls\n"
	"process_refs with the files' folder as dir_ref and the files under \"refs\", as the\n"
	"file manager does for the files selected in a folder window. The files must all be\n"
	"in one folder.\n";

typedef void (*process_refs_func)(entry_ref dirRef, BMessage* message, void* reserved);

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("be-addon", kUsage);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& operands = line.Operands();
	if (operands.size() < 2)
		return line.Error("needs an add-on and at least one file");

	BMessage message;
	entry_ref folderRef;
	std::string folder;
	for (size_t i = 1; i < operands.size(); i++) {
		const char* file = operands[i];
		struct stat info;
		entry_ref ref;
		status_t status =
			lstat(file, &info) == 0 ? get_ref_for_path(file, &ref) : B_ENTRY_NOT_FOUND;
		BEntry entry(&ref);
		BEntry parent;
		BPath parentPath;
		if (status == B_OK && (status = entry.GetParent(&parent)) == B_OK)
			status = parentPath.SetTo(&parent);
		if (status != B_OK) {
			fprintf(stderr, "be-addon: %s: %s\n", file, be_strerror(status));
			return 1;
		}
		if (folder.empty()) {
			folder = parentPath.Path();
			parent.GetRef(&folderRef);
		} else if (folder != parentPath.Path()) {
			return line.Error(std::string("the files are not all in ") + folder);
		}
		message.AddRef("refs", &ref);
	}

	void* module = dlopen(operands[0], RTLD_NOW | RTLD_LOCAL);
	if (module == NULL) {
		fprintf(stderr, "be-addon: %s: %s\n", operands[0], dlerror());
		return 1;
	}
	process_refs_func processRefs = (process_refs_func)dlsym(module, "process_refs");
	if (processRefs == NULL) {
		fprintf(stderr, "be-addon: %s: exports no process_refs\n", operands[0]);
		return 1;
	}
	processRefs(folderRef, &message, NULL);
	// The module stays loaded: what it started (a launch, its threads) may still be at work.
	return 0;
}
