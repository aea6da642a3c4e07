// What the tests of windows share: the application they need, the display's view of the
// windows by title, and the input events a user makes.
#ifndef TEST_WINDOW_SUPPORT_H
#define TEST_WINDOW_SUPPORT_H

#include <gtest/gtest.h>

#include <Application.h>

#include "interface/Display.h"

namespace test {

// The display's handle of the window with the title; -1 when it has none.
inline int32
HandleOf(const char* title)
{
	for (const auto& info : BPrivate::Display::Default().Windows()) {
		if (info.title == title)
			return info.handle;
	}
	return -1;
}

// Whether the display shows the window with the title.
inline bool
DisplayShows(const char* title)
{
	for (const auto& info : BPrivate::Display::Default().Windows()) {
		if (info.title == title)
			return info.shown;
	}
	return false;
}

// A mouse event in window coordinates, the button held but on its release.
inline BPrivate::DisplayEvent
Mouse(BPrivate::DisplayEvent::Kind kind, float x, float y)
{
	BPrivate::DisplayEvent event;
	event.kind = kind;
	event.x = x;
	event.y = y;
	event.buttons = kind == BPrivate::DisplayEvent::kMouseUp ? 0 : 1;
	return event;
}

// A key pressed, as its UTF-8 bytes.
inline BPrivate::DisplayEvent
Key(const char* bytes)
{
	BPrivate::DisplayEvent event;
	event.kind = BPrivate::DisplayEvent::kKeyDown;
	event.bytes = bytes;
	return event;
}

// The application of a test binary, for all its tests:
// testing::AddGlobalTestEnvironment(new test::AppEnvironment(signature)).
class AppEnvironment : public testing::Environment
{
public:
	explicit AppEnvironment(const char* signature) : fSignature(signature) {}
	void SetUp() override { fApp = new BApplication(fSignature); }
	void TearDown() override { delete fApp; }

private:
	const char* fSignature;
	BApplication* fApp = NULL;
};

} // namespace test

#endif // TEST_WINDOW_SUPPORT_H
