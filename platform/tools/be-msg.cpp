// be-msg: prints the flattened messages of a file (or standard input), written back to back,
// readably or as one JSON object per message per line.
#include <Message.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "tools/CommandLine.h"
#include "tools/MessageJson.h"

namespace {

// Loads the whole input into memory and walks through it one flattened message at a time. ReadAll
// fills the buffer, then the loop in main unflattens at the current offset, prints the message in
// the chosen form and moves on by the number of bytes used. The first bad record ends the run, but
// the records before it have already been printed.
const char* kUsage =
	"Usage: be-msg [--json] [FILE]\n"
	"Prints every message of FILE (standard input when FILE is missing or \"-\"), a\n"
	"sequence of flattened messages written back to back.\n"
	"\n"
	"  --json     one JSON object per message per line:\n"
	"             {\"what\": W, \"fields\": [{\"name\": N, \"type\": T, \"values\": [...]}]}\n"
	"  -h, --help this text\n"
	"\n"
	"Ends with status 0 when the whole input was read, 1 at the first record that does\n"
	"not unflatten (its byte offset is told on standard error), 2 for a usage error.\n";

bool
ReadAll(FILE* file, std::string* content)
{
	char buffer[65536];
	size_t read;
	// fread returns 0 at the end of the input as well as on an error, so ferror has to tell the
	// two apart after the loop.
	while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
		content->append(buffer, read);
	return ferror(file) == 0;
}

} // namespace

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("be-msg", kUsage);
	bool json;
	line.AddFlag("--json", &json);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	if (line.Operands().size() > 1)
		return line.Error("give one file only");
	const char* path = line.Operands().empty() ? NULL : line.Operands()[0];

	bool fromStdin = path == NULL || strcmp(path, "-") == 0;
	const char* label = fromStdin ? "standard input" : path;
	FILE* file = fromStdin ? stdin : fopen(path, "rb");
	if (file == NULL) {
		fprintf(stderr, "be-msg: cannot open \"%s\": %s\n", path, strerror(errno));
		return 1;
	}
	std::string content;
	bool readOk = ReadAll(file, &content);
	// Saved before fclose, which may change errno.
	int readError = errno;
	// Only a file opened here is closed; standard input is left open.
	if (!fromStdin)
		fclose(file);
	if (!readOk) {
		fprintf(stderr, "be-msg: cannot read %s: %s\n", label, strerror(readError));
		return 1;
	}

	size_t offset = 0;
	// Empty input never enters the loop and ends with status 0. Records are counted from 1, byte
	// offsets from 0.
	for (int record = 1; offset < content.size(); record++) {
		BMessage message;
		size_t used = 0;
		status_t status =
			message.Unflatten(content.data() + offset, content.size() - offset, &used);
		if (status != B_OK) {
			fprintf(stderr, "be-msg: %s: record %d at byte offset %zu does not unflatten: %s\n",
					label, record, offset, strerror(status));
			return 1;
		}
		if (json) {
			std::string out;
			BPrivate::AppendMessageJson(out, message);
			out += '\n';
			fwrite(out.data(), 1, out.size(), stdout);
		} else {
			// The range includes its last byte: 40 bytes used at offset 100 print as "bytes
			// 100-139".
			printf("record %d, bytes %zu-%zu:\n", record, offset, offset + used - 1);
			message.PrintToStream();
		}
		offset += used;
	}
	// Output is buffered, so a write error may show up only at this flush; its result therefore
	// decides the exit status.
	return fflush(stdout) == 0 ? 0 : 1;
}
