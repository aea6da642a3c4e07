// The files of tests/data as the tests read them: a missing one fails the test that wants it,
// naming the file, instead of handing it nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestSupport.h"

TEST(TestData, AMissingFileFailsItsTestNamingIt)
{
	EXPECT_EQ(test::ReadDataFile("flattened/native-tiny.msg").size(), 138u);
	for (const char* missing : {"flattened/none.msg", "none/native-tiny.msg"}) {
		SCOPED_TRACE(missing);
		try {
			test::ReadDataFile(missing);
			ADD_FAILURE() << "read a file that is not there";
		} catch (const std::runtime_error& error) {
			EXPECT_NE(std::string(error.what()).find(std::string("tests/data/") + missing),
					  std::string::npos)
				<< error.what();
		}
	}
}
