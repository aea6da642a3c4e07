// A modal window with a message, an icon and up to three buttons.
#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

#include <memory>

class BBitmap;
class BButton;
class BInvoker;

enum alert_type { B_EMPTY_ALERT = 0, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };

enum button_spacing { B_EVEN_SPACING = 0, B_OFFSET_SPACING };

enum button_width { B_WIDTH_AS_USUAL = 0, B_WIDTH_FIXED, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

namespace BPrivate {
struct AlertWait;
}

class BAlert : public BWindow
{
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = NULL,
		   const char* button2 = NULL, button_width width = B_WIDTH_AS_USUAL,
		   alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0, const char* button1,
		   const char* button2, button_width width, button_spacing spacing,
		   alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// A key-down whose byte is `key` clicks the button.
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	// Shows the alert and waits for a button; returns its index (-1 when the alert went
	// away otherwise). The alert deletes itself.
	int32 Go();
	// Shows the alert and returns at once; the invoker (which the alert takes) is invoked
	// with "which" when a button is pressed.
	status_t Go(BInvoker* invoker);

	BButton* ButtonAt(int32 index) const;
	virtual void MessageReceived(BMessage* message);

	// The top-left corner of an alert of this size: centred, a quarter down the screen.
	static BPoint AlertPosition(float width, float height);

private:
	friend class BAlertShortcutFilter;

	void _Init(const char* text, const char* button0, const char* button1, const char* button2,
			   button_width width, button_spacing spacing, alert_type type);
	void _Pressed(int32 index);

	BButton* fButtons[3];
	int32 fButtonCount;
	char fShortcuts[3];
	BInvoker* fInvoker;
	std::shared_ptr<BPrivate::AlertWait> fWait;
};

#endif // _ALERT_H
