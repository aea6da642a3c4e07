// The log window in this process: its frame, title, view tree and columns, the rows it makes
// of the records its loading thread reads, the protocol icons, and closing it mid-load.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <File.h>
#include <Font.h>
#include <Messenger.h>
#include <OS.h>

#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "IMEvents.h"
#include "interface/InspectProtocol.h"
#include "LogFixture.h"
#include "LogWin.h"
#include "MessageSupport.h"
#include "ProtocolAddOns.h"
#include "TestSupport.h"
#include "WindowSupport.h"

using test::Record;
using test::Records;

namespace {

testing::Environment* const sApp = testing::AddGlobalTestEnvironment(
	new test::AppEnvironment("application/x-vnd.Quendra.skimbrel"));

// A string as the window draws it, its baseline's start in window coordinates.
struct Drawn
{
	std::string view;
	float x;
	std::string text;
};

struct Cells
{
	time_t when;
	const BBitmap* icon;
	std::vector<std::string> texts; // Sender, Contents, Type; "-" for a cell not set
};

class LogWinTest : public testing::Test
{
protected:
	void SetUp() override { fName = testing::UnitTest::GetInstance()->current_test_info()->name(); }

	void TearDown() override
	{
		if (fMessenger.SendMessage(B_QUIT_REQUESTED) == B_OK) {
			EXPECT_TRUE(test::WaitFor([&] { return !fMessenger.IsValid(); }));
		}
	}

	// A window on a contact whose one day file holds the records.
	void Open(const std::vector<BMessage>& records, test::PersonAttributes attributes = {})
	{
		attributes.logFolder = fName;
		test::WriteFile(test::MakeLogFolder(fName) + "/day", Records(records));
		entry_ref ref = test::RefFor(test::MakePerson(fName, attributes));
		fWindow = new LogWin(ref, BRect(40, 40, 600, 400));
		fMessenger = BMessenger(fWindow);
	}

	BColumnListView* List() { return dynamic_cast<BColumnListView*>(fWindow->FindView("Listing")); }

	int32 CountRows()
	{
		if (!fWindow->Lock())
			return -1;
		int32 count = List()->CountRows();
		fWindow->Unlock();
		return count;
	}

	// The rows in list order, once there are count of them.
	std::vector<Cells> Rows(int32 count)
	{
		EXPECT_TRUE(test::WaitFor([&] { return CountRows() >= count; })) << CountRows();
		std::vector<Cells> rows;
		if (!fWindow->Lock())
			return rows;
		BColumnListView* list = List();
		for (int32 i = 0; i < list->CountRows(); i++) {
			BRow* row = list->RowAt(i);
			Cells cells;
			cells.when = static_cast<BDateField*>(row->GetField(0))->UnixTime();
			cells.icon = static_cast<BBitmapField*>(row->GetField(1))->Bitmap();
			for (int32 field = 2; field < 5; field++) {
				BStringField* text = static_cast<BStringField*>(row->GetField(field));
				cells.texts.push_back(text != NULL ? text->String() : "-");
			}
			rows.push_back(cells);
		}
		fWindow->Unlock();
		return rows;
	}

	// The strings the window shows once it drew what was pending, as be-inspect lists them.
	std::vector<Drawn> DrawnTexts()
	{
		BMessage sync(BPrivate::kWindowSync), request(BPrivate::kWindowTexts), reply;
		std::vector<Drawn> drawn;
		if (fMessenger.SendMessage(&sync, &reply) != B_OK ||
			fMessenger.SendMessage(&request, &reply) != B_OK)
			return drawn;
		const char* line;
		for (int32 i = 0; reply.FindString("line", i, &line) == B_OK; i++) {
			std::string text(line);
			size_t tab = text.find('\t'), secondTab = text.find('\t', tab + 1);
			drawn.push_back(Drawn{text.substr(0, tab), strtof(text.c_str() + tab + 1, NULL),
								  text.substr(secondTab + 1)});
		}
		return drawn;
	}

	std::string fName;
	LogWin* fWindow = NULL;
	BMessenger fMessenger;
};

} // namespace

TEST_F(LogWinTest, FrameTitleAndViews)
{
	Open({});
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(BRect(40, 40, 600, 400), fWindow->Frame());
	EXPECT_STREQ("Parlora - Log Viewer: Ann (ann)", fWindow->Title());
	BView* main = fWindow->FindView("MainView");
	ASSERT_NE(nullptr, main);
	EXPECT_EQ(fWindow->Bounds(), main->Frame());
	EXPECT_EQ(B_FOLLOW_ALL_SIDES, main->ResizingMode());
	BColumnListView* list = List();
	ASSERT_NE(nullptr, list);
	EXPECT_EQ(main, list->Parent());
	BRect inset = fWindow->Bounds().InsetByCopy(10, 10);
	EXPECT_EQ(inset, list->Frame());

	struct Column
	{
		const char* title;
		alignment align;
	};
	const Column kColumns[] = {
		{"Date", B_ALIGN_RIGHT},	{"Protocol", B_ALIGN_CENTER}, {"Sender", B_ALIGN_LEFT},
		{"Contents", B_ALIGN_LEFT}, {"Type", B_ALIGN_LEFT},
	};
	ASSERT_EQ(5, list->CountColumns());
	for (int32 i = 0; i < 5; i++) {
		BColumn* column = list->ColumnAt(i);
		BString title;
		column->GetColumnName(&title);
		EXPECT_STREQ(kColumns[i].title, title.String());
		EXPECT_EQ(i, column->LogicalFieldNum());
		EXPECT_EQ(kColumns[i].align, column->Alignment()) << title.String();
	}
	ASSERT_EQ(1, list->CountSortColumns());
	EXPECT_EQ(list->ColumnAt(0), list->SortColumnAt(0));
	EXPECT_TRUE(list->ColumnAt(0)->SortAscending());
	fWindow->Unlock();
}

// The table of kinds, with its defaults; records of another code make no row, and every
// row stands by date, one without "time_t" first.
TEST_F(LogWinTest, RecordsBecomeRowsOldestFirst)
{
	BMessage notEvent('newc');
	notEvent.AddInt32(kIMWhatField, kIMMessageReceived);
	notEvent.AddString(kIMMessageField, "not shown");
	notEvent.AddInt32(kIMTimeField, 50);
	BMessage sentWithoutText = Record(kIMMessageSent, "", 600);
	sentWithoutText.RemoveName(kIMMessageField);
	BMessage statusWithoutStatus = Record(kIMStatusChanged, "", 700);
	statusWithoutStatus.RemoveName(kIMStatusField);
	BMessage undated = Record(kIMMessageReceived, "undated", 0);
	undated.RemoveName(kIMTimeField);
	BMessage noKind = Record(kIMMessageReceived, "no kind", 800);
	noKind.RemoveName(kIMWhatField);

	Open({notEvent, Record(kIMStatusChanged, "away", 500), Record(kIMMessageSent, "hello", 100),
		  Record(7, "seven", 400), sentWithoutText, Record(kIMMessageReceived, "hi", 200),
		  statusWithoutStatus, undated, noKind});
	std::vector<Cells> rows = Rows(8);
	ASSERT_EQ(8u, rows.size());
	struct Expected
	{
		time_t when;
		std::vector<std::string> texts;
	};
	const Expected kExpected[] = {
		{0, {"Ann", "undated", "MSG"}},		 {100, {"You", "hello", "MSG"}},
		{200, {"Ann", "hi", "MSG"}},		 {400, {"-", "-", "-"}},
		{500, {"Ann", "away", "STATUS"}},	 {600, {"You", "Error", "MSG"}},
		{700, {"Ann", "Unknown", "STATUS"}}, {800, {"-", "-", "-"}},
	};
	for (size_t i = 0; i < rows.size(); i++) {
		EXPECT_EQ(kExpected[i].when, rows[i].when) << i;
		EXPECT_EQ(kExpected[i].texts, rows[i].texts) << i;
	}
}

TEST_F(LogWinTest, AnUnreadableNameAndNicknameHaveFallbacks)
{
	test::PersonAttributes attributes;
	attributes.name = "";
	attributes.nickname = "";
	Open({Record(kIMMessageReceived, "hi", 100), Record(kIMStatusChanged, "away", 200),
		  Record(kIMMessageSent, "yes", 300)},
		 attributes);
	EXPECT_STREQ("Parlora - Log Viewer: Unknown Name (Unknown Nick)", fWindow->Title());
	std::vector<Cells> rows = Rows(3);
	ASSERT_EQ(3u, rows.size());
	EXPECT_EQ("Unknown Name", rows[0].texts[0]);
	EXPECT_EQ("Unknown Name", rows[1].texts[0]);
	EXPECT_EQ("You", rows[2].texts[0]);
}

// Icons come from the protocol add-ons by their exact file name, one bitmap per add-on
// shared by its rows; an add-on without an icon, or no add-on, leaves the cell empty. A link
// in the folder is an add-on by its own name, with the icon of the file it leads to.
TEST_F(LogWinTest, ProtocolIconsByTheAddOnsExactName)
{
	ASSERT_EQ(B_OK, IM::InstallProtocolAddOns());
	std::string protocols = test::BootFolder() + "/home/config/add-ons/parlora/protocols";
	test::WriteFile(protocols + "/plain", "");
	ASSERT_EQ(0, symlink("aim", (protocols + "/linked").c_str()));
	BMessage noProtocol = Record(kIMMessageReceived, "none", 600);
	noProtocol.RemoveName(kIMProtocolField);
	Open({Record(kIMMessageReceived, "a", 100, "jabber"),
		  Record(kIMMessageReceived, "b", 200, "aim"),
		  Record(kIMMessageReceived, "c", 300, "jabber"),
		  Record(kIMMessageReceived, "d", 400, "Jabber"),
		  Record(kIMMessageReceived, "e", 500, "plain"), noProtocol,
		  Record(kIMMessageReceived, "g", 700, "nosuch"),
		  Record(kIMMessageReceived, "h", 800, "linked")});
	std::vector<Cells> rows = Rows(8);
	ASSERT_EQ(8u, rows.size());
	ASSERT_NE(nullptr, rows[0].icon);
	EXPECT_EQ(BRect(0, 0, 15, 15), rows[0].icon->Bounds());
	EXPECT_EQ(B_CMAP8, rows[0].icon->ColorSpace());
	ASSERT_NE(nullptr, rows[1].icon);
	EXPECT_NE(rows[0].icon, rows[1].icon);
	EXPECT_EQ(rows[0].icon, rows[2].icon);
	for (size_t i = 3; i < 7; i++)
		EXPECT_EQ(nullptr, rows[i].icon) << rows[i].texts[1];
	ASSERT_NE(nullptr, rows[7].icon);
	EXPECT_EQ(BRect(0, 0, 15, 15), rows[7].icon->Bounds());
	// Narrowed as far as it goes, the column is as wide as an icon.
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_FLOAT_EQ(rows[0].icon->Bounds().Width() + 1, List()->ColumnAt(1)->MinWidth());
	fWindow->Unlock();
}

// The Date column shows the longest format that fits: at its own width the third one, and
// narrowed, each shorter one in turn down to "%m/%d/%y", which its minimum width shows whole.
TEST_F(LogWinTest, TheDateColumnNarrowsItsFormat)
{
	const time_t kWhen = 1767225600 + 13 * 3600 + 5 * 60; // 2026-01-01 (UTC), past noon
	Open({Record(kIMMessageReceived, "hi", kWhen)});
	Rows(1);
	ASSERT_TRUE(fWindow->Lock());
	BColumnListView* list = List();
	BColumn* date = list->ColumnAt(0);
	BField* field = list->RowAt(0)->GetField(0);
	BString text;
	ASSERT_TRUE(date->GetFieldText(field, *be_plain_font, &text));
	EXPECT_EQ(test::LocalTime(kWhen, "%a, %b %d %Y, %I:%M %p"), text.String());
	for (const char* format : {"%b %d %Y, %I:%M %p", "%m/%d/%y, %I:%M %p", "%m/%d/%y"}) {
		std::string expected = test::LocalTime(kWhen, format);
		date->SetWidth(be_plain_font->StringWidth(expected.c_str()) + 20);
		ASSERT_TRUE(date->GetFieldText(field, *be_plain_font, &text));
		EXPECT_EQ(expected, text.String()) << format;
	}
	date->SetWidth(date->MinWidth());
	ASSERT_TRUE(date->GetFieldText(field, *be_plain_font, &text));
	EXPECT_EQ(test::LocalTime(kWhen, "%m/%d/%y"), text.String()) << "at width " << date->Width();
	fWindow->Unlock();
}

// What a user sees of the columns at their own widths, narrowed as far as they go and
// widened as far as they go: the titles and the widest kind whole where there is room, the
// date in the longest format that the width is made for, and a name or a text too long for
// its column cut at its end within the column.
TEST_F(LogWinTest, TheColumnsShowTheirTextsAtEveryWidth)
{
	const time_t kWhen = test::LocalWhen(2026, 1, 1, 13);
	test::PersonAttributes attributes;
	attributes.name = "Annabel Beatrice Cornelia Dorothea Evangeline Fitzgerald";
	Open({Record(kIMMessageReceived, "hi", kWhen), Record(kIMStatusChanged, "away", kWhen + 60),
		  Record(kIMMessageSent, std::string(200, 'w'), kWhen + 120)},
		 attributes);
	Rows(3);

	struct Case
	{
		const char* name;
		float width; // asked of every column, which keeps within its bounds; 0 for its own
		const char* dateFormat;
		std::vector<std::string> wholeTitles;
		std::vector<std::string> wholeCells;
		std::vector<int32> cutColumns; // where a too long text is on screen, to be seen cut
	};
	const Case kCases[] = {
		{"own widths",
		 0,
		 "%a, %b %d %Y, %I:%M %p",
		 {"Date", "Protocol", "Sender", "Contents", "Type"},
		 {"You", "MSG", "STATUS"},
		 {2, 3}},
		{"narrowed",
		 1,
		 "%m/%d/%y",
		 {"Date", "Sender", "Contents", "Type"},
		 {"You", "MSG", "STATUS"},
		 {2, 3}},
		// The Contents column then reaches beyond the window.
		{"widened",
		 100000,
		 "%A, %B %d %Y, %I:%M:%S %p",
		 {"Date", "Protocol", "Sender"},
		 {"You"},
		 {2}},
	};
	auto describe = [](const std::vector<Drawn>& drawn) {
		std::string lines;
		for (const Drawn& string : drawn)
			lines += string.view + " " + std::to_string(string.x) + " " + string.text + "\n";
		return lines;
	};
	auto find = [](const std::vector<Drawn>& drawn, const char* view, const std::string& start) {
		for (const Drawn& string : drawn) {
			if (string.view == view && string.text.compare(0, start.size(), start) == 0)
				return &string;
		}
		return static_cast<const Drawn*>(NULL);
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(fWindow->Lock());
		for (int32 i = 0; c.width > 0 && i < List()->CountColumns(); i++)
			List()->ColumnAt(i)->SetWidth(c.width);
		fWindow->Unlock();
		std::vector<Drawn> drawn;
		const std::string date = test::LocalTime(kWhen, c.dateFormat);
		ASSERT_TRUE(test::WaitFor([&] {
			drawn = DrawnTexts();
			return find(drawn, "rows_view", date) != NULL;
		})) << "no date drawn as "
			<< date << ":\n"
			<< describe(drawn);
		for (const std::string& when : {date, test::LocalTime(kWhen + 60, c.dateFormat),
										test::LocalTime(kWhen + 120, c.dateFormat)}) {
			const Drawn* shown = find(drawn, "rows_view", when);
			EXPECT_TRUE(shown != NULL && shown->text == when) << when << ":\n" << describe(drawn);
		}
		for (const std::string& title : c.wholeTitles) {
			const Drawn* shown = find(drawn, "title_view", title);
			EXPECT_TRUE(shown != NULL && shown->text == title) << title << ":\n" << describe(drawn);
		}
		for (const std::string& cell : c.wholeCells) {
			const Drawn* shown = find(drawn, "rows_view", cell);
			EXPECT_TRUE(shown != NULL && shown->text == cell) << cell << ":\n" << describe(drawn);
		}
		for (int32 index : c.cutColumns) {
			ASSERT_TRUE(fWindow->Lock());
			BColumn* column = List()->ColumnAt(index);
			BString title;
			column->GetColumnName(&title);
			float width = column->Width();
			fWindow->Unlock();
			const Drawn* heading = find(drawn, "title_view", title.String());
			const Drawn* cut = find(drawn, "rows_view", index == 2 ? "Ann" : "www");
			ASSERT_TRUE(heading != NULL && cut != NULL) << title.String() << ":\n"
														<< describe(drawn);
			EXPECT_EQ(heading->x, cut->x)
				<< title.String() << ": the cut text stands in its column";
			EXPECT_EQ("…", cut->text.substr(cut->text.size() - 3)) << cut->text;
			EXPECT_LT(be_plain_font->StringWidth(cut->text.c_str()), width) << cut->text;
		}
	}
}

// Closing the window while a long log loads ends the window at once; the thread reads on
// by itself and ends.
TEST_F(LogWinTest, ClosingWhileLoadingEndsTheWindow)
{
	std::vector<BMessage> records;
	for (int32 i = 0; i < 50000; i++)
		records.push_back(Record(kIMMessageReceived, "text " + std::to_string(i), 1000000 - i));
	Open(records);
	ASSERT_TRUE(test::WaitFor([&] { return CountRows() > 0; }));
	ASSERT_EQ(B_OK, fMessenger.SendMessage(B_QUIT_REQUESTED));
	EXPECT_TRUE(test::WaitFor([&] { return !fMessenger.IsValid(); })) << "the window stayed";
	EXPECT_TRUE(test::WaitFor([] { return find_thread("LogViewApp: Lister") < 0; }))
		<< "the loading thread never ended";
	EXPECT_TRUE(be_app_messenger.IsValid());
}
