// A thread the system cannot give is a status, never an exception: every call of the layer
// that starts one says B_NO_MORE_THREADS. Root ignores the limit on processes, so each call
// runs in a process left too little address space for another stack. Likewise a message
// there is no memory to send is B_NO_MEMORY.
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
	const char* call; // be-test-without-room's argument
	status_t expected;
};

class ThreadStartTest : public testing::TestWithParam<ThreadCase>
{
};

TEST_P(ThreadStartTest, ACallWithoutItsThreadOrMemorySaysSo)
{
	std::vector<std::string> argv = {"be-test-without-room", GetParam().call};
	BLooper* looper = NULL;
	if (argv[1].rfind("send", 0) == 0) {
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
	EXPECT_EQ(atoi(result.out.c_str()), GetParam().expected) << result.out << result.err;
	if (looper != NULL && looper->Lock())
		looper->Quit();
}

const ThreadCase kCases[] = {
	{"spawn_thread", "spawn_thread", B_NO_MORE_THREADS},
	{"a looper's Run", "looper", B_NO_MORE_THREADS},
	{"the first message runner", "runner", B_NO_MORE_THREADS},
	{"listening for other processes", "listen", B_NO_MORE_THREADS},
	{"the first message to another process", "send", B_NO_MORE_THREADS},
	{"a message too large for the memory left", "send-large", B_NO_MEMORY},
};

INSTANTIATE_TEST_SUITE_P(Calls, ThreadStartTest, testing::ValuesIn(kCases),
						 [](const testing::TestParamInfo<ThreadCase>& info) {
							 return test::CaseName(info.param.label);
						 });

} // namespace
