// The SDL back end under Xvfb: what the window system learns of a window's traits and does
// to it, and the popper by the desktop's panel. What both back ends share is in
// DisplayBackEndTest.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "interface/PngFile.h"
#include "TestSupport.h"
#include "XvfbServer.h"

// Last: Xlib's macros (None, Bool, Status ...) would trouble the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Windows come and go while the test looks at them; Xlib's default would end the test.
int
IgnoreXErrors(::Display*, XErrorEvent*)
{
	return 0;
}

// The top-level X window with this name, or 0.
::Window
FindWindow(::Display* display, ::Window window, const char* name)
{
	char* windowName = NULL;
	if (XFetchName(display, window, &windowName) && windowName != NULL) {
		bool same = strcmp(windowName, name) == 0;
		XFree(windowName);
		if (same)
			return window;
	}
	::Window root, parent, *children = NULL;
	unsigned int count = 0;
	::Window found = 0;
	if (XQueryTree(display, window, &root, &parent, &children, &count)) {
		for (unsigned int i = 0; i < count && found == 0; i++)
			found = FindWindow(display, children[i], name);
		if (children != NULL)
			XFree(children);
	}
	return found;
}

// A property of 32-bit items (CARDINAL or ATOM); empty when the window has none.
std::vector<uint32>
Property(::Display* display, ::Window window, const char* name)
{
	Atom type;
	int format;
	unsigned long count, left;
	unsigned char* data = NULL;
	std::vector<uint32> values;
	if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False,
						   AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
		data != NULL && format == 32)
		for (unsigned long i = 0; i < count; i++)
			values.push_back(uint32(((long*)data)[i])); // Xlib widens each item to a long
	if (data != NULL)
		XFree(data);
	return values;
}

bool
HasAtom(::Display* display, const std::vector<uint32>& atoms, const char* name)
{
	Atom atom = XInternAtom(display, name, False);
	return std::find(atoms.begin(), atoms.end(), uint32(atom)) != atoms.end();
}

class SdlDisplayTest : public testing::Test
{
protected:
	void SetUp() override
	{
		BE_START_XVFB_OR_SKIP(fXvfb);
		fFolder = test::MakeTempFolder("xvfb");
	}

	void TearDown() override
	{
		if (fX != NULL)
			XCloseDisplay(fX);
		if (fApp > 0)
			test::Stop(fApp);
		for (int pid : fOthers)
			test::Stop(pid);
		fXvfb.Stop();
	}

	std::string WithDisplay(const std::string& command)
	{
		return "DISPLAY=" + fXvfb.Display() + " BE_DISPLAY=sdl exec " + command;
	}

	// Looks at the test's X screen. SDL sets the Motif hints only where a window manager
	// made their atom; none runs here, so the test makes it.
	void ConnectX()
	{
		XSetErrorHandler(IgnoreXErrors);
		fX = XOpenDisplay(fXvfb.Display().c_str());
		ASSERT_NE(nullptr, fX);
		XInternAtom(fX, "_MOTIF_WM_HINTS", False);
		XSync(fX, False);
	}

	// The IM server and the popper on the test's screen, once the popper listens; its output
	// goes to `output`.
	void StartPopper(std::string& output)
	{
		output = fFolder + "/popper.out";
		fOthers.push_back(test::Spawn({"parlora-server"}));
		fOthers.push_back(
			test::Spawn({"/bin/sh", "-c",
						 WithDisplay(test::BinPath("IM_Flarecast") + " > " + output + " 2>&1")}));
		ASSERT_TRUE(test::WaitFor([&] {
			return test::ReadFile(output).find("Status: ") != std::string::npos;
		})) << test::ReadFile(output);
	}

	// The top-level X window of this name once it is on the screen, else 0.
	::Window Shown(const char* name)
	{
		::Window window = FindWindow(fX, DefaultRootWindow(fX), name);
		XWindowAttributes attributes;
		if (window == 0 || !XGetWindowAttributes(fX, window, &attributes) ||
			attributes.map_state != IsViewable)
			return 0;
		return window;
	}

	::Display* fX = NULL;
	std::string fFolder;
	test::XvfbServer fXvfb;
	int fApp = -1;
	std::vector<int> fOthers; // more programs, ended before Xvfb
};

} // namespace

TEST_F(SdlDisplayTest, WindowTypesAndFlagsReachTheWindowSystem)
{
	ASSERT_NO_FATAL_FAILURE(ConnectX());
	std::string output = fFolder + "/out.txt";
	fApp = test::Spawn(
		{"/bin/sh", "-c",
		 WithDisplay(test::BinPath("be-test-window") + " --notice > " + output + " 2>&1")});
	::Window notice = 0, titled = 0;
	ASSERT_TRUE(test::WaitFor([&] {
		notice = Shown("Notice");
		titled = FindWindow(fX, DefaultRootWindow(fX), "Inspect me");
		return notice != 0 && titled != 0;
	})) << test::ReadFile(output);

	// On every desktop, as a notification without a title bar that never takes the keyboard.
	EXPECT_EQ(std::vector<uint32>{0xffffffff}, Property(fX, notice, "_NET_WM_DESKTOP"));
	EXPECT_TRUE(HasAtom(fX, Property(fX, notice, "_NET_WM_WINDOW_TYPE"),
						"_NET_WM_WINDOW_TYPE_NOTIFICATION"));
	std::vector<uint32> motif = Property(fX, notice, "_MOTIF_WM_HINTS");
	ASSERT_GE(motif.size(), 3u);
	EXPECT_TRUE(motif[0] & 2); // the decorations field counts
	EXPECT_EQ(0u, motif[2]);
	XWMHints* hints = XGetWMHints(fX, notice);
	ASSERT_NE(nullptr, hints);
	EXPECT_TRUE(hints->flags & InputHint);
	EXPECT_FALSE(hints->input);
	XFree(hints);
	EXPECT_FALSE(HasAtom(fX, Property(fX, notice, "WM_PROTOCOLS"), "WM_TAKE_FOCUS"));

	// A titled window keeps its title bar and its desktop; this one is not resizable.
	EXPECT_TRUE(Property(fX, titled, "_NET_WM_DESKTOP").empty());
	motif = Property(fX, titled, "_MOTIF_WM_HINTS");
	EXPECT_TRUE(motif.size() < 3 || !(motif[0] & 2) || motif[2] != 0);
	XSizeHints size;
	long supplied;
	ASSERT_TRUE(XGetWMNormalHints(fX, titled, &size, &supplied));
	EXPECT_EQ(300, size.min_width);
	EXPECT_EQ(300, size.max_width);
	EXPECT_EQ(200, size.max_height);

	// A background application keeps its windows out of the task bar.
	for (::Window window : {notice, titled}) {
		EXPECT_TRUE(
			HasAtom(fX, Property(fX, window, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
	}

	// Showing the notice left the keyboard with the titled window; the window system tells
	// the application so a moment later.
	ASSERT_TRUE(test::WaitFor([&] {
		return test::ReadFile(output).find("activated\n") != std::string::npos;
	})) << test::ReadFile(output);
	::Window focus;
	int revert;
	XGetInputFocus(fX, &focus, &revert);
	EXPECT_NE(notice, focus);
	test::RunResult key = test::Run({"be-inspect", "key", "a"});
	EXPECT_EQ(0, key.status) << key.err;
	EXPECT_TRUE(test::WaitFor([&] {
		return test::ReadFile(output).find("key 97 modifiers 0\n") != std::string::npos;
	})) << test::ReadFile(output);
}

// The popper by a window the user types in: its entry shows and goes at a click without
// taking the keyboard away, in a borderless window on every desktop and out of the task bar.
TEST_F(SdlDisplayTest, PopperEntryLeavesTheKeyboardWhereItWas)
{
	ASSERT_NO_FATAL_FAILURE(ConnectX());
	std::string output = fFolder + "/out.txt";
	fApp = test::Spawn(
		{"/bin/sh", "-c", WithDisplay(test::BinPath("be-test-window") + " > " + output + " 2>&1")});
	ASSERT_TRUE(test::WaitFor([&] {
		return test::ReadFile(output).find("activated\n") != std::string::npos;
	})) << test::ReadFile(output);
	::Window root = DefaultRootWindow(fX);
	::Window typing = FindWindow(fX, root, "Inspect me");
	ASSERT_NE(0u, typing);

	std::string popperOutput;
	ASSERT_NO_FATAL_FAILURE(StartPopper(popperOutput));
	test::RunResult posted = test::Run({"parlora-post", "error", "--error", "look at me"});
	ASSERT_EQ(0, posted.status) << posted.err;

	::Window popper = 0;
	ASSERT_TRUE(test::WaitFor([&] { return (popper = Shown("InfoWindow")) != 0; }))
		<< test::ReadFile(popperOutput);
	EXPECT_EQ(std::vector<uint32>{0xffffffff}, Property(fX, popper, "_NET_WM_DESKTOP"));
	EXPECT_TRUE(HasAtom(fX, Property(fX, popper, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
	std::vector<uint32> motif = Property(fX, popper, "_MOTIF_WM_HINTS");
	ASSERT_GE(motif.size(), 3u);
	EXPECT_EQ(0u, motif[2]);
	XWMHints* hints = XGetWMHints(fX, popper);
	ASSERT_NE(nullptr, hints);
	EXPECT_FALSE(hints->input);
	XFree(hints);

	::Window focus;
	int revert;
	XGetInputFocus(fX, &focus, &revert);
	EXPECT_NE(popper, focus);
	EXPECT_EQ(0, test::Run({"be-inspect", "key", "a"}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		return test::ReadFile(output).find("key 97 modifiers 0\n") != std::string::npos;
	})) << test::ReadFile(output);

	// A click on an entry removes it, and the window with it; the keyboard stays. By now the
	// first entry may be at the end of its five seconds: it goes by itself, and a fresh one
	// takes the click at once.
	ASSERT_TRUE(test::WaitFor([&] { return Shown("InfoWindow") == 0; }))
		<< "the entry stayed past its five seconds";
	posted = test::Run({"parlora-post", "error", "--error", "click me"});
	ASSERT_EQ(0, posted.status) << posted.err;
	ASSERT_TRUE(test::WaitFor([&] { return (popper = Shown("InfoWindow")) != 0; }))
		<< test::ReadFile(popperOutput);
	int x, y;
	::Window child;
	XTranslateCoordinates(fX, popper, root, 8, 28, &x, &y, &child);
	EXPECT_EQ(0, test::Run({"be-inspect", "click", std::to_string(x), std::to_string(y)}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		XWindowAttributes now;
		return !XGetWindowAttributes(fX, popper, &now) || now.map_state != IsViewable;
	})) << "the entry stayed after the click";
	XGetInputFocus(fX, &focus, &revert);
	EXPECT_NE(popper, focus);
	EXPECT_EQ(0, test::Run({"be-inspect", "key", "b"}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		return test::ReadFile(output).find("key 98 modifiers 0\n") != std::string::npos;
	})) << test::ReadFile(output);
}

// What a window manager does to a titled window reaches the BWindow: a move changes its
// frame, the close box quits it.
TEST_F(SdlDisplayTest, WindowManagerMovesAndClosesTitledWindows)
{
	ASSERT_NO_FATAL_FAILURE(ConnectX());
	std::string output = fFolder + "/out.txt";
	fApp = test::Spawn(
		{"/bin/sh", "-c", WithDisplay(test::BinPath("be-test-window") + " > " + output + " 2>&1")});
	::Window titled = 0;
	ASSERT_TRUE(test::WaitFor([&] { return (titled = Shown("Inspect me")) != 0; }))
		<< test::ReadFile(output);

	XMoveWindow(fX, titled, 300, 200);
	XFlush(fX);
	EXPECT_TRUE(test::WaitFor([&] {
		return test::Run({"be-inspect", "windows"}).out.find("\tInspect me\t300,200,599,399\t") !=
			   std::string::npos;
	})) << test::Run({"be-inspect", "windows"}).out;

	XEvent close = {};
	close.xclient.type = ClientMessage;
	close.xclient.window = titled;
	close.xclient.message_type = XInternAtom(fX, "WM_PROTOCOLS", False);
	close.xclient.format = 32;
	close.xclient.data.l[0] = XInternAtom(fX, "WM_DELETE_WINDOW", False);
	close.xclient.data.l[1] = CurrentTime;
	XSendEvent(fX, titled, False, NoEventMask, &close);
	XFlush(fX);
	EXPECT_TRUE(test::WaitFor([&] {
		return test::Run({"be-inspect", "windows"}).out.find("Inspect me") == std::string::npos;
	}));
	// The application goes on without windows.
	EXPECT_EQ(0, test::Run({"be-inspect", "apps"}).status);
}

// The popper's frame as be-inspect lists it, "L,T,R,B", once it is shown; "" while it is
// hidden, "?" when be-inspect could not tell.
std::string
PopperFrame()
{
	test::RunResult listed = test::Run({"be-inspect", "windows"});
	if (listed.status != 0)
		return "?";
	for (const std::string& line : test::Lines(listed.out)) {
		std::vector<std::string> fields;
		size_t start = 0;
		for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
			fields.push_back(line.substr(start, tab - start));
		fields.push_back(line.substr(start));
		if (fields.size() == 6 && fields[1] == "application/x-vnd.quendra.IM_Flarecast" &&
			fields[4] == "shown")
			return fields[3];
	}
	return "";
}

// On a desktop, the desktop's own panel stands for the Deskbar: the popper sits in the work
// area's top-right corner, below a panel that keeps the top 30 pixels, and the Deskbar
// settings still decide when they are there.
TEST_F(SdlDisplayTest, PopperStandsByTheDesktopsPanel)
{
	ASSERT_NO_FATAL_FAILURE(ConnectX());
	std::string popperOutput;
	ASSERT_NO_FATAL_FAILURE(StartPopper(popperOutput));

	// A dock as a desktop's top panel makes it, with no window manager to read its strut.
	::Window root = DefaultRootWindow(fX);
	::Window panel = 0;
	std::string settings = test::BootFolder() + "/home/config/settings/deskbar_settings";
	auto addPanel = [&] {
		panel = XCreateSimpleWindow(fX, root, 0, 0, 1280, 30, 0, 0, 0);
		Atom dock = XInternAtom(fX, "_NET_WM_WINDOW_TYPE_DOCK", False);
		XChangeProperty(fX, panel, XInternAtom(fX, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
						PropModeReplace, (unsigned char*)&dock, 1);
		long strut[12] = {0, 0, 30, 0, 0, 0, 0, 0, 0, 1279, 0, 0};
		XChangeProperty(fX, panel, XInternAtom(fX, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
						PropModeReplace, (unsigned char*)strut, 12);
		XMapWindow(fX, panel);
		XSync(fX, False);
	};
	auto deskbarSettings = [] {
		ASSERT_EQ(0, test::Run({"be-inspect", "deskbar", "right-top"}).status);
	};
	// A window manager that keeps the bottom 40 pixels tells only the work area.
	auto workArea = [&] {
		std::filesystem::remove(settings);
		XDestroyWindow(fX, panel);
		long area[4] = {0, 0, 1280, 760};
		XChangeProperty(fX, root, XInternAtom(fX, "_NET_WORKAREA", False), XA_CARDINAL, 32,
						PropModeReplace, (unsigned char*)area, 4);
		XSync(fX, False);
	};
	enum { kLeft, kTop, kRight, kBottom };
	struct Case
	{
		const char* name;
		std::function<void()> change;
		const char* right; // the frame's right edge
		int edge;		   // and one more
		const char* value;
	} cases[] = {
		{"no panel: the screen's top right, 2 px in", [] {}, "1277", kTop, "2"},
		{"a top panel: below it, right edges aligned", addPanel, "1277", kTop, "31"},
		// The default Deskbar of the settings, in the work area below the panel.
		{"the Deskbar settings", deskbarSettings, "1144", kTop, "32"},
		{"a bottom panel: above it", workArea, "1277", kBottom, "758"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		c.change();
		ASSERT_TRUE(test::WaitFor([] { return PopperFrame().empty(); }))
			<< "the last entry stayed past its five seconds";
		test::RunResult posted = test::Run({"parlora-post", "error", "--error", c.name});
		ASSERT_EQ(0, posted.status) << posted.err;
		// The entry shows, and the window moves to its place as it lays itself out.
		std::string frame;
		EXPECT_TRUE(test::WaitFor([&] {
			frame = PopperFrame();
			std::vector<std::string> edges;
			size_t start = 0;
			for (size_t comma; (comma = frame.find(',', start)) != std::string::npos;
				 start = comma + 1)
				edges.push_back(frame.substr(start, comma - start));
			edges.push_back(frame.substr(start));
			return edges.size() == 4 && edges[kRight] == c.right && edges[c.edge] == c.value;
		})) << "the popper's frame: "
			<< frame;
	}
}

// The gallery script, as a user runs it: the same picture from both back ends and on the
// X screen.
TEST(GalleryShotsTest, BothBackEndsShowTheSamePixels)
{
	BE_SKIP_WITHOUT_XVFB();
	std::string build = std::string(BE_BIN_DIR) + "/..";
	std::string folder = test::MakeTempFolder("gallery");
	test::RunResult result =
		test::Run({std::string(BE_SOURCE_DIR) + "/scripts/gallery-shots", build, folder});
	EXPECT_EQ(0, result.status) << result.out << result.err;
	EXPECT_NE(std::string::npos,
			  result.out.find("same pixels from the headless and the SDL back end"))
		<< result.out;
	BPrivate::DisplayImage shot;
	ASSERT_EQ(B_OK, BPrivate::ReadPng(folder + "/headless.png", shot));
	EXPECT_EQ(560, shot.width);
	EXPECT_EQ(460, shot.height);
}
