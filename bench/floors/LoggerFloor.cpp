// The logger's floor: per event one attribute read of the contact's People file and one
// record appended to its day file (open, write, close), nothing else; events per second,
// the contacts taken in turn.
//     floor-logger FOLDER CONTACTS EVENTS RECORD_SIZE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

int
main(int argc, char** argv)
{
	if (argc != 5) {
		fprintf(stderr, "usage: floor-logger FOLDER CONTACTS EVENTS RECORD_SIZE\n");
		return 2;
	}
	std::string folder = argv[1];
	int contacts = atoi(argv[2]);
	long events = atol(argv[3]);
	std::string record(atol(argv[4]), 'r');
	const char* attribute = "user.be.IM:binarylog";

	std::vector<std::string> people, days;
	for (int i = 0; i < contacts; i++) {
		std::string name = "folder" + std::to_string(i);
		std::string person = folder + "/person" + std::to_string(i);
		std::string value = "CSTR" + name;
		int fd = open(person.c_str(), O_WRONLY | O_CREAT, 0600);
		if (fd < 0 || fsetxattr(fd, attribute, value.data(), value.size(), 0) != 0 ||
			mkdir((folder + "/" + name).c_str(), 0700) != 0) {
			perror(person.c_str());
			return 1;
		}
		close(fd);
		people.push_back(person);
		days.push_back(folder + "/" + name + "/20260101.binlog");
	}

	char value[256];
	auto append = [&](int contact) {
		if (getxattr(people[contact].c_str(), attribute, value, sizeof(value)) < 0)
			return false;
		int fd = open(days[contact].c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
		if (fd < 0 || write(fd, record.data(), record.size()) != (ssize_t)record.size())
			return false;
		close(fd);
		return true;
	};
	// The day files are made before the clock starts, as the benchmarks' first rounds make
	// the logger's.
	for (int i = 0; i < contacts; i++) {
		if (!append(i))
			return 1;
	}
	auto start = std::chrono::steady_clock::now();
	for (long i = 0; i < events; i++) {
		if (!append(i % contacts))
			return 1;
	}
	std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
	printf("%.0f\n", events / elapsed.count());
	return 0;
}
