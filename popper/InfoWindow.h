// The popper's one window: turns the IM server's events into entries stacked by the Deskbar,
// removes each when asked, and lays itself out again after every change. It never grows past
// the screen: entries that do not fit wait, in order, until room frees; the changes of a
// burst are laid out and drawn once.
#ifndef INFO_WINDOW_H
#define INFO_WINDOW_H

#include <Deskbar.h>
#include <Entry.h>
#include <String.h>
#include <Window.h>

#include <deque>
#include <vector>

#include "InfoView.h"

class BorderView;
namespace IM {
class Manager;
}

inline constexpr const char* kFlarecastSignature = "application/x-vnd.quendra.IM_Flarecast";
inline constexpr const char* kFlarecastClientName = "Flarecast";
// How long an entry is shown when no "timeout" is stored, and the range a stored one keeps to.
inline constexpr int32 kDefaultTimeout = 5;
inline constexpr int32 kMinTimeout = 1;
inline constexpr int32 kMaxTimeout = 3600;

class InfoWindow : public BWindow
{
public:
	InfoWindow();
	virtual ~InfoWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void WorkspaceActivated(int32 workspace, bool active);

	// Shows the waiting entries that fit, stacks the entries in the frame, sizes the window
	// around them, and places it by the Deskbar; hides it when no entry is left.
	void ResizeAll();
	// Moves the window, width by height, to its place by the Deskbar as the layout pass read
	// it, and shows it when it has entries.
	void PopupAnimation(float width, float height);

private:
	void _LoadStartUpSettings();
	void _ReloadSettings();
	// "paused" and "timeout", read alike at start and at every re-read; none is stored.
	void _ReadOwnSettings(const BMessage& settings);
	void _OpenLog(const entry_ref& contact);
	void _Notify(BMessage* event);
	void _Remove(BMessage* request);
	// One layout pass for all the changes until the window's queue reaches it.
	void _LayoutLater();
	void _ReadDeskbar();
	// The greatest height the window can have by the Deskbar and stay on the screen.
	float _Room() const;
	void _ShowWaiting();
	// A notification that waits for room: its kind, text and contact as they came, and its
	// entry once it was made to see whether it fits (the text then goes).
	struct Waiting
	{
		InfoView::info_type kind;
		BString text;
		entry_ref contact;
		InfoView* entry;
	};
	// The waiting notification's entry, made the first time it is asked for.
	static InfoView* _EntryOf(Waiting& waiting);
	// One line on standard error for the entries dropped since the last.
	void _ReportDropped();

	IM::Manager* fManager;
	std::vector<InfoView*> fInfoViews;
	// Not shown yet, oldest first; their entries are owned until shown. Most of a burst
	// only waits, or is dropped: an entry is made only for what may be shown next.
	std::deque<Waiting> fWaiting;
	// Dropped from the waiting line since it was last empty.
	int64 fDropped;
	bool fLayoutPending;
	BRect fDeskbarFrame;
	deskbar_location fDeskbarLocation;
	BorderView* fBorder;
	BString fStatusText;
	BString fMessageText;
	// While paused only error reports are shown; the rest wait.
	bool fPaused;
	bigtime_t fLifetime;
	// The bad timeout last said on standard error, so it is said once.
	BString fBadTimeout;
};

#endif // INFO_WINDOW_H
