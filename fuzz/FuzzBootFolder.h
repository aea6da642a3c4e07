// A fuzz target's own boot folder, with the runtime folder (sockets, launch locks) inside it,
// so that nothing a run makes is left outside; removed when the fuzzer ends.
#ifndef FUZZ_BOOT_FOLDER_H
#define FUZZ_BOOT_FOLDER_H

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace fuzz {

// Makes TMPDIR/fuzz-NAME-XXXXXX, points BE_BOOT and XDG_RUNTIME_DIR into it and returns its
// path; a folder that cannot be made ends the run.
inline std::string
MakeBootFolder(const char* name)
{
	const char* temporary = getenv("TMPDIR");
	std::string folder =
		std::string(temporary != NULL ? temporary : "/tmp") + "/fuzz-" + name + "-XXXXXX";
	if (mkdtemp(folder.data()) == NULL)
		abort();
	setenv("BE_BOOT", folder.c_str(), 1);
	std::string runtime = folder + "/runtime";
	if (mkdir(runtime.c_str(), 0700) != 0)
		abort();
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	atexit([] {
		std::error_code error;
		std::filesystem::remove_all(getenv("BE_BOOT"), error);
	});
	return folder;
}

} // namespace fuzz

#endif // FUZZ_BOOT_FOLDER_H
