// BTextView's lines and selection, BTextControl's messages as a user types, and the
// window's shortcuts (Command and Control) with the clipboard commands they send.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Application.h>
#include <Clipboard.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <Window.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WindowSupport.h"

using BPrivate::Display;
using BPrivate::DisplayEvent;

namespace {

// Checks BTextView's line breaking and selection directly, and typing, shortcuts and clipboard
// commands through shown windows. A window test builds a RecordingWindow, shows it, sends events
// with Deliver(), and then looks at the recorded messages, the field's text or the clipboard.
// Deliver() returns once the window's queue is empty, so checks must come after it. The window
// runs in its own thread, hence the window lock around reads of a control and a separate mutex
// around the recorded messages. The application environment registered here is set up by gtest
// before the first test.
testing::Environment* const sApp = testing::AddGlobalTestEnvironment(
	new test::AppEnvironment("application/x-vnd.be-textview-test"));

// Collects the lines as laid out, not as typed. The tests expect a wrapped line to keep its
// trailing space and the newline to be left out.
std::vector<std::string>
Lines(const BTextView& view)
{
	std::vector<std::string> lines;
	for (int32 i = 0; i < view.CountLines(); i++)
		lines.push_back(view.LineText(i).String());
	return lines;
}

// Keeps what its window is sent, by code.
class RecordingWindow : public BWindow
{
public:
	RecordingWindow(const char* title) : BWindow(BRect(50, 50, 349, 149), title, B_TITLED_WINDOW, 0)
	{
	}
	// Runs in the window's thread. The message is copied because the looper deletes the original
	// after dispatch, and it is not passed on to BWindow, so what arrives here ends here.
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
	}
	// Returns copies, so the caller can examine them after the lock is released while the window
	// records more. Nothing is ever cleared: counts run from the window's creation.
	std::vector<BMessage> Messages(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> found;
		for (const BMessage& message : fMessages) {
			if (message.what == what)
				found.push_back(message);
		}
		return found;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

// Sets the modifiers without altering the bytes, so the caller must supply the pair a keyboard
// would send. With Control a letter becomes its control byte: A is \x01, F is \x06 and X, the 24th
// letter, is \x18.
DisplayEvent
KeyWith(const char* bytes, int32 modifiers)
{
	DisplayEvent event = test::Key(bytes);
	event.modifiers = modifiers;
	return event;
}

// Delivers the events and waits until the window has handled them.
void
Deliver(BWindow* window, const char* title, const std::vector<DisplayEvent>& events)
{
	// The window is looked up by title, so the title must be the one it was created with, and the
	// window must already be shown.
	int32 handle = test::HandleOf(title);
	for (const DisplayEvent& event : events)
		Display::Default().Deliver(handle, event);
	// The window's thread holds its lock while dispatching, so taking the lock waits for a handler
	// in progress before the queue is examined. A failed ASSERT leaves only this helper; the
	// calling test goes on.
	ASSERT_TRUE(test::WaitFor([&] {
		window->Lock();
		bool idle = !window->IsMessageWaiting();
		window->Unlock();
		return idle;
	}));
}

std::string
ClipboardText()
{
	std::string text;
	be_clipboard->Lock();
	const void* data;
	ssize_t size;
	if (be_clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
		text.assign((const char*)data, size);
	be_clipboard->Unlock();
	return text;
}

} // namespace

TEST(TextView, WrapsAtSpacesLineEndsAndInsideLongWords)
{
	// The line width is measured, not fixed, so "alpha beta" just fits whatever the font's
	// metrics; the extra 1 absorbs rounding.
	float width = be_plain_font->StringWidth("alpha beta");
	BTextView view(BRect(0, 0, 199, 99), "text", BRect(0, 0, width + 1, 99));
	view.SetText("alpha beta gamma\nsecond\n\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
	std::vector<std::string> lines = Lines(view);
	// Four lines come before the x's, which need at least two more. The ASSERT also protects the
	// indexing below.
	ASSERT_GE(lines.size(), 6u);
	EXPECT_EQ(lines[0], "alpha beta ");
	EXPECT_EQ(lines[1], "gamma");
	EXPECT_EQ(lines[2], "second");
	EXPECT_EQ(lines[3], "");
	// A word wider than the line is cut where the width ends, and nothing is lost.
	std::string joined;
	for (size_t i = 4; i < lines.size(); i++) {
		EXPECT_LE(be_plain_font->StringWidth(lines[i].c_str()), width + 1);
		joined += lines[i];
	}
	EXPECT_EQ(joined, std::string(30, 'x'));

	// Without wrapping only newlines end a line, and the long word stays whole although it is
	// wider than the text rectangle.
	view.SetWordWrap(false);
	EXPECT_EQ(Lines(view),
			  (std::vector<std::string>{"alpha beta gamma", "second", "", std::string(30, 'x')}));
}

TEST(TextView, SelectionKeepsToCharacters)
{
	BTextView view(BRect(0, 0, 199, 99), "text", BRect(0, 0, 199, 99));
	view.SetText("grüße");
	int32 start, finish;
	// "ü" is bytes 2 and 3: a selection never splits it.
	view.Select(3, 3);
	view.GetSelection(&start, &finish);
	// A caret inside the character moves back to its first byte.
	EXPECT_EQ(start, 2);
	EXPECT_EQ(finish, 2);
	view.Select(1, 3);
	view.GetSelection(&start, &finish);
	EXPECT_EQ(start, 1);
	// For a range the end moves forward instead, from 3 to 4, so the character is selected whole.
	EXPECT_EQ(finish, 4);
	view.Select(4, 2);
	view.GetSelection(&start, &finish);
	// Ends given in reverse order select nothing; they are not swapped.
	EXPECT_EQ(start, finish);
	view.SelectAll();
	view.GetSelection(&start, &finish);
	// Offsets and TextLength() both count bytes, so the two-byte letters count double.
	EXPECT_EQ(finish - start, view.TextLength());
}

TEST(TextControl, TypingModifiesAndReturnInvokes)
{
	RecordingWindow* window = new RecordingWindow("typing");
	BTextControl* control =
		new BTextControl(BRect(10, 10, 289, 30), "find", "Find:", "", new BMessage('invk'));
	control->SetModificationMessage(new BMessage('modf'));
	window->AddChild(control);
	// Key events go to the focus view, so the field needs the focus before keys are delivered.
	control->MakeFocus(true);
	window->Show();

	Deliver(window, "typing",
			{test::Key("G"), test::Key("r"), test::Key("ü"), test::Key("x"), test::Key("\x08"),
			 test::Key("\n")});
	window->Lock();
	EXPECT_STREQ(control->Text(), "Grü");
	window->Unlock();
	// Four letters and the backspace each change the text, which makes five; Return changes
	// nothing and sends the invocation instead.
	EXPECT_EQ(window->Messages('modf').size(), 5u);
	ASSERT_EQ(window->Messages('invk').size(), 1u);
	void* source = NULL;
	window->Messages('invk')[0].FindPointer("source", &source);
	// The control adds itself to the message as "source", so a receiver can tell which control
	// sent it.
	EXPECT_EQ(source, control);

	// Command+A and Command+C copy the field's text.
	Deliver(window, "typing", {KeyWith("a", B_COMMAND_KEY), KeyWith("c", B_COMMAND_KEY)});
	EXPECT_EQ(ClipboardText(), "Grü");
	// Control+X, as a Linux user types it, cuts it.
	Deliver(window, "typing", {KeyWith("\x01", B_CONTROL_KEY), KeyWith("\x18", B_CONTROL_KEY)});
	window->Lock();
	EXPECT_STREQ(control->Text(), "");
	window->Unlock();
	EXPECT_EQ(ClipboardText(), "Grü");
	// Command+V pastes it back.
	Deliver(window, "typing", {KeyWith("v", B_COMMAND_KEY)});
	window->Lock();
	EXPECT_STREQ(control->Text(), "Grü");
	window->Unlock();

	window->Lock();
	// Quit() must be called with the window locked. It also destroys the window, so there is no
	// Unlock() after it and the pointer is dead.
	window->Quit();
}

TEST(WindowShortcuts, CommandAndControlSendTheMessage)
{
	RecordingWindow* window = new RecordingWindow("shortcuts");
	// AddShortcut() implies the Command key, so 0 means Command alone. The window takes over the
	// message.
	window->AddShortcut('f', 0, new BMessage('find'));
	window->AddShortcut('g', 0, new BMessage('next'));
	window->AddShortcut('G', B_SHIFT_KEY, new BMessage('prev'));
	// The letter's case does not matter, but the modifiers must match: 'F' finds the entry for
	// 'f', and adding Shift does not.
	EXPECT_TRUE(window->HasShortcut('F', 0));
	EXPECT_FALSE(window->HasShortcut('f', B_SHIFT_KEY));
	window->Show();

	Deliver(window, "shortcuts",
			{KeyWith("f", B_COMMAND_KEY), KeyWith("\x06", B_CONTROL_KEY), test::Key("f"),
			 KeyWith("g", B_COMMAND_KEY), KeyWith("G", B_COMMAND_KEY | B_SHIFT_KEY),
			 KeyWith("\x07", B_CONTROL_KEY | B_SHIFT_KEY)});
	// Command+F and Control+F both send it; the unmodified f does not.
	EXPECT_EQ(window->Messages('find').size(), 2u);
	EXPECT_EQ(window->Messages('next').size(), 1u);
	// Shift separates this from 'next', also in the Control form, where the byte \x07 is the same
	// with or without Shift.
	EXPECT_EQ(window->Messages('prev').size(), 2u);
	// A plain key stays a key.
	EXPECT_EQ(window->Messages(B_KEY_DOWN).size(), 1u);

	// Without a focus view the clipboard's commands go to the window.
	window->RemoveShortcut('f', 0);
	EXPECT_FALSE(window->HasShortcut('f', 0));
	Deliver(window, "shortcuts", {KeyWith("c", B_COMMAND_KEY), KeyWith("f", B_COMMAND_KEY)});
	EXPECT_EQ(window->Messages(B_COPY).size(), 1u);
	// Still the two from before: after the removal Command+F sends nothing more.
	EXPECT_EQ(window->Messages('find').size(), 2u);

	window->Lock();
	window->Quit();
}
