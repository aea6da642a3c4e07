// The parts of a BView that only the layer sees: drawing state, dirty area, paint target.
#ifndef _VIEW_DATA_H
#define _VIEW_DATA_H

#include "interface/Painter.h"
#include "interface/PixelRegion.h"

#include <string>
#include <vector>

class BView;

namespace BPrivate {

// A string a view drew: its view's name, where its baseline starts and the pixels it may
// cover, in window coordinates.
struct TextRecord
{
	std::string view;
	BPoint where;
	std::string text;
	PixelRect box;
};

class ViewData
{
public:
	ViewData();

	DrawState state;
	std::vector<DrawState> stateStack;
	rgb_color viewColor;
	// Of the tree's root only: the area to draw at the next update, window coordinates.
	PixelRegion dirty;
	// Of the tree's root only: the strings that its present pixels show, in drawing order.
	std::vector<TextRecord> texts;
	// While the view's Draw runs: where it draws and what it may touch.
	const RenderTarget* updateTarget;
	const PixelRegion* updateClip;
};

// The pixels of the window a view shows: its frame within every ancestor's.
PixelRect VisibleRect(const BView* view);
// The same without its shown children, where the view itself draws.
PixelRegion OwnRegion(const BView* view);

} // namespace BPrivate

#endif // _VIEW_DATA_H
