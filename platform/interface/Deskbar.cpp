// BDeskbar answers from the layer's Deskbar settings; the default place follows the part of
// the screen that the desktop leaves free.
#include <Deskbar.h>

#include "interface/DeskbarSettings.h"
#include "interface/Display.h"

BDeskbar::BDeskbar() {}

BDeskbar::~BDeskbar() {}

BRect
BDeskbar::Frame() const
{
	BPrivate::DeskbarSettings settings = BPrivate::ReadDeskbarSettings();
	if (settings.hasFrame)
		return settings.frame;
	BPrivate::DisplayRect area = BPrivate::Display::Default().WorkArea();
	return BPrivate::DefaultDeskbarFrame(settings.location,
										 BRect(area.left, area.top, area.right, area.bottom));
}

deskbar_location
BDeskbar::Location(bool* isExpanded) const
{
	BPrivate::DeskbarSettings settings = BPrivate::ReadDeskbarSettings();
	if (isExpanded != NULL)
		*isExpanded = settings.expanded;
	return settings.location;
}

bool
BDeskbar::IsExpanded() const
{
	return BPrivate::ReadDeskbarSettings().expanded;
}
