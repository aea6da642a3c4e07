// A buffer of a size the caller gives that cannot be had is B_NO_MEMORY (or, where the call
// gives no status, leaves things as they were), never an exception out of the layer: each
// call runs in a process left too little address space for it.
#include <gtest/gtest.h>

#include <SupportDefs.h>

#include <stdlib.h>

#include "TestSupport.h"

namespace {

struct BufferCase
{
	const char* label;
	const char* call; // be-test-without-room's argument
};

class NoMemoryTest : public testing::TestWithParam<BufferCase>
{
};

TEST_P(NoMemoryTest, ABufferThatCannotBeHadIsNoMemory)
{
	test::RunResult result = test::Run({"be-test-without-room", GetParam().call});
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(atoi(result.out.c_str()), B_NO_MEMORY) << result.out << result.err;
}

const BufferCase kCases[] = {
	{"BMallocIO SetSize of half the address space", "malloc-io-size"},
	{"BMallocIO WriteAt ending past the largest stream", "malloc-io-past-the-end"},
	{"BMallocIO Write", "malloc-io-write"},
	{"BMessage AddData", "message-add"},
	{"BMessage ReplaceData", "message-replace"},
	{"BMessage Unflatten of a buffer", "message-unflatten"},
	{"BMessage Unflatten of a stream", "message-unflatten-stream"},
	{"BString LockBuffer gives NULL", "string-lock"},
	{"BString SetTo a count of characters keeps the string", "string-set"},
	{"BString Append a count of characters keeps the string", "string-append"},
	{"BBitmap", "bitmap"},
};

INSTANTIATE_TEST_SUITE_P(Calls, NoMemoryTest, testing::ValuesIn(kCases),
						 [](const testing::TestParamInfo<BufferCase>& info) {
							 return test::CaseName(info.param.label);
						 });

} // namespace
