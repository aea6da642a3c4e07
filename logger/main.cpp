/*
 * Answers the command line first and otherwise runs the logger until its message loop ends.
 */
#include "logger.h"

#include "tools/CommandLine.h"

static const char* kUsage =
	"usage: quillet\n"
	"\n"
	"The background logger of the Parlora IM framework: every message sent or received and\n"
	"every status change of a contact goes into the contact's binary log, one folder per\n"
	"contact below /boot/home/Logs/IM/binlog and one file per day. It runs until it is asked\n"
	"to quit; only one runs at a time.\n";

int
main(int argc, char** argv)
{
	// A negative status means nothing was answered, so the logger starts; otherwise it is the exit
	// code.
	if (int status = BPrivate::CommandLine("quillet", kUsage).Answer(argc, argv); status >= 0)
		return status;
	LoggerApp app;
	app.Run();
	return 0;
}
