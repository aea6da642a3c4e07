// The display back end: where windows are shown and where their input comes from.
// One per process, chosen by BE_DISPLAY (headless | sdl; default sdl when $DISPLAY or
// $WAYLAND_DISPLAY is set, else headless). The base class keeps what both back ends share:
// each window's last drawn content, its place and stacking, focus and the workspace, so that
// inspection and screenshots work the same on both; a back end adds real windows on top.
#ifndef _BE_DISPLAY_H
#define _BE_DISPLAY_H

#include <SupportDefs.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

// Whole screen pixels, edges inclusive.
struct DisplayRect
{
	int32 left = 0;
	int32 top = 0;
	int32 right = -1;
	int32 bottom = -1;

	int32 Width() const { return right - left + 1; }
	int32 Height() const { return bottom - top + 1; }
	bool Contains(int32 x, int32 y) const
	{
		return x >= left && x <= right && y >= top && y <= bottom;
	}
	bool operator==(const DisplayRect&) const = default;
};

// Pixels as 0xAARRGGBB words, row after row.
struct DisplayImage
{
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;
};

// What the window system tells a window: input, and changes made by the user.
struct DisplayEvent
{
	enum Kind {
		kMouseDown,
		kMouseUp,
		kMouseMoved,
		kMouseWheel,
		kKeyDown,
		kKeyUp,
		kCloseRequested,
		kMoved,
		kResized,
		kActivated,
		kDeactivated,
		kWorkspaceActivated
	};

	Kind kind = kMouseMoved;
	float x = 0; // mouse position in window coordinates
	float y = 0;
	int32 buttons = 0;
	int32 modifiers = 0;
	int32 clicks = 1;
	float wheelX = 0;
	float wheelY = 0;  // positive scrolls down
	std::string bytes; // UTF-8 of a key
	int32 key = 0;	   // the key's own code
	DisplayRect frame; // the new frame of a moved or resized window
	int32 workspace = 0;
	bool active = false; // the workspace became active (else it was left)
};

// How a window is shown, in the display's own terms. The window kit derives them from a
// window's type, flags and workspaces (WindowTraits.h); the back ends read nothing else, and
// each says where its window system cannot do what a trait asks.
struct DisplayTraits
{
	bool titled = true;			// a title bar; else a thin border only
	bool closable = true;		// a titled window's close box
	bool zoomable = true;		// a titled window's zoom box
	bool resizable = true;		// the user may change its size
	bool dialog = false;		// a modal dialog of its application
	bool utility = false;		// a small tool window that floats over its application's
	bool avoidFocus = false;	// never takes the keyboard
	bool avoidFront = false;	// activating it does not bring it to the front
	bool inTaskBar = true;		// listed by the desktop's task bar
	bool allWorkspaces = false; // on every workspace, also those the window system adds
	uint32 workspaces = 1;		// bit n: shown on workspace n

	bool OnWorkspace(int32 workspace) const
	{
		return allWorkspaces || (workspaces & (1u << workspace)) != 0;
	}
	bool operator==(const DisplayTraits&) const = default;
};

// A panel of the host's desktop (a task bar, a dock): the part of the screen it keeps for
// itself, along one edge.
struct DisplayPanel
{
	enum Edge { kTop, kBottom, kLeft, kRight };

	Edge edge = kTop;
	DisplayRect frame;
	bool operator==(const DisplayPanel&) const = default;
};

struct DisplayWindowInfo
{
	int32 handle;
	std::string title;
	DisplayRect frame;
	bool shown;
	bool focused;
	uint32 workspaces;
	DisplayTraits traits;
	bigtime_t raised; // when it came to the front, on the clock every process shares
	bigtime_t focusedSince;
	// The size of the last picture the window drew, and when it came (same clock); 0 by 0
	// and 0 before the first.
	int32 drawnWidth;
	int32 drawnHeight;
	bigtime_t drawn;
};

class Display
{
public:
	using Sink = std::function<void(const DisplayEvent&)>;

	// The process's display, made on first use.
	static Display& Default();

	virtual ~Display();

	virtual const char* Name() const = 0;
	virtual DisplayRect ScreenFrame() = 0;
	// The part of the screen that panels and docks leave free.
	virtual DisplayRect WorkArea() { return ScreenFrame(); }
	// Whether the screen is a host desktop's, whose own panels stand where the Deskbar would.
	virtual bool OnHostDesktop() const { return false; }
	// The host desktop's panels, the top one first, then right, bottom and left.
	virtual std::vector<DisplayPanel> Panels() { return {}; }

	// The sink is called from the display's own thread (or the injecting one) and must not
	// block: it posts a message to the window.
	int32 AddWindow(const std::string& title, const DisplayRect& frame, const DisplayTraits& traits,
					Sink sink);
	void RemoveWindow(int32 handle);
	void SetShown(int32 handle, bool shown);
	void SetFrame(int32 handle, const DisplayRect& frame);
	void SetTitle(int32 handle, const std::string& title);
	void SetTraits(int32 handle, const DisplayTraits& traits);
	void Activate(int32 handle);
	// What the window shows where it was not drawn yet, as 0xAARRGGBB: where it grows, before
	// its picture of the new size comes.
	void SetBackground(int32 handle, uint32 color);
	// A window drew into its buffer; the display keeps a copy and shows the dirty part. An
	// empty dirty area tells only a new size: rows that came are copied, and it is shown again.
	void ContentChanged(int32 handle, const uint32* pixels, int32 width, int32 height,
						int32 bytesPerRow, const DisplayRect& dirty);

	// Where the window is now; false for no such window.
	bool Frame(int32 handle, DisplayRect& frame);
	// Front to back.
	std::vector<DisplayWindowInfo> Windows();
	bool Content(int32 handle, DisplayImage& image);
	// Topmost shown window of the current workspace under a screen point, or -1.
	int32 WindowAt(int32 x, int32 y);
	int32 FocusedWindow();

	int32 CurrentWorkspace();
	// Switches the workspace and tells the windows of the old and the new one; returns the
	// previous one.
	int32 SetCurrentWorkspace(int32 workspace);

	// The one road of input to a window: the back end's events and injected ones alike.
	void Deliver(int32 handle, const DisplayEvent& event);

	static constexpr uint32 kDesktopColor = 0xff336698;

protected:
	Display();

	// One of a window's traits (its place or its size) as the layer told it to the window
	// system, oldest first, starting with the last one the window system reported. The
	// window system answers every request in turn and late: an answer to one before the
	// newest is no news of its own.
	class Requests
	{
	public:
		using Value = std::pair<int32, int32>;

		void Reset(Value value) { fValues.assign(1, value); }
		void Told(Value value);
		// Whether the report is a late answer to an older request; else it becomes the
		// confirmed value.
		bool Stale(Value reported);

	private:
		std::deque<Value> fValues;
	};

	struct Window
	{
		std::string title;
		DisplayRect frame;
		DisplayTraits traits;
		Sink sink;
		bool shown = false;
		bigtime_t raised = 0;
		bigtime_t focusedSince = 0;
		int32 drawnWidth = 0;
		int32 drawnHeight = 0;
		bigtime_t drawn = 0;
		uint32 background = 0xffffffff;
		DisplayImage content;
		Requests places;
		Requests sizes;
	};

	// Back-end hooks, called with fLock held; the base keeps the bookkeeping.
	virtual void NativeAdd(int32 handle, const Window& window) {}
	virtual void NativeRemove(int32 handle) {}
	virtual void NativeShow(int32 handle, bool shown) {}
	virtual void NativeFrame(int32 handle, const DisplayRect& frame) {}
	virtual void NativeTitle(int32 handle, const std::string& title) {}
	virtual void NativeRaise(int32 handle) {}
	virtual void NativeActivate(int32 handle) {}
	// The traits changed after the window was added.
	virtual void NativeTraits(int32 handle, const DisplayTraits& traits) {}
	virtual void NativeContent(int32 handle) {}
	virtual void NativeBackground(int32 handle, uint32 color) {}
	// Whether this back end decides focus itself (a window system) or leaves it to the base.
	virtual bool NativeFocus() const { return false; }

	// For back ends: the window system moved, resized or focused a window. A frame that
	// answers a request older than the newest is passed over.
	void WindowSystemFrame(int32 handle, const DisplayRect& reported);
	void WindowSystemFocus(int32 handle, bool focused);

	bool Visible(const Window& window) const;
	void _VisibilityChanged(int32 handle, const Window& window);
	void _Raise(int32 handle);
	void _Focus(int32 handle);
	void _FocusFront();
	void _DeliverLocked(int32 handle, const DisplayEvent& event);

	std::recursive_mutex fLock;
	std::map<int32, Window> fWindows;
	std::vector<int32> fStack; // back to front
	int32 fNextHandle = 1;
	int32 fFocused = -1;
	int32 fWorkspace = 0;
};

// The back ends; null when the window system cannot be reached.
Display* CreateHeadlessDisplay();
Display* CreateSdlDisplay();

// Copies a window's content onto a screen image at its frame.
void ComposeInto(DisplayImage& image, const DisplayRect& screen, const DisplayRect& frame,
				 const DisplayImage& content);

// Parses "WIDTHxHEIGHT"; false when malformed.
bool ParseScreenSize(const char* text, int32& width, int32& height);

} // namespace BPrivate

#endif // _BE_DISPLAY_H
