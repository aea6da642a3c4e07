// The main of every test binary: a fresh boot folder and the headless display, so no test
// touches the user's own data or screen.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

#include "TestSupport.h"

int
main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	test::UseTempArea();
	if (getenv("BE_TEST_DISPLAY") == NULL)
		setenv("BE_DISPLAY", "headless", 1);
	else
		setenv("BE_DISPLAY", getenv("BE_TEST_DISPLAY"), 1);
	return test::RunGuarded([] { return RUN_ALL_TESTS(); });
}
