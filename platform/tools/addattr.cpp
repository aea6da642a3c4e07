// addattr: adds (or replaces) a typed attribute on files.
#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/PrintableText.h"
#include "tools/AttributeValues.h"
#include "tools/CommandLine.h"

// Converts one value, given as an argument or read from a file, to the bytes of its attribute type
// and writes those same bytes to each named file. Bad arguments, an unreadable value file or a
// value that does not parse end the run before any file is touched. After that a failure on one
// file is reported and remembered in the exit status, and the remaining files are still tried.
static const char* kUsage =
	"usage: addattr [-t TYPE] NAME VALUE FILE...\n"
	"       addattr [-t TYPE] -f VALUEFILE NAME FILE...\n"
	"Adds the attribute NAME with VALUE (or the contents of VALUEFILE) to each FILE,\n"
	"replacing an attribute of that name. Links are followed.\n"
	"TYPE is one of string (the default), mime, int32, int64, bool, float, double, raw.\n";

// The whole content of a value file (a pipe too); a folder or a failed read is an error, not
// an empty value.
static bool
ReadValueFile(const char* path, std::string& content, std::string& error)
{
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		error = strerror(errno);
		return false;
	}
	struct stat info;
	// Opening a folder read-only succeeds, so it has to be caught by its mode before the read
	// loop.
	if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
		close(fd);
		error = "it is a folder";
		return false;
	}
	char buffer[65536];
	ssize_t count;
	while ((count = read(fd, buffer, sizeof(buffer))) != 0) {
		if (count < 0) {
			// EINTR means a signal came before any data did, so the same read is simply tried
			// again.
			if (errno == EINTR)
				continue;
			error = strerror(errno);
			close(fd);
			return false;
		}
		content.append(buffer, count);
	}
	close(fd);
	return true;
}

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("addattr", kUsage);
	const char* typeName;
	const char* valueFile;
	line.AddValue("-t", &typeName);
	line.AddValue("-f", &valueFile);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& arguments = line.Operands();
	if (typeName == NULL)
		typeName = "string";

	type_code type;
	if (!BPrivate::AttributeTypeByName(typeName, type))
		return line.Error(std::string("unknown type \"") + typeName + "\"");
	// Counts the operands up to and including the first FILE: NAME FILE with -f, NAME VALUE FILE
	// without. The files therefore start at index needed - 1, which is 1 with -f and 2 without.
	size_t needed = valueFile != NULL ? 2 : 3;
	if (arguments.size() < needed)
		return line.Error("missing arguments");

	const char* name = arguments[0];
	std::string text;
	if (valueFile != NULL) {
		std::string error;
		if (!ReadValueFile(valueFile, text, error)) {
			fprintf(stderr, "addattr: cannot read %s: %s\n",
					BPrivate::PrintableText(valueFile, strlen(valueFile)).c_str(), error.c_str());
			return 1;
		}
	} else {
		text = arguments[1];
	}
	std::string data, error;
	if (!BPrivate::ParseAttributeValue(type, text, data, error)) {
		fprintf(stderr, "addattr: %s\n", error.c_str());
		return 1;
	}

	int result = 0;
	for (size_t i = needed - 1; i < arguments.size(); i++) {
		const char* path = arguments[i];
		BEntry entry(path, true);
		BNode node(&entry);
		// A path that cannot be opened shows up here, and its status goes to the same report as a
		// failed write.
		status_t status = node.InitCheck();
		if (status == B_OK) {
			ssize_t written = node.WriteAttr(name, type, 0, data.data(), data.size());
			status = written < 0 ? (status_t)written : B_OK;
		}
		if (status != B_OK) {
			fprintf(stderr, "addattr: %s: %s\n", path,
					BPrivate::AttributeErrorText(status).c_str());
			result = 1;
		}
	}
	return result;
}
