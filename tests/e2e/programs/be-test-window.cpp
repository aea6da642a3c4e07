// A small application for the end-to-end tests of be-inspect: one window with a label, a
// button and a view that reports its input on standard output and resizes the window on
// keys; with --alert it also shows an alert from the application's thread, whose Escape
// shortcut is its first button; with --notice also a borderless window on all workspaces
// that never takes the focus.
#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <Message.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>

namespace {

// One step of a walk of the window's height, one message each.
const uint32 kStep = 'step';
const int32 kSteps = 30;
const float kStepSize = 10;

// Reports what reaches it, one line each, for the tests to wait for.
class ReportView : public BView
{
public:
	ReportView(BRect frame) : BView(frame, "report", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(40, 120, 200);
	}

	void AttachedToWindow() override { MakeFocus(true); }

	void Draw(BRect) override
	{
		SetHighColor(250, 200, 20);
		FillRect(BRect(10, 10, 49, 29));
		SetHighColor(0, 0, 0);
		StrokeRect(BRect(60, 10, 99, 29));
	}

	void MouseDown(BPoint where) override
	{
		printf("down %g %g\n", where.x, where.y);
		fflush(stdout);
	}

	void MouseUp(BPoint where) override
	{
		printf("up %g %g\n", where.x, where.y);
		fflush(stdout);
	}

	// "g" grows the window and holds its drawing back until "d"; "s" walks its height to
	// the other end of 200..500 step by step, as a window that grows with what it shows.
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (bytes[0] == 'g') {
			Window()->DisableUpdates();
			Window()->ResizeBy(60, 40);
		} else if (bytes[0] == 'd')
			Window()->EnableUpdates();
		else if (bytes[0] == 's') {
			BMessage step(kStep);
			step.AddInt32("left", kSteps);
			step.AddFloat("by", Window()->Bounds().Height() >= 499 ? -kStepSize : kStepSize);
			Window()->PostMessage(&step);
		}
		BMessage* message = Window()->CurrentMessage();
		printf("key %d modifiers %d\n", int(uint8(bytes[0])),
			   int(message != NULL ? message->GetInt32("modifiers", 0) : 0));
		fflush(stdout);
	}
};

class TestWindow : public BWindow
{
public:
	TestWindow() : BWindow(BRect(100, 80, 399, 279), "Inspect me", B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
		BView* background = new BView(Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(background);
		background->AddChild(new BStringView(BRect(10, 10, 189, 29), "label", "Hello there"));
		background->AddChild(
			new BButton(BRect(200, 160, 289, 189), "ok", "OK", new BMessage('okay')));
		background->AddChild(new ReportView(BRect(10, 40, 189, 149)));
	}

	// With the window system's focus the keys come here; tests wait for this line.
	void WindowActivated(bool active) override
	{
		if (active) {
			printf("activated\n");
			fflush(stdout);
		}
		BWindow::WindowActivated(active);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'okay') {
			printf("button\n");
			fflush(stdout);
			return;
		}
		if (message->what == kStep) {
			// The window system's answers to the earlier steps come between the steps.
			ResizeBy(0, message->GetFloat("by", 0));
			int32 left = message->GetInt32("left", 0) - 1;
			if (left > 0) {
				message->ReplaceInt32("left", left);
				PostMessage(message);
			}
			return;
		}
		BWindow::MessageReceived(message);
	}
};

class TestApp : public BApplication
{
public:
	TestApp(bool alert, bool notice)
		: BApplication("application/x-vnd.be-test-window"), fAlert(alert), fNotice(notice)
	{
	}

	void ReadyToRun() override
	{
		(new TestWindow)->Show();
		if (fNotice) {
			// Made like a notification: placed on all workspaces after it was made.
			BWindow* notice = new BWindow(BRect(500, 100, 699, 159), "Notice", B_BORDERED_WINDOW,
										  B_AVOID_FRONT | B_AVOID_FOCUS);
			BView* view = new BView(notice->Bounds(), "notice", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
			view->SetViewColor(255, 255, 200);
			notice->AddChild(view);
			notice->SetWorkspaces(B_ALL_WORKSPACES);
			notice->Show();
		}
		printf("ready\n");
		fflush(stdout);
		if (!fAlert)
			return;
		BAlert* alert = new BAlert("Question", "Do you want to leave the test?", "Stay", "Leave",
								   NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->SetShortcut(0, B_ESCAPE);
		int32 which = alert->Go();
		printf("alert %d\n", int(which));
		fflush(stdout);
		PostMessage(B_QUIT_REQUESTED);
	}

private:
	bool fAlert;
	bool fNotice;
};

} // namespace

int
main(int argc, char** argv)
{
	bool alert = false, notice = false;
	for (int i = 1; i < argc; i++) {
		alert |= strcmp(argv[i], "--alert") == 0;
		notice |= strcmp(argv[i], "--notice") == 0;
	}
	TestApp app(alert, notice);
	app.Run();
	return 0;
}
