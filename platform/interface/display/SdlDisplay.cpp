// The SDL2 back end: every window is a real window of the desktop (X11 or Wayland). One
// thread per process owns SDL: the other threads hand it requests, and it turns the window
// system's events into the input that the base delivers to the windows.
#include "app/HostClipboard.h"
#include "app/LayerThread.h"
#include "interface/Display.h"
#include "interface/HostDesktop.h"
#include "interface/InputCodes.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <condition_variable>
#include <deque>
#include <future>
#include <set>

namespace BPrivate {

namespace {

// How the traits reach the window system, and where it falls short:
// - titled: a window without one gets no decoration at all; SDL has no thin border.
// - resizable: only a titled window, as a window without decoration has no edges to drag.
// - dialog, utility: the window manager's dialog and utility types; a border-only window
//   that avoids focus is a notification, which managers keep above the others.
// - avoidFocus: no input hint and no WM_TAKE_FOCUS, and mapped and raised without SDL,
//   which would hand it the keyboard; a window manager may still give it the keyboard.
// - avoidFront: the layer never raises it on activation; how the window manager stacks it
//   when the user clicks it is the manager's choice.
// - inTaskBar: skipped by the task bar when false.
// - allWorkspaces: on every virtual desktop (_NET_WM_DESKTOP), X11 only; other workspace
//   sets follow the layer's own workspaces, which the window manager does not know.
// Under Wayland the X11 hints are left out.

#if defined(SDL_VIDEO_DRIVER_X11)
// The X11 connection and window of an SDL window; false when it is not an X11 window.
bool
X11WindowOf(SDL_Window* window, ::Display*& display, ::Window& xwindow)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	display = info.info.x11.display;
	xwindow = info.info.x11.window;
	return true;
}
#endif

int32
Modifiers(Uint16 mod)
{
	// The command key sits where Alt is; the option key is the one with the logo.
	return ModifiersHeld({(mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0,
						  (mod & KMOD_CAPS) != 0, (mod & KMOD_GUI) != 0});
}

int32
Buttons(Uint32 state)
{
	return ButtonsHeld((state & SDL_BUTTON_LMASK) != 0, (state & SDL_BUTTON_RMASK) != 0,
					   (state & SDL_BUTTON_MMASK) != 0);
}

int32
ButtonBit(Uint8 button)
{
	return Buttons(SDL_BUTTON(button));
}

// The name of a key that produces no text of its own; NULL for one that comes as text.
const char*
SpecialKeyName(SDL_Keycode code)
{
	switch (code) {
	case SDLK_ESCAPE:
		return "Escape";
	case SDLK_RETURN:
	case SDLK_KP_ENTER:
		return "Return";
	case SDLK_TAB:
		return "Tab";
	case SDLK_BACKSPACE:
		return "Backspace";
	case SDLK_LEFT:
		return "Left";
	case SDLK_RIGHT:
		return "Right";
	case SDLK_UP:
		return "Up";
	case SDLK_DOWN:
		return "Down";
	case SDLK_HOME:
		return "Home";
	case SDLK_END:
		return "End";
	case SDLK_PAGEUP:
		return "PageUp";
	case SDLK_PAGEDOWN:
		return "PageDown";
	case SDLK_INSERT:
		return "Insert";
	case SDLK_DELETE:
		return "Delete";
	default:
		return NULL;
	}
}

} // namespace

class SdlDisplay : public Display, public HostClipboard
{
public:
	bool Start();

	const char* Name() const override { return "sdl"; }
	DisplayRect ScreenFrame() override;
	DisplayRect WorkArea() override;
	bool OnHostDesktop() const override { return true; }
	std::vector<DisplayPanel> Panels() override;

	// The window system's clipboard, which SDL keeps on its own thread.
	bool SetClipboardText(const std::string& text) override;
	bool GetClipboardText(std::string& text) override;

protected:
	void NativeAdd(int32 handle, const Window& window) override;
	void NativeRemove(int32 handle) override;
	void NativeShow(int32 handle, bool shown) override;
	void NativeFrame(int32 handle, const DisplayRect& frame) override;
	void NativeTitle(int32 handle, const std::string& title) override;
	void NativeRaise(int32 handle) override;
	void NativeActivate(int32 handle) override;
	void NativeTraits(int32 handle, const DisplayTraits& traits) override;
	void NativeContent(int32 handle) override;
	void NativeBackground(int32 handle, uint32 color) override;
	bool NativeFocus() const override { return true; }

private:
	struct Native
	{
		SDL_Window* window = NULL;
		DisplayTraits traits;
		bool mapped = false;
	};

	void _Post(std::function<void()> request);
	DisplayRect _Ask(bool usable);
	HostDesktop _Desktop();
	void _Loop(std::promise<bool>& started);
	void _HandleEvent(const SDL_Event& event);
	void _HandleWindowEvent(const SDL_WindowEvent& event);
	void _Create(int32 handle, const std::string& title, DisplayRect frame, DisplayTraits traits);
	void _SetWindowSystemHints(SDL_Window* window, const DisplayTraits& traits);
	void _SetAllDesktops(SDL_Window* window, bool all);
	void _SetBackground(SDL_Window* window, uint32 color);
	void _Show(int32 handle);
	void _Present(int32 handle);
	int32 _HandleOf(Uint32 windowID) const;
	void _Key(const SDL_KeyboardEvent& event);

	Uint32 fWakeEvent = 0;
	std::mutex fQueueLock;
	std::deque<std::function<void()>> fQueue;
	std::set<int32> fPendingPresents;
	std::map<int32, DisplayRect> fPendingFrames;

	// Owned by the display thread alone.
	std::map<int32, Native> fNatives;
	int32 fButtons = 0;
	bool fTextPending = false;
	int32 fTextModifiers = 0;
	int32 fTextKey = 0;
};

bool
SdlDisplay::Start()
{
	std::promise<bool> started;
	std::future<bool> result = started.get_future();
	// The display lives to the end of the process; its thread ends with it.
	status_t status =
		BPrivate::StartLayerThread("SDL display", [this, &started] { _Loop(started); });
	if (status != B_OK) {
		fprintf(stderr, "SDL: no display thread: %s\n", strerror(status));
		return false;
	}
	return result.get();
}

DisplayRect
SdlDisplay::ScreenFrame()
{
	return _Ask(false);
}

DisplayRect
SdlDisplay::WorkArea()
{
	return _Desktop().workArea;
}

std::vector<DisplayPanel>
SdlDisplay::Panels()
{
	return _Desktop().panels;
}

// An X11 desktop's panels from its hints; elsewhere the strips that SDL's usable bounds
// leave at the screen's edges.
HostDesktop
SdlDisplay::_Desktop()
{
	HostDesktop desktop;
	if (ReadX11Desktop(desktop))
		return desktop;
	DisplayRect usable = _Ask(true);
	return DesktopFrom(_Ask(false), &usable, {});
}

DisplayRect
SdlDisplay::_Ask(bool usable)
{
	std::promise<DisplayRect> answer;
	std::future<DisplayRect> result = answer.get_future();
	_Post([&answer, usable] {
		SDL_Rect bounds = {0, 0, 1280, 800};
		if (usable)
			SDL_GetDisplayUsableBounds(0, &bounds);
		else
			SDL_GetDisplayBounds(0, &bounds);
		answer.set_value(
			DisplayRect{bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1});
	});
	return result.get();
}

bool
SdlDisplay::SetClipboardText(const std::string& text)
{
	std::promise<bool> answer;
	std::future<bool> result = answer.get_future();
	_Post([&answer, &text] { answer.set_value(SDL_SetClipboardText(text.c_str()) == 0); });
	return result.get();
}

bool
SdlDisplay::GetClipboardText(std::string& text)
{
	std::promise<bool> answer;
	std::future<bool> result = answer.get_future();
	_Post([&answer, &text] {
		char* got = SDL_GetClipboardText();
		text = got != NULL ? got : "";
		SDL_free(got);
		answer.set_value(got != NULL);
	});
	return result.get();
}

void
SdlDisplay::_Post(std::function<void()> request)
{
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		fQueue.push_back(std::move(request));
	}
	SDL_Event wake = {};
	wake.type = fWakeEvent;
	SDL_PushEvent(&wake);
}

void
SdlDisplay::_Loop(std::promise<bool>& started)
{
	// The application owns signals and the screen saver, not SDL.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		fprintf(stderr, "SDL: %s\n", SDL_GetError());
		started.set_value(false);
		return;
	}
	fWakeEvent = SDL_RegisterEvents(1);
	started.set_value(true);

	SDL_Event event;
	while (SDL_WaitEvent(&event)) {
		if (event.type == fWakeEvent) {
			std::deque<std::function<void()>> requests;
			{
				std::lock_guard<std::mutex> lock(fQueueLock);
				requests.swap(fQueue);
			}
			for (auto& request : requests)
				request();
		} else
			_HandleEvent(event);
	}
}

void
SdlDisplay::NativeAdd(int32 handle, const Window& window)
{
	_Post([this, handle, title = window.title, frame = window.frame, traits = window.traits,
		   background = window.background] {
		_Create(handle, title, frame, traits);
		auto found = fNatives.find(handle);
		if (found != fNatives.end())
			_SetBackground(found->second.window, background);
	});
}

void
SdlDisplay::NativeRemove(int32 handle)
{
	_Post([this, handle] {
		auto found = fNatives.find(handle);
		if (found == fNatives.end())
			return;
		SDL_DestroyWindow(found->second.window);
		fNatives.erase(found);
	});
}

void
SdlDisplay::NativeShow(int32 handle, bool shown)
{
	_Post([this, handle] { _Show(handle); });
}

// Frames asked for in a row go to the window system as the last of them: each request waits
// for the window system's answer, which a window growing entry by entry would queue up.
void
SdlDisplay::NativeFrame(int32 handle, const DisplayRect& frame)
{
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		bool posted = fPendingFrames.count(handle) != 0;
		fPendingFrames[handle] = frame;
		if (posted)
			return;
	}
	_Post([this, handle] {
		DisplayRect frame;
		{
			std::lock_guard<std::mutex> lock(fQueueLock);
			auto pending = fPendingFrames.find(handle);
			if (pending == fPendingFrames.end())
				return;
			frame = pending->second;
			fPendingFrames.erase(pending);
		}
		auto found = fNatives.find(handle);
		if (found == fNatives.end())
			return;
		SDL_SetWindowPosition(found->second.window, frame.left, frame.top);
		SDL_SetWindowSize(found->second.window, frame.Width(), frame.Height());
	});
}

void
SdlDisplay::NativeTitle(int32 handle, const std::string& title)
{
	_Post([this, handle, title] {
		auto found = fNatives.find(handle);
		if (found != fNatives.end())
			SDL_SetWindowTitle(found->second.window, title.c_str());
	});
}

void
SdlDisplay::NativeRaise(int32 handle)
{
	_Post([this, handle] {
		auto found = fNatives.find(handle);
		if (found == fNatives.end() ||
			!(SDL_GetWindowFlags(found->second.window) & SDL_WINDOW_SHOWN))
			return;
#if defined(SDL_VIDEO_DRIVER_X11)
		::Display* display;
		::Window xwindow;
		if (found->second.traits.avoidFocus &&
			X11WindowOf(found->second.window, display, xwindow)) {
			// Raising through SDL would also take the keyboard.
			XRaiseWindow(display, xwindow);
			XFlush(display);
			return;
		}
#endif
		if (!found->second.traits.avoidFocus)
			SDL_RaiseWindow(found->second.window);
	});
}

void
SdlDisplay::NativeActivate(int32 handle)
{
	_Post([this, handle] {
		auto found = fNatives.find(handle);
		if (found != fNatives.end() && !found->second.traits.avoidFocus)
			SDL_RaiseWindow(found->second.window);
	});
}

// What can change of a made window: the keyboard it avoids and its desktops.
void
SdlDisplay::NativeTraits(int32 handle, const DisplayTraits& traits)
{
	_Post([this, handle, traits] {
		auto found = fNatives.find(handle);
		if (found == fNatives.end())
			return;
		bool allWorkspaces = found->second.traits.allWorkspaces;
		found->second.traits = traits;
		if (traits.allWorkspaces != allWorkspaces)
			_SetAllDesktops(found->second.window, traits.allWorkspaces);
	});
}

void
SdlDisplay::NativeContent(int32 handle)
{
	{
		std::lock_guard<std::mutex> lock(fQueueLock);
		if (!fPendingPresents.insert(handle).second)
			return;
	}
	_Post([this, handle] {
		{
			std::lock_guard<std::mutex> lock(fQueueLock);
			fPendingPresents.erase(handle);
		}
		_Present(handle);
	});
}

void
SdlDisplay::NativeBackground(int32 handle, uint32 color)
{
	_Post([this, handle, color] {
		auto found = fNatives.find(handle);
		if (found != fNatives.end())
			_SetBackground(found->second.window, color);
	});
}

#if defined(SDL_VIDEO_DRIVER_X11)
// An 8-bit channel as the visual's pixel bits under its mask.
static unsigned long
Channel(uint32 value, unsigned long mask)
{
	if (mask == 0)
		return 0;
	int shift = __builtin_ctzl(mask);
	unsigned long most = mask >> shift;
	return ((value * most + 127) / 255) << shift;
}
#endif

// The X server paints a window's background where it grows, at once; without one it would
// show whatever was on the screen there until the new picture comes.
void
SdlDisplay::_SetBackground(SDL_Window* window, uint32 color)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	::Display* display;
	::Window xwindow;
	XWindowAttributes attributes;
	if (!X11WindowOf(window, display, xwindow) ||
		!XGetWindowAttributes(display, xwindow, &attributes) || attributes.visual == NULL)
		return;
	const Visual* visual = attributes.visual;
	XSetWindowBackground(display, xwindow,
						 Channel((color >> 16) & 0xff, visual->red_mask) |
							 Channel((color >> 8) & 0xff, visual->green_mask) |
							 Channel(color & 0xff, visual->blue_mask));
	XFlush(display);
#endif
}

void
SdlDisplay::_Create(int32 handle, const std::string& title, DisplayRect frame, DisplayTraits traits)
{
	Uint32 flags = SDL_WINDOW_HIDDEN;
	if (!traits.titled)
		flags |= SDL_WINDOW_BORDERLESS;
	if (traits.resizable && traits.titled)
		flags |= SDL_WINDOW_RESIZABLE;
	if (traits.utility)
		flags |= SDL_WINDOW_UTILITY;
	if (!traits.inTaskBar)
		flags |= SDL_WINDOW_SKIP_TASKBAR;
	SDL_Window* window = SDL_CreateWindow(title.c_str(), frame.left, frame.top, frame.Width(),
										  frame.Height(), flags);
	if (window == NULL) {
		fprintf(stderr, "SDL: cannot make the window \"%s\": %s\n", title.c_str(), SDL_GetError());
		return;
	}
	Native& native = fNatives[handle];
	native.window = window;
	native.traits = traits;
	// Making the surface may make the X window anew (for a renderer): the hints go on the
	// window that stays.
	SDL_GetWindowSurface(window);
	_SetWindowSystemHints(window, traits);
}

// What SDL has no flag for, told to an X11 window manager before the window is first mapped.
void
SdlDisplay::_SetWindowSystemHints(SDL_Window* window, const DisplayTraits& traits)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	::Display* display;
	::Window xwindow;
	if (!X11WindowOf(window, display, xwindow))
		return;

	if (traits.allWorkspaces) {
		long all = 0xffffffffL;
		XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_DESKTOP", False),
						XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&all, 1);
	}

	const char* type = NULL;
	if (traits.dialog)
		type = "_NET_WM_WINDOW_TYPE_DIALOG";
	else if (!traits.titled && traits.avoidFocus)
		type = "_NET_WM_WINDOW_TYPE_NOTIFICATION";
	if (type != NULL) {
		Atom atom = XInternAtom(display, type, False);
		XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
						XA_ATOM, 32, PropModeReplace, (unsigned char*)&atom, 1);
	}

	if (traits.avoidFocus) {
		XWMHints* hints = XGetWMHints(display, xwindow);
		if (hints == NULL)
			hints = XAllocWMHints();
		hints->flags |= InputHint;
		hints->input = False;
		XSetWMHints(display, xwindow, hints);
		XFree(hints);
		// Without WM_TAKE_FOCUS the window manager has no way left to hand it the keyboard.
		Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
		XSetWMProtocols(display, xwindow, &deleteWindow, 1);
	}
	XFlush(display);
#endif
}

// On every virtual desktop, or back on the current one. The property is what a window
// manager reads when it maps the window; a mapped window has to ask the manager instead.
void
SdlDisplay::_SetAllDesktops(SDL_Window* window, bool all)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	::Display* display;
	::Window xwindow;
	if (!X11WindowOf(window, display, xwindow))
		return;
	Atom desktopAtom = XInternAtom(display, "_NET_WM_DESKTOP", False);
	long desktop = 0xffffffffL;
	if (!all) {
		Atom currentAtom = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
		Atom type;
		int format;
		unsigned long count, left;
		unsigned char* data = NULL;
		desktop = 0;
		if (XGetWindowProperty(display, DefaultRootWindow(display), currentAtom, 0, 1, False,
							   XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
			data != NULL && count == 1)
			desktop = *(long*)data;
		if (data != NULL)
			XFree(data);
	}
	XChangeProperty(display, xwindow, desktopAtom, XA_CARDINAL, 32, PropModeReplace,
					(unsigned char*)&desktop, 1);
	if (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) {
		XEvent event = {};
		event.xclient.type = ClientMessage;
		event.xclient.window = xwindow;
		event.xclient.message_type = desktopAtom;
		event.xclient.format = 32;
		event.xclient.data.l[0] = desktop;
		event.xclient.data.l[1] = 2; // from a pager-like source: obey it
		XSendEvent(display, DefaultRootWindow(display), False,
				   SubstructureRedirectMask | SubstructureNotifyMask, &event);
	}
	XFlush(display);
#endif
}

// Shows or hides the window as the base has it now: a Show() and Hide() in a row (a window
// that starts its thread hidden) never flash on the screen.
void
SdlDisplay::_Show(int32 handle)
{
	auto found = fNatives.find(handle);
	if (found == fNatives.end())
		return;
	bool shown;
	{
		std::lock_guard<std::recursive_mutex> lock(fLock);
		auto window = fWindows.find(handle);
		shown = window != fWindows.end() && Visible(window->second);
	}
	if (shown == found->second.mapped)
		return;
	found->second.mapped = shown;
	SDL_Window* window = found->second.window;
#if defined(SDL_VIDEO_DRIVER_X11)
	::Display* display;
	::Window xwindow;
	if (found->second.traits.avoidFocus && X11WindowOf(window, display, xwindow)) {
		// SDL hands a shown window the keyboard when no window manager runs.
		if (shown)
			XMapRaised(display, xwindow);
		else
			XWithdrawWindow(display, xwindow, DefaultScreen(display));
		XFlush(display);
		if (shown)
			_Present(handle);
		return;
	}
#endif
	if (shown) {
		SDL_ShowWindow(window);
		_Present(handle);
	} else
		SDL_HideWindow(window);
}

void
SdlDisplay::_Present(int32 handle)
{
	auto found = fNatives.find(handle);
	if (found == fNatives.end())
		return;
	SDL_Surface* surface = SDL_GetWindowSurface(found->second.window);
	if (surface == NULL)
		return;
	{
		std::lock_guard<std::recursive_mutex> lock(fLock);
		auto window = fWindows.find(handle);
		if (window == fWindows.end())
			return;
		const DisplayImage& content = window->second.content;
		int32 width = std::min(content.width, surface->w);
		int32 height = std::min(content.height, surface->h);
		if (width <= 0 || height <= 0)
			return;
		SDL_LockSurface(surface);
		SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, content.pixels.data(),
						  content.width * 4, surface->format->format, surface->pixels,
						  surface->pitch);
		SDL_UnlockSurface(surface);
		// The window system made the window larger than the last picture: the rest shows
		// the background until the picture of that size comes, never an older picture.
		uint32 background = window->second.background;
		Uint32 fill = SDL_MapRGB(surface->format, (background >> 16) & 0xff,
								 (background >> 8) & 0xff, background & 0xff);
		SDL_Rect right = {width, 0, surface->w - width, surface->h};
		SDL_Rect below = {0, height, width, surface->h - height};
		if (right.w > 0)
			SDL_FillRect(surface, &right, fill);
		if (below.h > 0)
			SDL_FillRect(surface, &below, fill);
	}
	SDL_UpdateWindowSurface(found->second.window);
}

int32
SdlDisplay::_HandleOf(Uint32 windowID) const
{
	SDL_Window* window = SDL_GetWindowFromID(windowID);
	for (const auto& [handle, native] : fNatives) {
		if (native.window == window)
			return handle;
	}
	return -1;
}

void
SdlDisplay::_HandleEvent(const SDL_Event& event)
{
	DisplayEvent input;
	int32 handle = -1;
	switch (event.type) {
	case SDL_WINDOWEVENT:
		_HandleWindowEvent(event.window);
		return;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP: {
		handle = _HandleOf(event.button.windowID);
		int32 bit = ButtonBit(event.button.button);
		if (event.type == SDL_MOUSEBUTTONDOWN) {
			fButtons |= bit;
			input.kind = DisplayEvent::kMouseDown;
		} else {
			fButtons &= ~bit;
			input.kind = DisplayEvent::kMouseUp;
		}
		input.x = event.button.x;
		input.y = event.button.y;
		input.buttons = fButtons;
		input.clicks = event.button.clicks;
		input.modifiers = Modifiers(SDL_GetModState());
		break;
	}
	case SDL_MOUSEMOTION:
		handle = _HandleOf(event.motion.windowID);
		input.kind = DisplayEvent::kMouseMoved;
		input.x = event.motion.x;
		input.y = event.motion.y;
		input.buttons = Buttons(event.motion.state);
		input.modifiers = Modifiers(SDL_GetModState());
		break;
	case SDL_MOUSEWHEEL: {
		handle = _HandleOf(event.wheel.windowID);
		float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
		input.kind = DisplayEvent::kMouseWheel;
		input.wheelX = event.wheel.preciseX * flip;
		input.wheelY = -event.wheel.preciseY * flip;
		input.modifiers = Modifiers(SDL_GetModState());
		break;
	}
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		_Key(event.key);
		return;
	case SDL_TEXTINPUT:
		handle = _HandleOf(event.text.windowID);
		input.kind = DisplayEvent::kKeyDown;
		input.bytes = event.text.text;
		input.modifiers = fTextPending ? fTextModifiers : Modifiers(SDL_GetModState());
		input.key = fTextPending ? fTextKey : 0;
		fTextPending = false;
		break;
	default:
		return;
	}
	if (handle >= 0)
		Deliver(handle, input);
}

void
SdlDisplay::_Key(const SDL_KeyboardEvent& event)
{
	int32 handle = _HandleOf(event.windowID);
	if (handle < 0)
		return;
	DisplayEvent input;
	input.kind = event.type == SDL_KEYDOWN ? DisplayEvent::kKeyDown : DisplayEvent::kKeyUp;
	input.modifiers = Modifiers(event.keysym.mod);
	SDL_Keycode code = event.keysym.sym;
	if (const char* name = SpecialKeyName(code)) {
		if (KeyByName(name, input.bytes, input.key))
			Deliver(handle, input);
		return;
	}
	if (code <= 0 || code >= 0x80)
		return;
	input.key = event.keysym.scancode;
	bool withControl = (event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
	if (event.type == SDL_KEYDOWN && !withControl) {
		// The character comes as text, which knows the keyboard layout.
		fTextPending = true;
		fTextModifiers = input.modifiers;
		fTextKey = input.key;
		return;
	}
	uint8 byte = uint8(code);
	if (withControl && (event.keysym.mod & KMOD_CTRL) && code >= 'a' && code <= 'z')
		byte = uint8(code - 'a' + 1);
	input.bytes.assign(1, char(byte));
	Deliver(handle, input);
}

void
SdlDisplay::_HandleWindowEvent(const SDL_WindowEvent& event)
{
	int32 handle = _HandleOf(event.windowID);
	if (handle < 0)
		return;
	switch (event.event) {
	case SDL_WINDOWEVENT_CLOSE: {
		DisplayEvent input;
		input.kind = DisplayEvent::kCloseRequested;
		Deliver(handle, input);
		break;
	}
	case SDL_WINDOWEVENT_MOVED:
	case SDL_WINDOWEVENT_SIZE_CHANGED: {
		SDL_Window* window = fNatives[handle].window;
		int x, y, w, h;
		SDL_GetWindowPosition(window, &x, &y);
		SDL_GetWindowSize(window, &w, &h);
		WindowSystemFrame(handle, DisplayRect{x, y, x + w - 1, y + h - 1});
		if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED)
			_Present(handle);
		break;
	}
	case SDL_WINDOWEVENT_EXPOSED:
	case SDL_WINDOWEVENT_SHOWN:
		_Present(handle);
		break;
	case SDL_WINDOWEVENT_FOCUS_GAINED:
		WindowSystemFocus(handle, true);
		break;
	case SDL_WINDOWEVENT_FOCUS_LOST:
		WindowSystemFocus(handle, false);
		break;
	default:
		break;
	}
}

Display*
CreateSdlDisplay()
{
	SdlDisplay* display = new SdlDisplay;
	if (!display->Start()) {
		delete display;
		return NULL;
	}
	SetHostClipboard(display);
	return display;
}

} // namespace BPrivate
