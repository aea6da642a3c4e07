// be-gallery: one window that shows what the interface kit draws (the three system fonts,
// the system colours, bitmaps, drawing modes, lines and rectangles), a button that opens an
// alert, and a column list of a few dozen rows of dates, icons and strings, for looking at
// the layer by eye on either display back end.
#include <Alert.h>
#include <Application.h>
#include <Bitmap.h>
#include <Button.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <Font.h>
#include <Invoker.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <math.h>
#include <stdio.h>

#include "tools/CommandLine.h"

namespace {

// Puts one window on the screen whose view paints fixed samples at fixed coordinates, with a
// button and a column list as child views below them. The application opens the window once it
// runs, and closing the window asks the application to quit. The button's message comes back to
// the window, which opens an alert without waiting; the alert's answer arrives as a second message
// and is printed. The view owns the two sample bitmaps, while the window owns the icons that the
// list's rows point to, so the list has to go before the icons.
const uint32 kShowAlert = 'alrt';
const uint32 kAlertDone = 'alrd';

// A 48x48 RGBA bitmap: a colour wheel that fades out towards its rim.
BBitmap*
MakeWheel()
{
	// B_RGBA32 stores its bytes as blue, green, red, alpha. The three cosines are a third of a
	// turn apart (2.09 and 4.19 radians) and are scaled to 0..255. The centre lies between pixels
	// at 23.5, so a pixel beside it has radius 0.03 and alpha 254, while the corner has radius
	// 1.38 and takes the branch for alpha 0, where the formula would go negative.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 47, 47), B_RGBA32);
	uint8* bits = (uint8*)bitmap->Bits();
	for (int32 y = 0; y < 48; y++) {
		for (int32 x = 0; x < 48; x++) {
			float dx = x - 23.5f, dy = y - 23.5f;
			float radius = sqrtf(dx * dx + dy * dy) / 24;
			float angle = atan2f(dy, dx);
			uint8* pixel = bits + y * bitmap->BytesPerRow() + x * 4;
			pixel[0] = uint8(127.5f + 127.5f * cosf(angle + 4.19f));
			pixel[1] = uint8(127.5f + 127.5f * cosf(angle + 2.09f));
			pixel[2] = uint8(127.5f + 127.5f * cosf(angle));
			pixel[3] = radius >= 1 ? 0 : uint8(255 * (1 - radius * radius));
		}
	}
	return bitmap;
}

// A 16x16 colour-mapped bitmap with a transparent (255) frame.
BBitmap*
MakeMapped()
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
	uint8* bits = (uint8*)bitmap->Bits();
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++) {
			// The frame is three pixels wide, which leaves the 10x10 square from 3 to 12. Its
			// indices run along the diagonals from 32 to 55: pixel (3, 3) gets 38, and (12, 12)
			// wraps round to 32.
			bool edge = x < 3 || y < 3 || x > 12 || y > 12;
			bits[y * bitmap->BytesPerRow() + x] = edge ? 255 : uint8(32 + ((x + y) % 24));
		}
	}
	return bitmap;
}

// Owns both bitmaps, made once and reused by each Draw. Draw ignores the update rectangle and
// repaints the whole set of samples.
class GalleryView : public BView
{
public:
	GalleryView(BRect frame)
		: BView(frame, "gallery", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fWheel(MakeWheel()),
		  fMapped(MakeMapped())
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	~GalleryView()
	{
		delete fWheel;
		delete fMapped;
	}

	void Draw(BRect) override
	{
		_Fonts();
		_Colors();
		_Bitmaps();
		_Modes();
		_Shapes();
	}

private:
	void _Fonts()
	{
		const struct
		{
			const BFont* font;
			const char* text;
		} samples[] = {
			{be_plain_font, "Plain: the quick brown fox jumps over the lazy dog"},
			{be_bold_font, "Bold: the quick brown fox jumps over the lazy dog"},
			{be_fixed_font, "Fixed: 0123456789 {}[]() <=> ~!@#$%"},
		};
		float y = 20;
		SetHighColor(0, 0, 0);
		for (const auto& sample : samples) {
			SetFont(sample.font);
			DrawString(sample.text, BPoint(10, y));
			y += 18;
		}
		// The labels that _Bitmaps and _Modes draw later set no font of their own, so the plain
		// font has to be back by then.
		SetFont(be_plain_font);
	}

	void _Colors()
	{
		const color_which colors[] = {B_PANEL_BACKGROUND_COLOR,	  B_DOCUMENT_BACKGROUND_COLOR,
									  B_CONTROL_BACKGROUND_COLOR, B_CONTROL_BORDER_COLOR,
									  B_LIST_BACKGROUND_COLOR,	  B_LIST_SELECTED_BACKGROUND_COLOR};
		float x = 10;
		for (color_which which : colors) {
			// A swatch is 30 pixels wide and the step is 36, which leaves a gap of 6; the tint row
			// below uses the same grid. The black outline keeps a swatch visible when its colour
			// equals the panel behind it.
			SetHighColor(ui_color(which));
			FillRect(BRect(x, 80, x + 29, 99));
			SetHighColor(0, 0, 0);
			StrokeRect(BRect(x, 80, x + 29, 99));
			x += 36;
		}
		const float tints[] = {B_LIGHTEN_2_TINT, B_LIGHTEN_1_TINT, B_NO_TINT,
							   B_DARKEN_1_TINT,	 B_DARKEN_2_TINT,  B_DARKEN_4_TINT};
		x = 10;
		for (float tint : tints) {
			SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), tint));
			FillRect(BRect(x, 104, x + 29, 113));
			x += 36;
		}
		const color_map* map = system_colors();
		// Takes every fourth entry of the 256-colour palette, 0 to 252, as 64 touching bars of 8
		// pixels.
		for (int32 i = 0; i < 64; i++) {
			SetHighColor(map->color_list[i * 4]);
			FillRect(BRect(10 + i * 8, 120, 17 + i * 8, 127));
		}
	}

	void _Bitmaps()
	{
		// Over stripes, so that the modes differ where the bitmap is translucent.
		for (int32 i = 0; i < 3; i++) {
			BRect area(10 + i * 60, 140, 57 + i * 60, 187);
			// Six stripes of 8 pixels cover the 48 pixels of the wheel exactly.
			for (int32 stripe = 0; stripe < 6; stripe++) {
				SetHighColor(stripe % 2 ? rgb_color{40, 40, 40, 255}
										: rgb_color{240, 240, 240, 255});
				FillRect(BRect(area.left + stripe * 8, area.top, area.left + stripe * 8 + 7,
							   area.bottom));
			}
			const drawing_mode modes[] = {B_OP_COPY, B_OP_OVER, B_OP_ALPHA};
			SetDrawingMode(modes[i]);
			DrawBitmap(fWheel, area.LeftTop());
			// Back to copying before the next round, whose stripes have to replace what is there.
			SetDrawingMode(B_OP_COPY);
		}
		SetHighColor(0, 0, 0);
		DrawString("COPY", BPoint(10, 202));
		DrawString("OVER", BPoint(70, 202));
		DrawString("ALPHA", BPoint(130, 202));

		SetHighColor(0, 120, 0);
		FillRect(BRect(200, 140, 239, 187));
		DrawBitmap(fMapped, BPoint(204, 144));
		SetDrawingMode(B_OP_OVER);
		// The second copy goes through the overload with source and destination rectangles; both
		// are 16x16, so nothing is scaled. Under B_OP_OVER the green shows through the transparent
		// frame.
		DrawBitmap(fMapped, BRect(0, 0, 15, 15), BRect(220, 160, 235, 175));
		SetDrawingMode(B_OP_COPY);
		SetHighColor(0, 0, 0);
		DrawString("CMAP8", BPoint(200, 202));
	}

	void _Modes()
	{
		SetHighColor(30, 60, 200);
		FillRect(BRect(260, 140, 339, 187));
		SetDrawingMode(B_OP_ALPHA);
		// With B_CONSTANT_ALPHA the opacity comes from the high colour's alpha, which the loop
		// steps through 63, 127, 191 and 255.
		SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
		for (int32 i = 0; i < 4; i++) {
			SetHighColor(250, 180, 20, uint8(64 * (i + 1) - 1));
			FillRect(BRect(264 + i * 18, 148, 279 + i * 18, 179));
		}
		SetDrawingMode(B_OP_COPY);
		SetHighColor(0, 0, 0);
		DrawString("alpha 63..255", BPoint(260, 202));
	}

	void _Shapes()
	{
		SetHighColor(0, 0, 0);
		StrokeRect(BRect(360, 140, 419, 187));
		SetHighColor(200, 30, 30);
		StrokeLine(BPoint(360, 140), BPoint(419, 187));
		StrokeLine(BPoint(360, 187), BPoint(419, 140));
		SetHighColor(ui_color(B_CONTROL_BACKGROUND_COLOR));
		FillRoundRect(BRect(430, 140, 529, 187), 6, 6);
		SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
		StrokeRoundRect(BRect(430, 140, 529, 187), 6, 6);
		SetPenSize(3);
		SetHighColor(20, 140, 60);
		StrokeEllipse(BRect(440, 146, 519, 181));
		// The pen size stays with the view, so without this the outlines of the next Draw would be
		// three pixels thick.
		SetPenSize(1);
	}

	BBitmap* fWheel;
	BBitmap* fMapped;
};

// A 16x16 RGBA icon: a disc in a colour of its own.
BBitmap*
MakeIcon(uint8 red, uint8 green, uint8 blue)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 15, 15), B_RGBA32);
	uint8* bits = (uint8*)bitmap->Bits();
	for (int32 y = 0; y < 16; y++) {
		for (int32 x = 0; x < 16; x++) {
			float dx = x - 7.5f, dy = y - 7.5f;
			uint8* pixel = bits + y * bitmap->BytesPerRow() + x * 4;
			pixel[0] = blue;
			pixel[1] = green;
			pixel[2] = red;
			// The centre is at 7.5, so a pixel in column 0 is at least 56.25 away in squared
			// distance and stays transparent. The disc thus spans columns and rows 1 to 14, clear
			// of the bitmap's edge.
			pixel[3] = dx * dx + dy * dy <= 56 ? 255 : 0;
		}
	}
	return bitmap;
}

// Rows of each column type, sorted by date; the dates are fixed so that every run shows
// the same picture.
BColumnListView*
MakeList(BRect frame, BBitmap* const icons[2])
{
	BColumnListView* list = new BColumnListView(frame, "columns", B_FOLLOW_ALL_SIDES, B_WILL_DRAW,
												B_PLAIN_BORDER, true);
	BDateColumn* date = new BDateColumn("Date", 190, 60, 300, B_ALIGN_RIGHT);
	// The numbers given to AddColumn are the field indices that SetField uses below, so the two
	// have to be changed together.
	list->AddColumn(date, 0);
	list->AddColumn(new BBitmapColumn("Icon", 40, 16, 60, B_ALIGN_CENTER), 1);
	list->AddColumn(new BStringColumn("Sender", 80, 50, 150, B_TRUNCATE_END), 2);
	list->AddColumn(new BStringColumn("Contents", 170, 60, 300, B_TRUNCATE_END), 3);
	list->AddColumn(new BStringColumn("Type", 60, 50, 100, B_TRUNCATE_END, B_ALIGN_CENTER), 4);
	list->SetSortColumn(date, false, true);
	const char* const senders[] = {"You", "Alice Jones-Whitfield", "Bob"};
	const char* const contents[] = {
		"hello there", "see you at five, by the old bridge", "ok",
		"away",		   "on my way, nearly there now",		 "available"};
	for (int32 i = 0; i < 36; i++) {
		BRow* row = new BRow;
		// Successive rows step back three days, starting over after twelve, and an hour less a
		// second per row on top. Rows 0 and 12 share the day step but lie 43188 seconds apart. The
		// hourly part reaches at most 125965 seconds, less than one step of 259200, so no two
		// dates are equal and the sorted order is unambiguous.
		time_t time = 1797807845 - time_t(i % 12) * 86400 * 3 - time_t(i) * 3599;
		row->SetField(new BDateField(&time), 0);
		// Every third row has no bitmap, which shows how the column draws an empty cell.
		row->SetField(new BBitmapField(i % 3 == 2 ? NULL : icons[i % 3]), 1);
		row->SetField(new BStringField(senders[i % 3]), 2);
		row->SetField(new BStringField(contents[i % 6]), 3);
		row->SetField(new BStringField(i % 4 == 0 ? "STATUS" : "MSG"), 4);
		list->AddRow(row);
	}
	list->AddToSelection(list->RowAt(2));
	return list;
}

class GalleryWindow : public BWindow
{
public:
	GalleryWindow()
		: BWindow(BRect(80, 60, 639, 519), "Gallery", B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS)
	{
		GalleryView* view = new GalleryView(Bounds());
		AddChild(view);
		view->AddChild(new BButton(BRect(10, 220, 110, 245), "alert", "Show alert…",
								   new BMessage(kShowAlert), B_FOLLOW_LEFT | B_FOLLOW_TOP));
		// The icons have to exist before MakeList, which puts their pointers into the rows.
		fIcons[0] = MakeIcon(40, 120, 220);
		fIcons[1] = MakeIcon(220, 120, 30);
		fList = MakeList(BRect(10, 255, 549, 449), fIcons);
		view->AddChild(fList);
	}

	~GalleryWindow() override
	{
		// The rows refer to the icons.
		fList->RemoveSelf();
		delete fList;
		delete fIcons[0];
		delete fIcons[1];
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kShowAlert: {
			BAlert* alert = new BAlert(
				"Gallery",
				"This is an alert with the warning icon. Escape cancels it, Enter presses "
				"the default button.",
				"Cancel", "Maybe", "OK", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
			// Escape answers as button 0, Cancel, so that the line printed for it is "alert:
			// button 0".
			alert->SetShortcut(0, B_ESCAPE);
			// Given an invoker, Go returns at once and the answer comes later as kAlertDone.
			// Waiting for it here would hold up the window's message loop while the alert is open.
			alert->Go(new BInvoker(new BMessage(kAlertDone), this));
			break;
		}
		case kAlertDone:
			printf("alert: button %d\n", int(message->GetInt32("which", -1)));
			// Output to a pipe or file is buffered in blocks; flushing lets a reader see the
			// answer while the gallery still runs.
			fflush(stdout);
			break;
		default:
			BWindow::MessageReceived(message);
		}
	}

	bool QuitRequested() override
	{
		// Closing a window does not end the application by itself; without this message Run would
		// go on with no window.
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BBitmap* fIcons[2];
	BColumnListView* fList;
};

class GalleryApp : public BApplication
{
public:
	GalleryApp() : BApplication("application/x-vnd.be-gallery") {}

	void ReadyToRun() override { (new GalleryWindow)->Show(); }
};

const char* kUsage =
	"usage: be-gallery\n"
	"\n"
	"One window that shows what the interface kit draws: the system fonts and colours,\n"
	"bitmaps, drawing modes, lines and rectangles, a button that opens an alert, and a column\n"
	"list of dates, icons and strings, on the display that BE_DISPLAY chooses.\n";

} // namespace

int
main(int argc, char** argv)
{
	// Handled before the application object exists, so a call that ends here opens no window.
	if (int status = BPrivate::CommandLine("be-gallery", kUsage).Answer(argc, argv); status >= 0)
		return status;
	GalleryApp app;
	app.Run();
	return 0;
}
