// make-log-store: writes a contact's log store of a given size into the boot folder, for
// trying the viewer on a long history by hand (the viewer's benchmark makes its own).
#include <stdio.h>
#include <stdlib.h>

#include "LogStoreGenerator.h"

int
main(int argc, char** argv)
{
	if (argc < 2 || argc > 4 || argv[1][0] == '-') {
		fprintf(stderr, "usage: make-log-store PEOPLE_FILE [RECORDS [FILES]]\n"
						"Makes PEOPLE_FILE a contact with RECORDS records (1000000) in FILES\n"
						"day files (3000) below $BE_BOOT's store root.\n");
		return 2;
	}
	bench::LogStoreShape shape;
	if (argc > 2)
		shape.records = atoll(argv[2]);
	if (argc > 3)
		shape.files = atoi(argv[3]);
	status_t status = bench::GenerateLogStore(argv[1], shape);
	if (status != B_OK) {
		fprintf(stderr, "make-log-store: %s\n", be_strerror(status));
		return 1;
	}
	return 0;
}
