// be-open: opens files with the preferred application of their type ("BEOS:TYPE"), or
// with the application given by --app, through the roster: the files arrive as "refs" of
// B_REFS_RECEIVED, in a new process or in the running instance of a single-launch one.
#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Roster.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tools/CommandLine.h"

namespace {

const char* kUsage = "usage: be-open [--app SIGNATURE] FILE...\n"
					 "Opens each file with the preferred application of its type (its BEOS:TYPE\n"
					 "attribute), or all of them with the application SIGNATURE.\n"
					 "  --app SIGNATURE  open the files with this application\n"
					 "  --help           show this help\n";

// Why a launch failed, in words a user can act on.
std::string
Explain(status_t status)
{
	switch (status) {
	case B_LAUNCH_FAILED_APP_NOT_FOUND:
		return "no application found for it";
	case B_BAD_VALUE:
		return "not a valid type or signature";
	default:
		return be_strerror(status);
	}
}

} // namespace

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("be-open", kUsage);
	const char* app;
	line.AddValue("--app", &app);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& files = line.Operands();
	if (files.empty())
		return line.Error("no file given");

	int failures = 0;
	std::vector<entry_ref> refs;
	for (const char* file : files) {
		entry_ref ref;
		struct stat info;
		status_t status = stat(file, &info) == 0 ? get_ref_for_path(file, &ref) : B_ENTRY_NOT_FOUND;
		if (status != B_OK) {
			fprintf(stderr, "be-open: %s: %s\n", file, be_strerror(status));
			failures++;
			continue;
		}
		refs.push_back(ref);
	}

	if (app != NULL) {
		// All files in one message to the chosen application.
		if (!refs.empty()) {
			BMessage message(B_REFS_RECEIVED);
			for (const entry_ref& ref : refs)
				message.AddRef("refs", &ref);
			status_t status = be_roster->Launch(app, &message);
			if (status != B_OK && status != B_ALREADY_RUNNING) {
				fprintf(stderr, "be-open: %s: %s\n", app, Explain(status).c_str());
				failures += refs.size();
			}
		}
	} else {
		for (size_t i = 0; i < refs.size(); i++) {
			status_t status = be_roster->Launch(&refs[i]);
			if (status != B_OK && status != B_ALREADY_RUNNING) {
				fprintf(stderr, "be-open: %s: %s\n", refs[i].name, Explain(status).c_str());
				failures++;
			}
		}
	}
	return failures == 0 ? 0 : 1;
}
