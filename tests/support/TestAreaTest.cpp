// The guard of every test binary: whatever becomes of the tests, what they left running is
// ended and their temporary area removed.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Gone, or a zombie that only waits for its new parent to reap it.
bool
Ended(int pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string pidText, name, state;
	if (!(stat >> pidText >> name >> state))
		return true;
	return state == "Z";
}

} // namespace

TEST(TestGuard, ACrashedOrKilledTestBinaryLeavesNothing)
{
	for (const char* end : {"crash", "kill"}) {
		SCOPED_TRACE(end);
		std::string report = test::MakeTempFolder("report") + "/report";
		setenv("BE_TEST_END", end, 1);
		setenv("BE_TEST_REPORT", report.c_str(), 1);
		test::RunResult run = test::Run({BE_CRASHING_TESTS});
		unsetenv("BE_TEST_END");
		unsetenv("BE_TEST_REPORT");
		// It ends as its tests did: by the signal, which the runner reports as a crash.
		EXPECT_EQ(run.status, -1) << run.out << run.err;
		EXPECT_NE(run.err.find("the tests left 1 processes running; ended them"), std::string::npos)
			<< run.err;

		std::vector<std::string> lines = test::Lines(test::ReadFile(report));
		ASSERT_EQ(lines.size(), 2u) << test::ReadFile(report);
		int program = atoi(lines[0].c_str());
		ASSERT_GT(program, 0);
		EXPECT_TRUE(test::WaitFor([&] { return Ended(program); })) << "pid " << program;
		struct stat info;
		EXPECT_NE(stat(lines[1].c_str(), &info), 0) << lines[1] << " is still there";
	}
}
