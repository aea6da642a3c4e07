// A full redraw of a 560 x 360 window's view tree with 30 lines of text into its buffer;
// the goal is under 2 ms.
#include <benchmark/benchmark.h>

#include <InterfaceDefs.h>
#include <View.h>

#include <stdio.h>

#include <vector>

#include "interface/ViewPrivate.h"

namespace {

const int32 kWidth = 560;
const int32 kHeight = 360;
const int32 kLines = 30;

// Lines of text like a log window's rows: a date, a sender, the message.
class TextView : public BView
{
public:
	TextView(BRect frame) : BView(frame, "text", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
		// 30 lines of 10-point text fill the window's height.
		SetFontSize(10);
	}

	void Draw(BRect) override
	{
		font_height height;
		GetFontHeight(&height);
		float line = height.ascent + height.descent + height.leading;
		char text[128];
		for (int32 i = 0; i < kLines; i++) {
			snprintf(text, sizeof(text),
					 "2026-12-%02d 12:%02d  Someone Else  A message of ordinary length, line %d",
					 i % 28 + 1, i, i);
			SetHighColor(i % 2 == 0 ? make_color(0, 0, 0) : make_color(40, 40, 120));
			DrawString(text, BPoint(4, 2 + height.ascent + i * line));
		}
	}
};

class FrameView : public BView
{
public:
	FrameView(BRect frame) : BView(frame, "frame", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	void Draw(BRect) override
	{
		SetHighColor(tint_color(ViewColor(), B_DARKEN_2_TINT));
		StrokeRect(Bounds().InsetByCopy(1, 1));
	}
};

void
FullRedraw(benchmark::State& state)
{
	std::vector<uint8> pixels((size_t)kWidth * kHeight * 4);
	BPrivate::RenderTarget target{pixels.data(), kWidth, kHeight, kWidth * 4};
	FrameView top(BRect(0, 0, kWidth - 1, kHeight - 1));
	top.AddChild(new TextView(BRect(3, 3, kWidth - 4, kHeight - 4)));
	BPrivate::ViewAccess::RenderAll(&top, target);
	for (auto _ : state) {
		BPrivate::ViewAccess::RenderAll(&top, target);
		benchmark::DoNotOptimize(pixels.data());
	}
}

} // namespace

BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
