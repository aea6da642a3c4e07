// make-log-store: writes a contact's log store of a given size into the boot folder, for
// trying the viewer on a long history by hand (the viewer's benchmark makes its own).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "LogStoreGenerator.h"

static const char* kUsage =
	"usage: make-log-store [--add] PEOPLE_FILE [RECORDS [FILES]]\n"
	"Makes PEOPLE_FILE a contact with RECORDS records (1000000) in FILES day files (3000)\n"
	"in a new log folder below $BE_BOOT's store root. A People file that exists is left\n"
	"alone; with --add it only gets the log folder attribute, when it has no log yet.\n";

int
main(int argc, char** argv)
{
	bench::PersonFile person = bench::kNewPerson;
	int first = 1;
	if (argc > 1 && strcmp(argv[1], "--add") == 0) {
		person = bench::kExistingPerson;
		first = 2;
	}
	int operands = argc - first;
	if (operands < 1 || operands > 3 || argv[first][0] == '-') {
		fputs(kUsage, stderr);
		return 2;
	}
	const char* path = argv[first];
	bench::LogStoreShape shape;
	if (operands > 1)
		shape.records = atoll(argv[first + 1]);
	if (operands > 2)
		shape.files = atoi(argv[first + 2]);
	status_t status = bench::GenerateLogStore(path, shape, person);
	if (status == B_FILE_EXISTS && person == bench::kNewPerson) {
		fprintf(stderr, "make-log-store: %s exists and is left as it is (--add gives it a log)\n",
				path);
	} else if (status == B_NAME_IN_USE) {
		fprintf(stderr, "make-log-store: %s has a log folder already and is left as it is\n", path);
	} else if (status != B_OK)
		fprintf(stderr, "make-log-store: %s: %s\n", path, be_strerror(status));
	return status == B_OK ? 0 : 1;
}
