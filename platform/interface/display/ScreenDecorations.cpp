// The decorations of the composed screen; see ScreenDecorations.h.
#include "interface/ScreenDecorations.h"

#include <InterfaceDefs.h>
#include <String.h>

#include <math.h>

#include <algorithm>

#include "interface/Painter.h"

namespace BPrivate {

namespace {

// Paints window borders, tabs and the Deskbar's panel straight into the pixels of a screen image.
// Each of the two drawing functions makes a ScreenPainter for the call, which shifts screen
// coordinates to the image's origin and holds the colour and font that its drawing methods share.
// Later shapes cover earlier ones, so backgrounds are filled before lines and text. Rectangles
// include their right and bottom edges, hence the many steps of one pixel.
const int32 kBoxSize = 13;
const int32 kBoxInset = 5;
const int32 kTitleGap = 7;
const rgb_color kLineColor = {152, 152, 152, 255};
const rgb_color kTitleColor = {0, 0, 0, 255};
const rgb_color kInactiveTitleColor = {80, 80, 80, 255};

// Draws on a screen image in screen coordinates.
class ScreenPainter
{
public:
	// The offset moves the screen's top-left corner to pixel (0, 0): with screen.left at 100, x =
	// 130 lands in column 30. Rows are taken as packed, four bytes a pixel, and the clip ends at
	// the image's last column and row.
	ScreenPainter(DisplayImage& image, const DisplayRect& screen)
		: fTarget{(uint8*)image.pixels.data(), image.width, image.height, image.width * 4},
		  fClip(PixelRect{0, 0, image.width - 1, image.height - 1}),
		  fPainter(fTarget, fClip, BPoint(-screen.left, -screen.top), fState)
	{
		fState.high = kLineColor;
		fState.low = ui_color(B_PANEL_BACKGROUND_COLOR);
		fState.mode = B_OP_COPY;
		fState.sourceAlpha = B_PIXEL_ALPHA;
		fState.alphaFunction = B_ALPHA_OVERLAY;
		fState.penSize = 1;
		fState.font = *be_bold_font;
	}

	void Fill(int32 left, int32 top, int32 right, int32 bottom, rgb_color color)
	{
		fState.high = color;
		fPainter.FillRect(BRect(left, top, right, bottom), B_SOLID_HIGH);
	}

	void Stroke(int32 left, int32 top, int32 right, int32 bottom, rgb_color color)
	{
		fState.high = color;
		fPainter.StrokeRect(BRect(left, top, right, bottom), B_SOLID_HIGH);
	}

	// The text fitted into `width`, its baseline starting at (x, baseline).
	void Text(const std::string& text, float x, float baseline, float width, rgb_color color)
	{
		BString fitted(text.c_str());
		fState.font.TruncateString(&fitted, B_TRUNCATE_END, width);
		fState.high = color;
		fPainter.DrawString(fitted.String(), fitted.Length(), BPoint(x, baseline));
	}

	// The font used both to measure and to draw; replacing it through this reference changes the
	// text drawn afterwards.
	BFont& Font() { return fState.font; }

private:
	RenderTarget fTarget;
	PixelRegion fClip;
	DrawState fState;
	// Declared last because members are built in this order and its constructor is handed the
	// three above.
	Painter fPainter;
};

// Centres the ascent and descent within the height: with top 0, height 20, ascent 12 and descent
// 4, the baseline is at 2 + 12 = 14.
float
Baseline(const BFont& font, int32 top, int32 height)
{
	font_height metrics;
	font.GetHeight(&metrics);
	return top + (height - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
}

} // namespace

void
DrawWindowDecoration(DisplayImage& image, const DisplayRect& screen, const DecoratedWindow& window)
{
	ScreenPainter painter(image, screen);
	const DisplayRect& frame = window.frame;
	if (!window.titled) {
		painter.Stroke(frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1,
					   kLineColor);
		return;
	}
	int32 border = kWindowBorderWidth;
	int32 left = frame.left - border, top = frame.top - border;
	int32 right = frame.right + border, bottom = frame.bottom + border;
	// This covers the window's own area as well as the border, so the content has to be drawn
	// after the decoration.
	painter.Fill(left, top, right, bottom, ui_color(B_PANEL_BACKGROUND_COLOR));
	painter.Stroke(left, top, right, bottom, kLineColor);
	painter.Stroke(frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1, kLineColor);

	// The tab: as wide as its boxes and its title need, within the border's width.
	float titleWidth = painter.Font().StringWidth(window.title.c_str());
	int32 boxes =
		(window.closable ? kBoxInset + kBoxSize : 0) + (window.zoomable ? kBoxInset + kBoxSize : 0);
	// With both boxes and a title 50 wide this is 36 + 14 + 50 + 1 = 101, so the tab runs from
	// left to left + 100. A longer title stops at the border's right edge and is shortened when
	// drawn.
	int32 wanted = boxes + 2 * kTitleGap + int32(ceilf(titleWidth)) + 1;
	int32 tabRight = std::min(right, left + wanted - 1);
	int32 tabTop = top - kWindowTabHeight;
	rgb_color tabColor =
		ui_color(window.focused ? B_WINDOW_TAB_COLOR : B_WINDOW_INACTIVE_TAB_COLOR);
	// The tab reaches down to row top, so its bottom line lies on the border's top line.
	painter.Fill(left, tabTop, tabRight, top, tabColor);
	painter.Stroke(left, tabTop, tabRight, top, kLineColor);

	int32 boxTop = tabTop + (kWindowTabHeight - kBoxSize) / 2;
	int32 titleLeft = left + kTitleGap;
	if (window.closable) {
		int32 boxLeft = left + kBoxInset;
		painter.Stroke(boxLeft, boxTop, boxLeft + kBoxSize - 1, boxTop + kBoxSize - 1, kLineColor);
		titleLeft = boxLeft + kBoxSize + kTitleGap;
	}
	int32 titleRight = tabRight - kTitleGap;
	if (window.zoomable) {
		// Two squares, a small one in the top-left corner of a bigger one.
		int32 boxRight = tabRight - kBoxInset;
		int32 boxLeft = boxRight - kBoxSize + 1;
		painter.Stroke(boxLeft + 3, boxTop + 3, boxRight, boxTop + kBoxSize - 1, kLineColor);
		painter.Stroke(boxLeft, boxTop, boxLeft + 7, boxTop + 7, kLineColor);
		titleRight = boxLeft - kTitleGap;
	}
	// On a narrow tab the boxes and gaps may leave no room, and the title is then left out.
	if (titleRight > titleLeft) {
		painter.Text(window.title, titleLeft, Baseline(painter.Font(), tabTop, kWindowTabHeight),
					 titleRight - titleLeft, window.focused ? kTitleColor : kInactiveTitleColor);
	}
}

void
DrawDeskbarPanel(DisplayImage& image, const DisplayRect& screen, const DisplayRect& frame,
				 bool strip, const std::vector<std::string>& applications)
{
	ScreenPainter painter(image, screen);
	painter.Font() = *be_plain_font;
	painter.Fill(frame.left, frame.top, frame.right, frame.bottom,
				 ui_color(B_PANEL_BACKGROUND_COLOR));
	painter.Stroke(frame.left, frame.top, frame.right, frame.bottom, kLineColor);
	const int32 rowHeight = 20;
	const int32 inset = 6;
	int32 x = frame.left + 1, y = frame.top + 1;
	for (const std::string& name : applications) {
		if (strip) {
			// A name 30 wide needs 42 with its insets and is raised to 60. An entry that would
			// pass the panel's right edge ends the loop, so later, shorter names are not tried.
			int32 width = std::max(int32(painter.Font().StringWidth(name.c_str())) + 2 * inset, 60);
			if (x + width > frame.right)
				break;
			painter.Text(name, x + inset, Baseline(painter.Font(), frame.top, frame.Height()),
						 width - 2 * inset, kTitleColor);
			x += width;
			painter.Fill(x, frame.top + 1, x, frame.bottom - 1, kLineColor);
			// Steps past the separator's single column, so the next entry starts beside the line.
			x++;
		} else {
			if (y + rowHeight > frame.bottom)
				break;
			painter.Text(name, frame.left + inset, Baseline(painter.Font(), y, rowHeight),
						 frame.Width() - 2 * inset, kTitleColor);
			y += rowHeight;
			painter.Fill(frame.left + 1, y, frame.right - 1, y, kLineColor);
			y++;
		}
	}
}

} // namespace BPrivate
