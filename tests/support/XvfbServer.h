// An X server of a test's own (Xvfb on a display it picks itself), for the tests that run
// the SDL back end.
#ifndef TEST_XVFB_SERVER_H
#define TEST_XVFB_SERVER_H

#include <gtest/gtest.h>

#include <string>

namespace test {

class XvfbServer
{
public:
	XvfbServer() = default;
	~XvfbServer() { Stop(); }
	XvfbServer(const XvfbServer&) = delete;
	XvfbServer& operator=(const XvfbServer&) = delete;

	// Whether Xvfb is installed at all.
	static bool Installed();

	// Starts a 1280x800 screen and, once it accepts clients, points the programs that the
	// test starts at it ($DISPLAY, and no Wayland); false, with the server's log in `error`,
	// when it does not start.
	bool Start(std::string& error);
	void Stop();
	// The screen's name (":N"), once started.
	const std::string& Display() const { return fDisplay; }

private:
	int fPid = -1;
	std::string fDisplay;
};

} // namespace test

// Skips the test where Xvfb is not installed.
#define BE_SKIP_WITHOUT_XVFB()                                                                     \
	do {                                                                                           \
		if (!test::XvfbServer::Installed())                                                        \
			GTEST_SKIP() << "Xvfb is not installed";                                               \
	} while (false)

// For a test's SetUp: skips the test where Xvfb is not installed, else starts `screen` (an
// XvfbServer or an XScreen) and fails the test where it does not start.
#define BE_START_XVFB_OR_SKIP(screen)                                                              \
	do {                                                                                           \
		BE_SKIP_WITHOUT_XVFB();                                                                    \
		std::string xvfbError;                                                                     \
		ASSERT_TRUE((screen).Start(xvfbError)) << xvfbError;                                       \
	} while (false)

#endif // TEST_XVFB_SERVER_H
