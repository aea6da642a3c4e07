// A test binary whose one test leaves a program running outside its own process group and
// then crashes or is killed ($BE_TEST_END: "crash" or "kill"); TestAreaTest runs it to see
// the guard clear up after it. It writes the program's pid and its temporary area to
// $BE_TEST_REPORT first.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"

TEST(Crashing, LeavesAProgramRunningAndEnds)
{
	const char* end = getenv("BE_TEST_END");
	const char* report = getenv("BE_TEST_REPORT");
	ASSERT_TRUE(end != NULL && report != NULL);
	// setsid: the program leaves the test's session, as an application started by the roster
	// does, so nothing but the guard ends it.
	test::RunResult started =
		test::Run({"/bin/sh", "-c", "setsid sleep 600 </dev/null >/dev/null 2>&1 & echo $!"});
	ASSERT_EQ(started.status, 0);
	// The guard finds the program by its environment, which a process shows only once its
	// exec is done: wait until it is the program itself.
	std::string comm = "/proc/" + std::to_string(atoi(started.out.c_str())) + "/comm";
	ASSERT_TRUE(test::WaitFor([&] { return test::ReadFile(comm) == "sleep\n"; }));
	std::string root = test::BootFolder().substr(0, test::BootFolder().rfind('/'));
	test::WriteFile(report, started.out + root + "\n");
	if (strcmp(end, "kill") == 0)
		kill(getpid(), SIGKILL);
	raise(SIGSEGV);
}
