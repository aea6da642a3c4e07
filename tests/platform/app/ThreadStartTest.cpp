// A thread the system cannot give is a status, never an exception: every call of the layer
// that starts one says B_NO_MORE_THREADS. Root ignores the limit on processes, so each call
// runs in a process left too little address space for another stack.
#include <gtest/gtest.h>

#include <Looper.h>
#include <Messenger.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/Transport.h"
#include "TestSupport.h"

namespace {

struct ThreadCase
{
	const char* label;
	const char* call; // be-test-thread-start's argument
};

class ThreadStartTest : public testing::TestWithParam<ThreadCase>
{
};

TEST_P(ThreadStartTest, ACallThatCannotStartItsThreadSaysSo)
{
	std::vector<std::string> argv = {"be-test-thread-start", GetParam().call};
	BLooper* looper = NULL;
	if (argv[1] == "send") {
		// A looper of this process, which the other one has not yet connected to.
		ASSERT_EQ(BPrivate::StartListening(), B_OK);
		looper = new BLooper("target");
		looper->Run();
		BMessenger target(looper);
		for (int32 value : {target.Team(), target.Port(), target.Token()})
			argv.push_back(std::to_string(value));
	}
	test::RunResult result = test::Run(argv);
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(atoi(result.out.c_str()), B_NO_MORE_THREADS) << result.out << result.err;
	if (looper != NULL && looper->Lock())
		looper->Quit();
}

const ThreadCase kCases[] = {
	{"spawn_thread", "spawn_thread"},
	{"a looper's Run", "looper"},
	{"the first message runner", "runner"},
	{"listening for other processes", "listen"},
	{"the first message to another process", "send"},
};

INSTANTIATE_TEST_SUITE_P(Calls, ThreadStartTest, testing::ValuesIn(kCases),
						 [](const testing::TestParamInfo<ThreadCase>& info) {
							 return test::CaseName(info.param.label);
						 });

} // namespace
