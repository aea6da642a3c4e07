// A test's own look at an X screen through Xlib: the pixels it shows, and a user's resize; Xlib's
// macros (None, Bool, Status ...) stay out of this header.
#ifndef TEST_X_SCREEN_H
#define TEST_X_SCREEN_H

#include <SupportDefs.h>

#include <string>
#include <vector>

#include "interface/Display.h"
#include "XvfbServer.h"

struct _XDisplay;

namespace test {

class XScreen
{
public:
	XScreen() = default;
	~XScreen();
	XScreen(const XScreen&) = delete;
	XScreen& operator=(const XScreen&) = delete;

	// Starts the test's own X server (Xvfb), connects to it and points the programs that
	// the test starts at it ($DISPLAY); false, with the reason, when it cannot.
	bool Start(std::string& error);
	// Disconnects first: Xlib takes a server that ends under it for a fatal error.
	void Stop();
	// The top-level window with this title, or 0; no window manager runs in the tests.
	unsigned long TopLevel(const std::string& title) const;
	// As a user's window manager would: a new size, told to the window at once.
	void Resize(unsigned long window, int32 width, int32 height) const;
	// What the screen shows in the rectangle, as 0xRRGGBB; parts off the screen are black.
	BPrivate::DisplayImage Pixels(const BPrivate::DisplayRect& rect) const;

private:
	XvfbServer fServer;
	_XDisplay* fX = nullptr;
};

// Empty when the window's shot is the frame's size, else both sizes.
std::string SizeMismatch(const BPrivate::DisplayRect& frame, const BPrivate::DisplayImage& shot);

// Empty when the screen shows the window's shot whole at the frame, its size the frame's;
// else what differs.
std::string CompareWithScreen(const XScreen& screen, const BPrivate::DisplayRect& frame,
							  const BPrivate::DisplayImage& shot);

} // namespace test

#endif // TEST_X_SCREEN_H
