// BDeskbar answers from the layer's Deskbar settings; without them, from the host desktop's
// panels or the layer's default place (DeskbarSettings.h).
#include <Deskbar.h>

#include "interface/DeskbarSettings.h"
#include "interface/Display.h"

namespace BPrivate {

namespace {

BRect
RectOf(const DisplayRect& rect)
{
	return BRect(rect.left, rect.top, rect.right, rect.bottom);
}

// A panel's edge names no corner, so the left and right edges map to the top corner of their side.
deskbar_location
LocationOf(DisplayPanel::Edge edge)
{
	switch (edge) {
	case DisplayPanel::kTop:
		return B_DESKBAR_TOP;
	case DisplayPanel::kBottom:
		return B_DESKBAR_BOTTOM;
	case DisplayPanel::kLeft:
		return B_DESKBAR_LEFT_TOP;
	case DisplayPanel::kRight:
	default:
		return B_DESKBAR_RIGHT_TOP;
	}
}

} // namespace

DeskbarPlace
CurrentDeskbarPlace()
{
	// The file is read again at each call, so two getters called in a row can disagree if it
	// changes in between.
	DeskbarSettings settings = ReadDeskbarSettings();
	Display& display = Display::Default();
	DeskbarPlace place;
	place.expanded = settings.expanded;
	// A settings file wins even on the host desktop. Away from that desktop this branch runs
	// without a file too, and settings.location then keeps its default.
	if (settings.present || !display.OnHostDesktop()) {
		place.location = settings.location;
		place.frame = settings.hasFrame
						  ? settings.frame
						  : DefaultDeskbarFrame(settings.location, RectOf(display.WorkArea()));
		return place;
	}
	std::vector<DisplayPanel> panels = display.Panels();
	// With several panels the first one alone decides.
	if (!panels.empty()) {
		place.location = LocationOf(panels[0].edge);
		place.frame = RectOf(panels[0].frame);
		return place;
	}
	DisplayRect area = display.WorkArea();
	place.location = B_DESKBAR_RIGHT_TOP;
	// No panel exists, so the frame shrinks to the work area's top right corner: right 1919 and
	// top 0 give (1919, 0, 1919, 0). The cleared panel flag tells this place from a real one.
	place.frame = BRect(area.right, area.top, area.right, area.top);
	place.panel = false;
	return place;
}

} // namespace BPrivate

BDeskbar::BDeskbar() {}

BDeskbar::~BDeskbar() {}

BRect
BDeskbar::Frame() const
{
	return BPrivate::CurrentDeskbarPlace().frame;
}

deskbar_location
BDeskbar::Location(bool* isExpanded) const
{
	BPrivate::DeskbarPlace place = BPrivate::CurrentDeskbarPlace();
	if (isExpanded != NULL)
		*isExpanded = place.expanded;
	return place.location;
}

bool
BDeskbar::IsExpanded() const
{
	return BPrivate::CurrentDeskbarPlace().expanded;
}
