// The display traits that the platform's window types, flags and workspaces give: the one
// translation that both display back ends rely on.
#include <gtest/gtest.h>

#include <Window.h>

#include <ostream>
#include <string>

#include "interface/WindowTraits.h"

using BPrivate::DisplayTraits;
using BPrivate::WindowTraits;

namespace BPrivate {

// A failing case names the traits it got.
void
PrintTo(const DisplayTraits& traits, std::ostream* out)
{
	*out << (traits.titled ? "titled" : "border only") << (traits.closable ? "" : " no-close")
		 << (traits.zoomable ? "" : " no-zoom") << (traits.resizable ? " resizable" : " fixed")
		 << (traits.dialog ? " dialog" : "") << (traits.utility ? " utility" : "")
		 << (traits.avoidFocus ? " avoid-focus" : "") << (traits.avoidFront ? " avoid-front" : "")
		 << (traits.inTaskBar ? "" : " no-task-bar")
		 << (traits.allWorkspaces ? " all-workspaces" : "") << " workspaces 0x" << std::hex
		 << traits.workspaces;
}

} // namespace BPrivate

namespace {

// The traits of a titled, resizable window on workspace 0, changed by `change`.
template <typename Change>
DisplayTraits
Plain(Change change)
{
	// The defaults of DisplayTraits are what these tests expect of a flagless titled window whose
	// workspace mask is 1, so a row names only the traits that differ. A changed default shifts
	// the expected value of each row built here or with DisplayTraits().
	DisplayTraits traits;
	change(traits);
	return traits;
}

// Each row gives one combination of arguments and the complete traits expected, so a flag that
// disturbs an unrelated trait also fails. Resizing has a single trait for two directions:
// B_NOT_H_RESIZABLE alone leaves the window resizable, while both direction flags together give
// the same result as B_NOT_RESIZABLE.
TEST(WindowTraitsTest, TypesAndFlagsGiveTheirTraits)
{
	struct Case
	{
		const char* name;
		window_type type;
		uint32 flags;
		// A bit mask in which bit n stands for workspace n: 1 is workspace 0, and 0xa (binary
		// 1010) is workspaces 1 and 3.
		uint32 workspaces;
		bool backgroundApp;
		DisplayTraits traits;
	} cases[] = {
		{"titled", B_TITLED_WINDOW, 0, 1, false, DisplayTraits()},
		{"document", B_DOCUMENT_WINDOW, 0, 1, false, DisplayTraits()},
		{"untyped", B_UNTYPED_WINDOW, 0, 1, false, DisplayTraits()},
		{"bordered", B_BORDERED_WINDOW, 0, 1, false, Plain([](auto& t) { t.titled = false; })},
		{"modal", B_MODAL_WINDOW, 0, 1, false, Plain([](auto& t) { t.dialog = true; })},
		{"floating", B_FLOATING_WINDOW, 0, 1, false, Plain([](auto& t) { t.utility = true; })},
		{"not resizable", B_TITLED_WINDOW, B_NOT_RESIZABLE, 1, false,
		 Plain([](auto& t) { t.resizable = false; })},
		{"neither way resizable", B_TITLED_WINDOW, B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE, 1, false,
		 Plain([](auto& t) { t.resizable = false; })},
		{"resizable one way", B_TITLED_WINDOW, B_NOT_H_RESIZABLE, 1, false, DisplayTraits()},
		{"avoids focus", B_TITLED_WINDOW, B_AVOID_FOCUS, 1, false,
		 Plain([](auto& t) { t.avoidFocus = true; })},
		{"avoids front", B_TITLED_WINDOW, B_AVOID_FRONT, 1, false,
		 Plain([](auto& t) { t.avoidFront = true; })},
		{"background application", B_TITLED_WINDOW, 0, 1, true,
		 Plain([](auto& t) { t.inTaskBar = false; })},
		{"workspaces 1 and 3", B_TITLED_WINDOW, 0, 0xa, false,
		 Plain([](auto& t) { t.workspaces = 0xa; })},
		{"all workspaces", B_TITLED_WINDOW, 0, B_ALL_WORKSPACES, false, Plain([](auto& t) {
			 // Both fields change: the flag says that the window is everywhere, and the mask still
			 // holds the value that was passed in.
			 t.allWorkspaces = true;
			 t.workspaces = B_ALL_WORKSPACES;
		 })},
		{"not closable", B_TITLED_WINDOW, B_NOT_CLOSABLE, 1, false,
		 Plain([](auto& t) { t.closable = false; })},
		{"not zoomable", B_TITLED_WINDOW, B_NOT_ZOOMABLE, 1, false,
		 Plain([](auto& t) { t.zoomable = false; })},
		// Flags that the display has no trait for change nothing.
		{"not minimizable or movable", B_TITLED_WINDOW,
		 B_NOT_MINIMIZABLE | B_NOT_MOVABLE | B_ASYNCHRONOUS_CONTROLS, 1, false, DisplayTraits()},
		// An alert: a modal window that cannot be resized.
		{"alert", B_MODAL_WINDOW, B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE, 1, false,
		 Plain([](auto& t) {
			 // Only this trait comes from the window type; the three below come from one flag
			 // each.
			 t.dialog = true;
			 t.resizable = false;
			 t.closable = false;
			 t.zoomable = false;
		 })},
		// The notification window of a background application, placed on all workspaces.
		{"notification", B_BORDERED_WINDOW, B_AVOID_FRONT | B_AVOID_FOCUS, B_ALL_WORKSPACES, true,
		 Plain([](auto& t) {
			 // Four inputs meet here: the type removes the title, the two flags set the avoid
			 // traits, the background application leaves the task bar, and the mask sets the last
			 // two fields.
			 t.titled = false;
			 t.avoidFocus = true;
			 t.avoidFront = true;
			 t.inTaskBar = false;
			 t.allWorkspaces = true;
			 t.workspaces = B_ALL_WORKSPACES;
		 })},
	};
	for (const Case& c : cases) {
		// Names the row in a failure message. The check below is not fatal, so the remaining rows
		// still run.
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.traits, WindowTraits(c.type, c.flags, c.workspaces, c.backgroundApp));
	}
}

TEST(WindowTraitsTest, AWindowIsOnItsWorkspacesOrOnAll)
{
	// 0x5 is binary 101, so this window is on workspaces 0 and 2 only.
	DisplayTraits some = WindowTraits(B_TITLED_WINDOW, 0, 0x5, false);
	DisplayTraits all = WindowTraits(B_TITLED_WINDOW, 0, B_ALL_WORKSPACES, false);
	// Workspace 1 lies between the two set bits, and 31 is the top bit of a 32-bit mask, so both
	// ends of the range are tried.
	for (int32 workspace : {0, 1, 2, 31}) {
		SCOPED_TRACE(workspace);
		EXPECT_EQ(workspace == 0 || workspace == 2, some.OnWorkspace(workspace));
		EXPECT_TRUE(all.OnWorkspace(workspace));
	}
}

} // namespace
