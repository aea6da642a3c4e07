// The popper's one window: turns the IM server's events into entries stacked by the Deskbar,
// removes each when asked, and lays itself out again after every change.
#ifndef INFO_WINDOW_H
#define INFO_WINDOW_H

#include <String.h>
#include <Window.h>

#include <vector>

class BorderView;
class InfoView;
namespace IM {
class Manager;
}

inline constexpr const char* kFlarecastSignature = "application/x-vnd.quendra.IM_Flarecast";
inline constexpr const char* kFlarecastClientName = "Flarecast";

class InfoWindow : public BWindow
{
public:
	InfoWindow();
	virtual ~InfoWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void WorkspaceActivated(int32 workspace, bool active);

	// Stacks the entries in the frame, sizes the window around them, and places it by the
	// Deskbar; hides it when no entry is left.
	void ResizeAll();
	// Moves the window, width by height, to its place by the Deskbar and shows it when it
	// has entries.
	void PopupAnimation(float width, float height);

private:
	void _LoadStartUpSettings();
	void _ReloadSettings();
	void _Notify(BMessage* event);
	void _Remove(BMessage* request);

	IM::Manager* fManager;
	std::vector<InfoView*> fInfoViews;
	BorderView* fBorder;
	BString fStatusText;
	BString fMessageText;
};

#endif // INFO_WINDOW_H
