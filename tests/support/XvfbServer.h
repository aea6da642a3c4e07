// An X server of a test's own (Xvfb on a display it picks itself), for the tests that run
// the SDL back end.
#ifndef TEST_XVFB_SERVER_H
#define TEST_XVFB_SERVER_H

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

	// Starts a 1280x800 screen; its name (":N") once it accepts clients, else "" with the
	// server's log in `error`.
	std::string Start(std::string& error);
	void Stop();

private:
	int fPid = -1;
};

} // namespace test

#endif // TEST_XVFB_SERVER_H
