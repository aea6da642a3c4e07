// What both display back ends share: the windows' content, stacking, focus and workspace.
#include "interface/Display.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <time.h>

#include <algorithm>

namespace BPrivate {

// The same clock in every process, so that stacking and focus compare across applications.
static bigtime_t
Now()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	// In microseconds: 2 s and 500000 ns give 2000500.
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

static Display*
ChooseDisplay()
{
	const char* wanted = getenv("BE_DISPLAY");
	bool sdl;
	if (wanted != NULL && strcmp(wanted, "headless") == 0)
		sdl = false;
	else if (wanted != NULL && strcmp(wanted, "sdl") == 0)
		sdl = true;
	else {
		if (wanted != NULL && wanted[0] != '\0')
			fprintf(stderr, "BE_DISPLAY=%s is neither headless nor sdl; choosing by $DISPLAY\n",
					wanted);
		// A variable set to an empty string counts as not set.
		sdl = (getenv("DISPLAY") != NULL && getenv("DISPLAY")[0] != '\0') ||
			  (getenv("WAYLAND_DISPLAY") != NULL && getenv("WAYLAND_DISPLAY")[0] != '\0');
	}
	if (sdl) {
		// A null display means that SDL could not be used, even when BE_DISPLAY asked for it; the
		// program then goes on in memory.
		if (Display* display = CreateSdlDisplay())
			return display;
		fprintf(stderr, "no window system answers; windows are drawn in memory only\n");
	}
	return CreateHeadlessDisplay();
}

Display&
Display::Default()
{
	// Made once and kept to the end of the process: windows may outlive static destructors.
	static Display* sDisplay = ChooseDisplay();
	return *sDisplay;
}

Display::Display() = default;

Display::~Display() = default;

int32
Display::AddWindow(const std::string& title, const DisplayRect& frame, const DisplayTraits& traits,
				   Sink sink)
{
	// The lock is recursive because sinks are called while it is held: a sink may call back into
	// the display on the same thread.
	std::lock_guard<std::recursive_mutex> lock(fLock);
	int32 handle = fNextHandle++;
	Window& window = fWindows[handle];
	window.title = title;
	window.frame = frame;
	window.traits = traits;
	window.sink = std::move(sink);
	// The first frame is the starting point against which later reports of the window system are
	// compared.
	window.places.Reset({frame.left, frame.top});
	window.sizes.Reset({frame.Width(), frame.Height()});
	// The end of fStack is the front, so a new window starts above the others.
	fStack.push_back(handle);
	NativeAdd(handle, window);
	return handle;
}

void
Display::RemoveWindow(int32 handle)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	if (fWindows.erase(handle) == 0)
		return;
	fStack.erase(std::remove(fStack.begin(), fStack.end(), handle), fStack.end());
	NativeRemove(handle);
	if (fFocused == handle) {
		// Cleared first, so that _Focus does not take the removed handle for the old focus. With
		// native focus the next holder is reported through WindowSystemFocus instead.
		fFocused = -1;
		if (!NativeFocus())
			_FocusFront();
	}
}

void
Display::SetShown(int32 handle, bool shown)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end() || found->second.shown == shown)
		return;
	Window& window = found->second;
	window.shown = shown;
	if (shown)
		_Raise(handle);
	// A window of another workspace is only marked as shown; _VisibilityChanged shows it natively
	// once its workspace becomes the current one.
	if (window.traits.OnWorkspace(fWorkspace))
		NativeShow(handle, shown);
	if (NativeFocus())
		return;
	// Showing a window gives it the focus at once, unlike a change of workspace, which gives it
	// only where no window has it.
	if (shown && Visible(window) && !window.traits.avoidFocus)
		_Focus(handle);
	else if (!shown && fFocused == handle)
		_FocusFront();
}

void
Display::SetFrame(int32 handle, const DisplayRect& frame)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end() || found->second.frame == frame)
		return;
	Window& window = found->second;
	// Place and size are noted apart, so a plain move leaves no size waiting for an answer. Both
	// tests need the old frame and so come before it is replaced.
	if (frame.left != window.frame.left || frame.top != window.frame.top)
		window.places.Told({frame.left, frame.top});
	if (frame.Width() != window.frame.Width() || frame.Height() != window.frame.Height())
		window.sizes.Told({frame.Width(), frame.Height()});
	window.frame = frame;
	NativeFrame(handle, frame);
}

void
Display::SetTitle(int32 handle, const std::string& title)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end())
		return;
	found->second.title = title;
	NativeTitle(handle, title);
}

void
Display::SetTraits(int32 handle, const DisplayTraits& traits)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end() || found->second.traits == traits)
		return;
	Window& window = found->second;
	// Visible reads the traits' workspaces, so the old answer must be taken before the traits are
	// replaced.
	bool wasVisible = Visible(window);
	window.traits = traits;
	NativeTraits(handle, traits);
	if (wasVisible != Visible(window))
		_VisibilityChanged(handle, window);
}

void
Display::Activate(int32 handle)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end())
		return;
	const DisplayTraits& traits = found->second.traits;
	// avoidFront and avoidFocus are independent: a window that avoids the front keeps its place in
	// the stack but may still take the focus.
	if (!traits.avoidFront)
		_Raise(handle);
	if (NativeFocus()) {
		if (!traits.avoidFocus)
			NativeActivate(handle);
		return;
	}
	if (Visible(found->second) && !traits.avoidFocus)
		_Focus(handle);
}

void
Display::SetBackground(int32 handle, uint32 color)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end() || found->second.background == color)
		return;
	found->second.background = color;
	NativeBackground(handle, color);
}

// The smallest rectangle holding both; an empty one (right < left) holds nothing.
static DisplayRect
Union(const DisplayRect& a, const DisplayRect& b)
{
	// Only a is tested for being empty; the caller passes at least one new row as b.
	if (a.right < a.left || a.bottom < a.top)
		return b;
	return DisplayRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
					   std::max(a.bottom, b.bottom)};
}

// Copies the dirty part of the caller's pixels into the window's own image, so the caller's buffer
// is not needed after the return. Edges are inclusive: a picture 100 wide has columns 0 to 99.
void
Display::ContentChanged(int32 handle, const uint32* pixels, int32 width, int32 height,
						int32 bytesPerRow, const DisplayRect& dirty)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end() || width <= 0 || height <= 0)
		return;
	DisplayImage& content = found->second.content;
	DisplayRect area = dirty;
	bool resized = content.width != width || content.height != height;
	if (content.width == width && content.height != height) {
		// Taller or shorter only: the rows kept are still what the window shows, so only
		// the new rows come on top of the dirty part.
		content.pixels.resize(size_t(width) * height, found->second.background);
		// Growing from 50 to 80 rows adds rows 50 to 79 to the area. The old height is needed
		// here, so it is replaced only afterwards.
		if (height > content.height)
			area = Union(area, DisplayRect{0, content.height, width - 1, height - 1});
		content.height = height;
	} else if (content.width != width) {
		content.width = width;
		content.height = height;
		// With another width each row begins elsewhere in the array, so no old pixel can stay in
		// place and the whole picture is copied anew.
		content.pixels.assign(size_t(width) * height, found->second.background);
		area = DisplayRect{0, 0, width - 1, height - 1};
	}
	// Clipping keeps the copy inside both buffers. It only raises the left and top and lowers the
	// right and bottom, so an empty area stays empty and the loop copies nothing.
	area.left = std::max(area.left, 0);
	area.top = std::max(area.top, 0);
	area.right = std::min(area.right, width - 1);
	area.bottom = std::min(area.bottom, height - 1);
	for (int32 y = area.top; y <= area.bottom; y++) {
		// Rows may be padded, so the start of a row is found in bytes before the pointer counts
		// pixels again.
		const uint32* row = (const uint32*)((const uint8*)pixels + size_t(y) * bytesPerRow);
		std::copy(row + area.left, row + area.right + 1,
				  content.pixels.begin() + size_t(y) * width + area.left);
	}
	// Only drawing counts as a picture; an empty dirty area is a resize that tells the new
	// size, and the window system shows the content again after it.
	bool drawn = dirty.left <= dirty.right && dirty.top <= dirty.bottom;
	if (drawn) {
		found->second.drawnWidth = width;
		found->second.drawnHeight = height;
		found->second.drawn = Now();
	}
	// Skips the native call when the size is the same and the dirty part lies wholly outside the
	// picture.
	if (!drawn || resized || (area.left <= area.right && area.top <= area.bottom))
		NativeContent(handle);
}

bool
Display::Frame(int32 handle, DisplayRect& frame)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end())
		return false;
	frame = found->second.frame;
	return true;
}

std::vector<DisplayWindowInfo>
Display::Windows()
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	std::vector<DisplayWindowInfo> infos;
	// Walks the stack from its end, so the list runs from the front window to the back one, hidden
	// windows included.
	for (auto it = fStack.rbegin(); it != fStack.rend(); ++it) {
		const Window& window = fWindows[*it];
		infos.push_back({*it, window.title, window.frame, window.shown, *it == fFocused,
						 window.traits.workspaces, window.traits, window.raised,
						 window.focusedSince, window.drawnWidth, window.drawnHeight, window.drawn});
	}
	return infos;
}

bool
Display::Content(int32 handle, DisplayImage& image)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end())
		return false;
	image = found->second.content;
	return true;
}

// The front window wins where several overlap; -1 means that no visible window holds the point.
int32
Display::WindowAt(int32 x, int32 y)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	for (auto it = fStack.rbegin(); it != fStack.rend(); ++it) {
		const Window& window = fWindows[*it];
		if (Visible(window) && window.frame.Contains(x, y))
			return *it;
	}
	return -1;
}

int32
Display::FocusedWindow()
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fFocused;
}

int32
Display::CurrentWorkspace()
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	return fWorkspace;
}

// Returns the workspace that was current before the call. The same number, or one outside 0 to 31,
// changes nothing and sends no events.
int32
Display::SetCurrentWorkspace(int32 workspace)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	int32 previous = fWorkspace;
	if (workspace == previous || workspace < 0 || workspace > 31)
		return previous;
	// Visible depends on fWorkspace, so the old answers must be collected before it changes. A
	// window on both workspaces then compares equal and is not hidden and shown again.
	std::map<int32, bool> before;
	for (auto& [handle, window] : fWindows)
		before[handle] = Visible(window);
	fWorkspace = workspace;
	for (auto& [handle, window] : fWindows) {
		if (before[handle] != Visible(window))
			_VisibilityChanged(handle, window);
	}
	DisplayEvent event;
	event.kind = DisplayEvent::kWorkspaceActivated;
	// Going from 0 to 2, a window on both hears first that 0 is inactive, then that 2 is active.
	// Sinks run inside this loop over fWindows, so they must not remove windows.
	for (auto& [handle, window] : fWindows) {
		if (window.traits.OnWorkspace(previous)) {
			event.workspace = previous;
			event.active = false;
			_DeliverLocked(handle, event);
		}
		if (window.traits.OnWorkspace(workspace)) {
			event.workspace = workspace;
			event.active = true;
			_DeliverLocked(handle, event);
		}
	}
	return previous;
}

void
Display::Deliver(int32 handle, const DisplayEvent& event)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	_DeliverLocked(handle, event);
}

// The first value is the starting point or the last one reported; those behind it are requests
// still waiting for an answer, oldest first. Over the limit the oldest request goes and the first
// value stays.
void
Display::Requests::Told(Value value)
{
	fValues.push_back(value);
	// A window system that never answers must not make the list grow without end.
	if (fValues.size() > 64)
		fValues.erase(fValues.begin() + 1);
}

// True when newer requests still wait behind the reported value, which must then not undo them.
// With A, B, C in the list, a report of B drops A and is stale; a report of C then leaves C alone
// and counts.
bool
Display::Requests::Stale(Value reported)
{
	for (size_t i = 0; i < fValues.size(); i++) {
		if (fValues[i] != reported)
			continue;
		// Requests before the match are dropped too: the window system may merge several and
		// answer only a later one.
		fValues.erase(fValues.begin(), fValues.begin() + i);
		return fValues.size() > 1;
	}
	// The window system's own change (a user's drag, a window manager's rule).
	Reset(reported);
	return false;
}

void
Display::WindowSystemFrame(int32 handle, const DisplayRect& reported)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	auto found = fWindows.find(handle);
	if (found == fWindows.end())
		return;
	Window& window = found->second;
	DisplayRect old = window.frame;
	int32 left = old.left, top = old.top, width = old.Width(), height = old.Height();
	// Place and size are judged apart: an outdated place keeps the present one while a new size in
	// the same report still counts.
	if (!window.places.Stale({reported.left, reported.top})) {
		left = reported.left;
		top = reported.top;
	}
	if (!window.sizes.Stale({reported.Width(), reported.Height()})) {
		width = reported.Width();
		height = reported.Height();
	}
	// Edges are inclusive, so left 10 and width 100 give right 109.
	DisplayRect frame{left, top, left + width - 1, top + height - 1};
	if (old == frame)
		return;
	// Stored before the events go out, so that a window asking for its frame on receiving one gets
	// the new frame. One report can send both a move and a resize.
	window.frame = frame;
	DisplayEvent event;
	event.frame = frame;
	if (old.left != frame.left || old.top != frame.top) {
		event.kind = DisplayEvent::kMoved;
		_DeliverLocked(handle, event);
	}
	if (old.Width() != frame.Width() || old.Height() != frame.Height()) {
		event.kind = DisplayEvent::kResized;
		_DeliverLocked(handle, event);
	}
}

void
Display::WindowSystemFocus(int32 handle, bool focused)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	// A loss counts only while the window still has the focus. If the gain of window 5 is reported
	// before the loss of window 3, the late loss does not take the focus from 5.
	if (focused)
		_Focus(handle);
	else if (fFocused == handle)
		_Focus(-1);
}

bool
Display::Visible(const Window& window) const
{
	return window.shown && window.traits.OnWorkspace(fWorkspace);
}

void
Display::_VisibilityChanged(int32 handle, const Window& window)
{
	bool visible = Visible(window);
	NativeShow(handle, visible);
	if (NativeFocus())
		return;
	// When the workspace changes, fWorkspace is already the new one here, so _FocusFront picks
	// from the windows now visible.
	if (!visible && fFocused == handle)
		_FocusFront();
	else if (visible && fFocused < 0 && !window.traits.avoidFocus)
		_Focus(handle);
}

// Expects a handle that is in fWindows, since the lookup below would create an entry for an
// unknown one.
void
Display::_Raise(int32 handle)
{
	fStack.erase(std::remove(fStack.begin(), fStack.end(), handle), fStack.end());
	fStack.push_back(handle);
	fWindows[handle].raised = Now();
	NativeRaise(handle);
}

// A handle of -1 takes the focus from all windows. fFocused changes before the events, so a sink
// that asks sees the new state, and the old window hears of its loss before the new one hears of
// its gain.
void
Display::_Focus(int32 handle)
{
	if (handle == fFocused)
		return;
	int32 old = fFocused;
	fFocused = handle;
	if (handle >= 0)
		fWindows[handle].focusedSince = Now();
	DisplayEvent event;
	if (old >= 0) {
		event.kind = DisplayEvent::kDeactivated;
		_DeliverLocked(old, event);
	}
	if (handle >= 0) {
		event.kind = DisplayEvent::kActivated;
		_DeliverLocked(handle, event);
	}
}

void
Display::_FocusFront()
{
	for (auto it = fStack.rbegin(); it != fStack.rend(); ++it) {
		const Window& window = fWindows[*it];
		if (Visible(window) && !window.traits.avoidFocus) {
			_Focus(*it);
			return;
		}
	}
	_Focus(-1);
}

// The caller holds fLock. An event for a window already removed, or for one without a sink, is
// dropped.
void
Display::_DeliverLocked(int32 handle, const DisplayEvent& event)
{
	auto found = fWindows.find(handle);
	if (found != fWindows.end() && found->second.sink)
		found->second.sink(event);
}

// Paints one window's content over what the image holds, so windows must be composed from back to
// front. Where the content is smaller than the frame, the rest of the frame leaves the image
// unchanged.
void
ComposeInto(DisplayImage& image, const DisplayRect& screen, const DisplayRect& frame,
			const DisplayImage& content)
{
	int32 width = std::min(frame.Width(), content.width);
	int32 height = std::min(frame.Height(), content.height);
	for (int32 y = 0; y < height; y++) {
		// From window to image coordinates: with frame.top 100 and screen.top 20, row 5 lands on
		// row 85. Rows and columns outside the image are skipped.
		int32 sy = frame.top + y - screen.top;
		if (sy < 0 || sy >= image.height)
			continue;
		for (int32 x = 0; x < width; x++) {
			int32 sx = frame.left + x - screen.left;
			if (sx >= 0 && sx < image.width)
				image.pixels[size_t(sy) * image.width + sx] =
					content.pixels[size_t(y) * content.width + x] | 0xff000000;
		}
	}
}

// Writes width and height only on success, so the caller's defaults survive a bad text.
bool
ParseScreenSize(const char* text, int32& width, int32& height)
{
	if (text == NULL)
		return false;
	char* end;
	long w = strtol(text, &end, 10);
	if (end == text || (*end != 'x' && *end != 'X'))
		return false;
	const char* rest = end + 1;
	long h = strtol(rest, &end, 10);
	// Both numbers must lie in 1 to 16384 with nothing after the second: "1280x800" passes,
	// "1280x" and "1280x800px" do not.
	if (end == rest || *end != '\0' || w <= 0 || h <= 0 || w > 16384 || h > 16384)
		return false;
	width = int32(w);
	height = int32(h);
	return true;
}

} // namespace BPrivate
