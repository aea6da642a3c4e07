/*
 * Lets the command line answer first: a status of zero or more becomes the exit status and no
 * application is made. Otherwise a LogViewApp runs until it quits.
 */
#include "LogViewApp.h"

#include "tools/CommandLine.h"

static const char* kUsage =
	"usage: skimbrel [PEOPLE FILE]...\n"
	"\n"
	"The log viewer of the Parlora IM framework: one window per People file with the\n"
	"contact's whole log, oldest first, in a sortable list of date, protocol, sender,\n"
	"contents and kind. Files handed to a viewer that runs already open there.\n";

int
main(int argc, char** argv)
{
	if (int status = BPrivate::CommandLine("skimbrel", kUsage).Answer(argc, argv); status >= 0)
		return status;
	LogViewApp* app = new LogViewApp();
	app->Run();
	delete app;
	return 0;
}
