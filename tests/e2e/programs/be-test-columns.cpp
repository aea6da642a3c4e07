// A small application for the end-to-end tests of the column list kit: one window with a
// sorted list of a date, an icon and a name column; it prints each invocation's selected
// names, in display order, on standard output.
#include <Application.h>
#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <Message.h>
#include <String.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>

namespace {

// Builds its one window and list when the application is ready; an invocation then comes back to
// the window as a message, and its handler walks the list's selection and writes one line. Closing
// the window ends the program.
const uint32 kInvoked = 'invk';

class ColumnsWindow : public BWindow
{
public:
	ColumnsWindow()
		: BWindow(BRect(100, 80, 499, 379), "Columns", B_TITLED_WINDOW, 0),
		  fIcon(BRect(0, 0, 15, 15), B_RGBA32)
	{
		uint32* pixels = (uint32*)fIcon.Bits();
		// Counts pixels, not bytes: a 16-pixel row at 4 bytes each is 64 bytes, so the 256 values
		// fill the bitmap without row padding.
		for (int32 i = 0; i < 16 * 16; i++)
			pixels[i] = 0xffc03020;
		BView* background = new BView(Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(background);
		fList = new BColumnListView(Bounds().InsetByCopy(10, 10), "Listing", B_FOLLOW_ALL_SIDES,
									B_WILL_DRAW, B_PLAIN_BORDER, true);
		background->AddChild(fList);
		BDateColumn* date = new BDateColumn("Date", 150, 60, 300, B_ALIGN_RIGHT);
		fList->AddColumn(date, 0);
		fList->AddColumn(new BBitmapColumn("Icon", 40, 16, 60, B_ALIGN_CENTER), 1);
		fList->AddColumn(new BStringColumn("Name", 120, 50, 200, B_TRUNCATE_END), 2);
		fList->SetSortingEnabled(true);
		fList->SetSortColumn(date, true, true);
		fList->SetInvocationMessage(new BMessage(kInvoked));
		// Out of date order on purpose of the sort: ascending dates show Dave (0), Alice, bob,
		// carol.
		struct
		{
			time_t time;
			const char* name;
			bool icon;
		} rows[] = {{86400 * 3, "carol", true},
					{86400, "Alice", false},
					{86400 * 2, "bob\twith a tab", true},
					{0, "Dave", true}};
		for (const auto& entry : rows) {
			// The field indexes must match those given to AddColumn; MessageReceived casts field 2
			// to a string field unchecked.
			BRow* row = new BRow;
			time_t time = entry.time;
			row->SetField(new BDateField(&time), 0);
			row->SetField(new BBitmapField(entry.icon ? &fIcon : NULL), 1);
			row->SetField(new BStringField(entry.name), 2);
			fList->AddRow(row);
		}
	}

	// Members are destroyed before BWindow's destructor deletes the views still attached, so a
	// list left in the window would outlive fIcon.
	~ColumnsWindow() override
	{
		// The rows refer to the icon: they go first.
		fList->RemoveSelf();
		delete fList;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kInvoked) {
			BWindow::MessageReceived(message);
			return;
		}
		BString names;
		// Passing the previous row yields the next selected one, NULL after the last; Dave and
		// Alice selected print "invoked Dave, Alice".
		for (BRow* row = fList->CurrentSelection(); row != NULL;
			 row = fList->CurrentSelection(row)) {
			if (names.Length() > 0)
				names << ", ";
			names << static_cast<BStringField*>(row->GetField(2))->String();
		}
		printf("invoked %s\n", names.Length() > 0 ? names.String() : "(none)");
		// Output to a pipe is block-buffered, and a reader would otherwise wait until exit.
		fflush(stdout);
	}

	bool QuitRequested() override
	{
		// Closing the window alone would leave the application's loop running.
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	BBitmap fIcon;
	BColumnListView* fList;
};

class TestApp : public BApplication
{
public:
	TestApp() : BApplication("application/x-vnd.be-test-columns") {}
	void ReadyToRun() override { (new ColumnsWindow)->Show(); }
};

} // namespace

int
main()
{
	TestApp app;
	app.Run();
	return 0;
}
