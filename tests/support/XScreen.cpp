/*
 * Connects through Xlib to an X server of its own and compares what the root window shows with a
 * picture the caller supplies. Start must succeed before TopLevel, Resize or Pixels, which work
 * over its connection. CompareWithScreen checks the sizes first, so that one index means the same
 * pixel in both pictures, then reads the frame through Pixels.
 */
#include "XScreen.h"

#include <algorithm>

// Last: Xlib's macros would trouble the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test {

// Windows come and go while a test looks at them; Xlib's default would end the test.
static int
IgnoreXErrors(::Display*, XErrorEvent*)
{
	return 0;
}

XScreen::~XScreen()
{
	Stop();
}

bool
XScreen::Start(std::string& error)
{
	if (!fServer.Start(error))
		return false;
	// The handler holds for the whole process, not just this connection, and stays set after Stop.
	XSetErrorHandler(IgnoreXErrors);
	fX = XOpenDisplay(fServer.Display().c_str());
	if (fX == nullptr) {
		error = "no connection to the X server " + fServer.Display();
		return false;
	}
	return true;
}

void
XScreen::Stop()
{
	if (fX != nullptr)
		XCloseDisplay(fX);
	// Cleared so that the destructor's Stop after an explicit one does not close the connection
	// twice.
	fX = nullptr;
	fServer.Stop();
}

unsigned long
XScreen::TopLevel(const std::string& title) const
{
	::Window root, parent, *children = NULL;
	unsigned int count = 0;
	::Window found = 0;
	if (!XQueryTree(fX, DefaultRootWindow(fX), &root, &parent, &children, &count))
		return 0;
	for (unsigned int i = 0; i < count && found == 0; i++) {
		char* name = NULL;
		if (XFetchName(fX, children[i], &name) && name != NULL) {
			if (title == name)
				found = children[i];
			XFree(name);
		}
	}
	if (children != NULL)
		XFree(children);
	return found;
}

void
XScreen::Resize(unsigned long window, int32 width, int32 height) const
{
	XResizeWindow(fX, window, width, height);
	// XResizeWindow only queues the request; XSync sends it and waits until the server has
	// processed it.
	XSync(fX, False);
}

BPrivate::DisplayImage
XScreen::Pixels(const BPrivate::DisplayRect& rect) const
{
	BPrivate::DisplayImage image;
	image.width = rect.Width();
	image.height = rect.Height();
	image.pixels.assign(size_t(image.width) * image.height, 0);
	int screenWidth = DisplayWidth(fX, DefaultScreen(fX));
	int screenHeight = DisplayHeight(fX, DefaultScreen(fX));
	// XGetImage fails for a rectangle that reaches off the screen, so only the visible part is
	// fetched. Edges are inclusive: a rectangle from -10 to 99 reads screen columns 0 to 99 into
	// image columns 10 to 109.
	int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
	int right = std::min(rect.right, screenWidth - 1);
	int bottom = std::min(rect.bottom, screenHeight - 1);
	if (right < left || bottom < top)
		return image;
	XImage* shown = XGetImage(fX, DefaultRootWindow(fX), left, top, right - left + 1,
							  bottom - top + 1, AllPlanes, ZPixmap);
	if (shown == NULL)
		return image;
	for (int y = top; y <= bottom; y++) {
		for (int x = left; x <= right; x++) {
			image.pixels[size_t(y - rect.top) * image.width + (x - rect.left)] =
				uint32(XGetPixel(shown, x - left, y - top)) & 0xffffff;
		}
	}
	XDestroyImage(shown);
	return image;
}

std::string
SizeMismatch(const BPrivate::DisplayRect& frame, const BPrivate::DisplayImage& shot)
{
	if (shot.width == frame.Width() && shot.height == frame.Height())
		return "";
	return "the frame is " + std::to_string(frame.Width()) + " x " +
		   std::to_string(frame.Height()) + ", the last picture " + std::to_string(shot.width) +
		   " x " + std::to_string(shot.height);
}

std::string
CompareWithScreen(const XScreen& screen, const BPrivate::DisplayRect& frame,
				  const BPrivate::DisplayImage& shot)
{
	std::string size = SizeMismatch(frame, shot);
	if (!size.empty())
		return size;
	BPrivate::DisplayImage shown = screen.Pixels(frame);
	size_t differing = 0, first = 0;
	for (size_t i = 0; i < shot.pixels.size(); i++) {
		if ((shot.pixels[i] & 0xffffff) != shown.pixels[i] && differing++ == 0)
			first = i;
	}
	if (differing == 0)
		return "";
	// Relative to the frame, not the screen: index 250 in a picture 100 wide gives 50,2.
	return std::to_string(differing) + " pixels differ on the screen, the first at " +
		   std::to_string(first % shot.width) + "," + std::to_string(first / shot.width);
}

} // namespace test
