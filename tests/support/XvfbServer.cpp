#include "XvfbServer.h"

#include <stdlib.h>
#include <unistd.h>

#include "TestSupport.h"

namespace test {

bool
XvfbServer::Installed()
{
	return access("/usr/bin/Xvfb", X_OK) == 0;
}

bool
XvfbServer::Start(std::string& error)
{
	std::string folder = MakeTempFolder("xvfb");
	// Xvfb picks a free display itself and writes its number to descriptor 3 once it is up.
	// Clients reach it through its abstract socket: no /tmp/.X11-unix is left behind.
	std::string numberFile = folder + "/display";
	std::string command(
		"exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -nolisten unix 3>");
	command.append(numberFile).append(" 2>").append(folder).append("/xvfb.log");
	fPid = Spawn({"/bin/sh", "-c", command});
	bool started = WaitFor([&] {
		std::string number = ReadFile(numberFile);
		if (number.empty() || number.back() != '\n')
			return false;
		number.pop_back();
		fDisplay = std::string(1, ':').append(number);
		return true;
	});
	if (!started) {
		error = "Xvfb did not start: " + ReadFile(folder + "/xvfb.log");
		return false;
	}
	setenv("DISPLAY", fDisplay.c_str(), 1);
	// SDL would take a Wayland desktop that the test runs in over the test's own screen.
	unsetenv("WAYLAND_DISPLAY");
	return true;
}

void
XvfbServer::Stop()
{
	if (fPid > 0)
		test::Stop(fPid);
	fPid = -1;
	fDisplay.clear();
}

} // namespace test
