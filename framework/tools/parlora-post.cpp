// parlora-post: posts IM events to the IM server and returns once the server has accepted
// them.
#include <Entry.h>
#include <Message.h>
#include <String.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "EventSender.h"
#include "Json.h"
#include "JsonMessage.h"
#include "PostForms.h"
#include "tools/CommandLine.h"

static const char* kUsage =
	"usage: parlora-post message|sent --contact FILE --protocol P --id ID --text T\n"
	"       parlora-post status --contact FILE --protocol P --id ID --status S"
	" --old-status O\n"
	"       parlora-post error --error TEXT [--kind N]\n"
	"       parlora-post raw --what CODE [--int32|--string|--bool|--ref NAME=VALUE]...\n"
	"       parlora-post --from FILE\n"
	"\n"
	"message and sent post an event of kind 4 and 3, status one of kind 5, error an error\n"
	"report for an event of kind N. --from posts every message of FILE (- for standard\n"
	"input), one per line in the form that `be-msg --json` prints; the whole file is read\n"
	"first, so nothing is posted when one line is wrong. Ends with status 0 once the IM\n"
	"server has accepted every event, 2 on a mistake in the command line, 1 on any other\n"
	"error.\n";

// Reads every line of the stream into messages; nothing is posted when one line is wrong.
static status_t
ReadStream(std::istream& input, const char* name, std::vector<BMessage>* events, BString* error)
{
	JsonMessageReader reader;
	std::string line;
	// Kept from line to line, with its storage: the lines are mostly of one shape.
	JsonValue value;
	for (int number = 1; std::getline(input, line); number++) {
		if (line.find_first_not_of(" \t\r") == std::string::npos)
			continue;
		std::string reason;
		BString why;
		if (!ParseJson(line, &value, &reason)) {
			error->SetToFormat("%s: line %d, %s", name, number, reason.c_str());
			return B_BAD_DATA;
		}
		// Made in its place: a message is copied, not moved.
		if (reader.Read(value, &events->emplace_back(), &why) != B_OK) {
			error->SetToFormat("%s: line %d: %s", name, number, why.String());
			return B_BAD_DATA;
		}
	}
	if (input.bad()) {
		error->SetToFormat("%s: cannot read: %s", name, strerror(errno));
		return B_IO_ERROR;
	}
	return B_OK;
}

// The events of the command line: the messages of a file, or one event of a form.
static status_t
ReadEvents(const char* from, const std::vector<const char*>& operands,
		   std::vector<BMessage>* events, BString* error)
{
	if (from != NULL) {
		if (!operands.empty()) {
			error->SetToFormat("unexpected argument \"%s\"", operands[0]);
			return B_BAD_VALUE;
		}
		if (from[0] == '\0') {
			error->SetTo("--from needs a file");
			return B_BAD_VALUE;
		}
		if (strcmp(from, "-") == 0)
			return ReadStream(std::cin, "standard input", events, error);
		std::ifstream file(from);
		if (!file) {
			error->SetToFormat("%s: %s", from, strerror(errno));
			return B_ENTRY_NOT_FOUND;
		}
		return ReadStream(file, from, events, error);
	}

	BMessage event;
	status_t status =
		BuildEvent(operands[0], (int)operands.size() - 1, operands.data() + 1, &event, error);
	if (status != B_OK) {
		*error << "\n(parlora-post --help shows the forms)";
		return status;
	}
	events->push_back(event);
	return B_OK;
}

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("parlora-post", kUsage);
	const char* from;
	line.AddValue("--from", &from);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	if (from == NULL && line.Operands().empty())
		return line.Usage();

	std::vector<BMessage> events;
	BString error;
	if (status_t status = ReadEvents(from, line.Operands(), &events, &error); status != B_OK) {
		fprintf(stderr, "parlora-post: %s\n", error.String());
		// A form or option that is wrong is the command line's mistake; a file that cannot
		// be read is not.
		return status == B_BAD_VALUE || status == B_BAD_TYPE ? 2 : 1;
	}

	int32 accepted;
	if (SendEvents(events, &accepted, &error) != B_OK) {
		fprintf(stderr, "parlora-post: %s\n", error.String());
		if (accepted > 0)
			fprintf(stderr, "parlora-post: the first %d events were posted\n", (int)accepted);
		return 1;
	}
	return 0;
}
