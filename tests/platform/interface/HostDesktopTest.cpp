// The host desktop's panels and work area, from the struts of its docks and the work area
// its window manager announces.
#include <gtest/gtest.h>

#include <ostream>

#include "interface/HostDesktop.h"

namespace BPrivate {

void
PrintTo(const DisplayPanel& panel, std::ostream* out)
{
	const char* edges[] = {"top", "bottom", "left", "right"};
	*out << edges[panel.edge] << " " << panel.frame.left << "," << panel.frame.top << ","
		 << panel.frame.right << "," << panel.frame.bottom;
}

void
PrintTo(const DisplayRect& rect, std::ostream* out)
{
	*out << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
}

} // namespace BPrivate

namespace {

using BPrivate::DisplayPanel;
using BPrivate::DisplayRect;
using BPrivate::Strut;

const DisplayRect kScreen{0, 0, 1279, 799};

Strut
TopStrut(int32 height, int32 startX = 0, int32 endX = 0)
{
	Strut strut;
	strut.top = height;
	strut.topStartX = startX;
	strut.topEndX = endX;
	return strut;
}

TEST(HostDesktopTest, PanelsAndWorkAreaFollowTheStrutsAndTheAnnouncedArea)
{
	Strut left;
	left.left = 64;
	left.leftStartY = 30;
	left.leftEndY = 799;
	Strut bottom;
	bottom.bottom = 40;
	DisplayRect announced{100, 20, 1279, 769};
	struct Case
	{
		const char* name;
		std::vector<Strut> struts;
		const DisplayRect* announced;
		std::vector<DisplayPanel> panels;
		DisplayRect workArea;
	} cases[] = {
		{"nothing", {}, NULL, {}, kScreen},
		{"a top panel",
		 {TopStrut(30, 0, 1279)},
		 NULL,
		 {{DisplayPanel::kTop, {0, 0, 1279, 29}}},
		 {0, 30, 1279, 799}},
		{"a strut without its span: the whole edge",
		 {TopStrut(30)},
		 NULL,
		 {{DisplayPanel::kTop, {0, 0, 1279, 29}}},
		 {0, 30, 1279, 799}},
		{"a dock along a part of the top",
		 {TopStrut(24, 400, 879)},
		 NULL,
		 {{DisplayPanel::kTop, {400, 0, 879, 23}}},
		 {0, 24, 1279, 799}},
		// Ordered top, right, bottom, left, whatever order the windows came in.
		{"a bottom bar, a left dock and a top panel",
		 {bottom, left, TopStrut(30, 0, 1279)},
		 NULL,
		 {{DisplayPanel::kTop, {0, 0, 1279, 29}},
		  {DisplayPanel::kBottom, {0, 760, 1279, 799}},
		  {DisplayPanel::kLeft, {0, 30, 63, 799}}},
		 {64, 30, 1279, 759}},
		// With struts the announced work area is the work area, and the struts the panels.
		{"struts and an announced area",
		 {TopStrut(30, 0, 1279)},
		 &announced,
		 {{DisplayPanel::kTop, {0, 0, 1279, 29}}},
		 announced},
		// Without, what the announced area leaves at the edges are the panels.
		{"an announced area alone",
		 {},
		 &announced,
		 {{DisplayPanel::kTop, {0, 0, 1279, 19}},
		  {DisplayPanel::kBottom, {0, 770, 1279, 799}},
		  {DisplayPanel::kLeft, {0, 20, 99, 769}}},
		 announced},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BPrivate::HostDesktop desktop = BPrivate::DesktopFrom(kScreen, c.announced, c.struts);
		EXPECT_EQ(desktop.panels, c.panels);
		EXPECT_EQ(desktop.workArea, c.workArea);
	}
}

} // namespace
