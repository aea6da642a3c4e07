// The host desktop's panels, from the EWMH hints of an X11 desktop; see HostDesktop.h.
#include "interface/HostDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace BPrivate {

namespace {

// The order in which DesktopFrom lists the panels: clockwise from the top.
int32
EdgeOrder(DisplayPanel::Edge edge)
{
	switch (edge) {
	case DisplayPanel::kTop:
		return 0;
	case DisplayPanel::kRight:
		return 1;
	case DisplayPanel::kBottom:
		return 2;
	case DisplayPanel::kLeft:
	default:
		return 3;
	}
}

// A span along an edge, within the screen's; an empty one (as in a strut whose start and end
// are both left 0) is the whole edge.
void
Span(int32 start, int32 end, int32 low, int32 high, int32& from, int32& to)
{
	// On a screen of columns 0 to 1919, a span of 0 to 0 becomes 0 to 1919. A panel just one pixel
	// long is therefore also taken as the whole edge.
	if (end <= start) {
		from = low;
		to = high;
		return;
	}
	from = std::clamp(start, low, high);
	to = std::clamp(end, low, high);
}

void
AddPanel(HostDesktop& desktop, DisplayPanel::Edge edge, const DisplayRect& frame)
{
	// DesktopFrom relies on this when it offers all four margins: a work area that touches the
	// screen's left edge gives a frame with right one less than left.
	if (frame.right < frame.left || frame.bottom < frame.top)
		return;
	DisplayPanel panel{edge, frame};
	// Windows that announce the same strip count as one panel.
	if (std::find(desktop.panels.begin(), desktop.panels.end(), panel) == desktop.panels.end())
		desktop.panels.push_back(panel);
}

// Xlib's default handler would end the process; the value returned here is ignored.
int
IgnoreError(::Display*, XErrorEvent*)
{
	return 0;
}

// A property of 32-bit items; empty when the window has none (or is gone).
std::vector<long>
Property(::Display* x, ::Window window, const char* name, Atom type)
{
	std::vector<long> values;
	Atom actualType;
	int format;
	unsigned long count, left;
	unsigned char* data = NULL;
	// Reads at most 1024 items and leaves the property in place. Xlib hands items of format 32
	// over as an array of long, even where long has 64 bits, hence the cast below.
	if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1024, False, type,
						   &actualType, &format, &count, &left, &data) == Success &&
		data != NULL && format == 32)
		values.assign((long*)data, (long*)data + count);
	// The data must be freed even when its format was not the one wanted.
	if (data != NULL)
		XFree(data);
	return values;
}

// The windows that may hold struts: the root's children (docks without a window manager)
// and the window manager's clients, which sit inside its frames.
std::set<::Window>
Candidates(::Display* x, ::Window root)
{
	// A set, because without reparenting a client is also a child of the root and would be looked
	// at twice.
	std::set<::Window> windows;
	::Window parent, unusedRoot;
	::Window* children = NULL;
	unsigned int count = 0;
	if (XQueryTree(x, root, &unusedRoot, &parent, &children, &count) != 0 && children != NULL) {
		windows.insert(children, children + count);
		XFree(children);
	}
	for (long client : Property(x, root, "_NET_CLIENT_LIST", XA_WINDOW))
		windows.insert(::Window(client));
	return windows;
}

} // namespace

// Works on plain values without asking the X server. An announced work area replaces the one
// worked out from the struts, while panels found from struts stay.
HostDesktop
DesktopFrom(const DisplayRect& screen, const DisplayRect* announcedWorkArea,
			const std::vector<Strut>& struts)
{
	HostDesktop desktop;
	desktop.screen = screen;
	DisplayRect area = screen;
	for (const Strut& strut : struts) {
		int32 from, to;
		if (strut.top > 0) {
			Span(strut.topStartX, strut.topEndX, screen.left, screen.right, from, to);
			// A top strut of 30 on a screen starting at row 0 gives a panel on rows 0 to 29, and
			// the work area starts at row 30.
			AddPanel(desktop, DisplayPanel::kTop,
					 {from, screen.top, to, std::min(screen.bottom, screen.top + strut.top - 1)});
			area.top = std::max(area.top, screen.top + strut.top);
		}
		if (strut.bottom > 0) {
			Span(strut.bottomStartX, strut.bottomEndX, screen.left, screen.right, from, to);
			AddPanel(
				desktop, DisplayPanel::kBottom,
				{from, std::max(screen.top, screen.bottom - strut.bottom + 1), to, screen.bottom});
			// With several struts on one edge the deepest decides: bottoms of 40 and 60 on a
			// screen ending at row 1079 leave the area ending at 1019.
			area.bottom = std::min(area.bottom, screen.bottom - strut.bottom);
		}
		if (strut.left > 0) {
			Span(strut.leftStartY, strut.leftEndY, screen.top, screen.bottom, from, to);
			AddPanel(desktop, DisplayPanel::kLeft,
					 {screen.left, from, std::min(screen.right, screen.left + strut.left - 1), to});
			area.left = std::max(area.left, screen.left + strut.left);
		}
		if (strut.right > 0) {
			Span(strut.rightStartY, strut.rightEndY, screen.top, screen.bottom, from, to);
			AddPanel(
				desktop, DisplayPanel::kRight,
				{std::max(screen.left, screen.right - strut.right + 1), from, screen.right, to});
			area.right = std::min(area.right, screen.right - strut.right);
		}
	}
	if (announcedWorkArea != NULL) {
		const DisplayRect& announced = *announcedWorkArea;
		area = DisplayRect{
			std::max(announced.left, screen.left), std::max(announced.top, screen.top),
			std::min(announced.right, screen.right), std::min(announced.bottom, screen.bottom)};
		if (area.right < area.left || area.bottom < area.top)
			area = screen;
		// Without struts the margins around the work area stand for the panels. Top and bottom
		// take the full width and the sides only the rows between, so no corner is claimed twice.
		if (desktop.panels.empty()) {
			AddPanel(desktop, DisplayPanel::kTop,
					 {screen.left, screen.top, screen.right, area.top - 1});
			AddPanel(desktop, DisplayPanel::kBottom,
					 {screen.left, area.bottom + 1, screen.right, screen.bottom});
			AddPanel(desktop, DisplayPanel::kLeft,
					 {screen.left, area.top, area.left - 1, area.bottom});
			AddPanel(desktop, DisplayPanel::kRight,
					 {area.right + 1, area.top, screen.right, area.bottom});
		}
	}
	// Struts from opposite edges may leave nothing between them; the whole screen is used then.
	if (area.right < area.left || area.bottom < area.top)
		area = screen;
	desktop.workArea = area;
	// Stable, so panels on one edge keep the order in which they were found.
	std::stable_sort(desktop.panels.begin(), desktop.panels.end(),
					 [](const DisplayPanel& a, const DisplayPanel& b) {
						 return EdgeOrder(a.edge) < EdgeOrder(b.edge);
					 });
	return desktop;
}

bool
ReadX11Desktop(HostDesktop& desktop)
{
	// A connection of its own, kept for the process: SDL's belongs to the display thread.
	static std::mutex sLock;
	static ::Display* sConnection = NULL;
	static bool sTried = false;
	std::lock_guard<std::mutex> lock(sLock);
	// The connection is tried once: after a failure later calls return false without another
	// attempt, and the caller's desktop is left untouched.
	if (!sTried) {
		sTried = true;
		sConnection = XOpenDisplay(NULL);
	}
	::Display* x = sConnection;
	if (x == NULL)
		return false;

	// A window may go away while it is looked at; that is no reason to end the process.
	XSync(x, False);
	// The handler belongs to the whole process, so it is replaced only for this reading. The sync
	// before it lets errors of earlier requests reach the previous handler.
	XErrorHandler previous = XSetErrorHandler(IgnoreError);
	::Window root = DefaultRootWindow(x);
	int number = DefaultScreen(x);
	DisplayRect screen{0, 0, DisplayWidth(x, number) - 1, DisplayHeight(x, number) - 1};

	std::vector<Strut> struts;
	for (::Window window : Candidates(x, root)) {
		XWindowAttributes attributes;
		// A panel that is not on view reserves no space here.
		if (XGetWindowAttributes(x, window, &attributes) == 0 || attributes.map_state != IsViewable)
			continue;
		std::vector<long> values = Property(x, window, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
		// The partial form has twelve values, four depths and four spans. The older one has depths
		// alone, so its panels run along whole edges.
		if (values.size() < 12) {
			values = Property(x, window, "_NET_WM_STRUT", XA_CARDINAL);
			if (values.size() < 4)
				continue;
			// Cuts a longer list to the four depths, so that the test for twelve below does not
			// read spans from it.
			values.resize(4);
		}
		Strut strut;
		strut.left = int32(values[0]);
		strut.right = int32(values[1]);
		strut.top = int32(values[2]);
		strut.bottom = int32(values[3]);
		if (values.size() >= 12) {
			strut.leftStartY = int32(values[4]);
			strut.leftEndY = int32(values[5]);
			strut.rightStartY = int32(values[6]);
			strut.rightEndY = int32(values[7]);
			strut.topStartX = int32(values[8]);
			strut.topEndX = int32(values[9]);
			strut.bottomStartX = int32(values[10]);
			strut.bottomEndX = int32(values[11]);
		}
		struts.push_back(strut);
	}

	std::vector<long> areas = Property(x, root, "_NET_WORKAREA", XA_CARDINAL);
	std::vector<long> current = Property(x, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
	// Each desktop has four values: x, y, width and height. Those of desktop 2 start at index 8;
	// if the list is too short for that, no work area counts as announced.
	size_t index = current.empty() ? 0 : size_t(current[0]) * 4;
	DisplayRect announced;
	bool hasWorkArea = index + 4 <= areas.size() && areas[index + 2] > 0 && areas[index + 3] > 0;
	if (hasWorkArea) {
		announced = DisplayRect{int32(areas[index]), int32(areas[index + 1]),
								int32(areas[index] + areas[index + 2] - 1),
								int32(areas[index + 1] + areas[index + 3] - 1)};
	}
	// Brings in errors still under way while IgnoreError is in place, before the previous handler
	// returns.
	XSync(x, False);
	XSetErrorHandler(previous);

	desktop = DesktopFrom(screen, hasWorkArea ? &announced : NULL, struts);
	return true;
}

} // namespace BPrivate
