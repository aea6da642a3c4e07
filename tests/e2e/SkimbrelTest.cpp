// skimbrel as a user meets it: started through be-open, the file manager's add-on and by
// hand, on People files made by be-person and logs written by quillet from the IM server's
// events, looked at and driven with be-inspect.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <TypeConstants.h>

#include <AppDefs.h>

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "LogFixture.h"
#include "MessageSupport.h"
#include "ServerLink.h"
#include "TestSupport.h"
#include "XvfbServer.h"

using test::Lines;

namespace {

const char* const kSignature = "application/x-vnd.Quendra.skimbrel";
const char* const kFrame = "40,40,600,400";

test::RunResult
Inspect(const std::vector<std::string>& args)
{
	std::vector<std::string> argv = {"be-inspect"};
	argv.insert(argv.end(), args.begin(), args.end());
	return test::Run(argv);
}

// The tab-separated fields of a line of be-inspect.
std::vector<std::string>
Fields(const std::string& line)
{
	std::vector<std::string> fields;
	size_t start = 0, tab;
	while ((tab = line.find('\t', start)) != std::string::npos) {
		fields.push_back(line.substr(start, tab - start));
		start = tab + 1;
	}
	fields.push_back(line.substr(start));
	return fields;
}

struct Window
{
	std::string id, title, frame;
	bool shown;
};

// Each test on the headless display and, where Xvfb is installed, on SDL under it.
class SkimbrelTest : public testing::TestWithParam<const char*>
{
protected:
	void SetUp() override
	{
		if (strcmp(GetParam(), "sdl") == 0)
			BE_START_XVFB_OR_SKIP(fXvfb);
		setenv("BE_DISPLAY", GetParam(), 1);
		std::string boot = test::MakeTempFolder("boot");
		setenv("BE_BOOT", boot.c_str(), 1);
		fPeople = boot + "/home/people";
		std::filesystem::create_directories(fPeople);
		// As the installation does: the viewer is the application for People files.
		test::RunResult registered =
			test::Run({"be-rescomp", "--register", test::BinPath("skimbrel")});
		ASSERT_EQ(0, registered.status) << registered.err;
	}

	void TearDown() override
	{
		pid_t viewer = ViewerPid();
		if (viewer > 0) {
			kill(viewer, SIGTERM);
			EXPECT_TRUE(test::WaitFor([&] { return ViewerPid() < 0; })) << "skimbrel stayed";
		}
		test::Stop(fLogger);
		test::Stop(fServer);
	}

	pid_t ViewerPid()
	{
		for (const std::string& line : Lines(Inspect({"apps"}).out)) {
			std::vector<std::string> fields = Fields(line);
			if (fields.size() == 2 && fields[1] == kSignature)
				return atoi(fields[0].c_str());
		}
		return -1;
	}

	std::vector<Window> Windows()
	{
		std::vector<Window> windows;
		for (const std::string& line : Lines(Inspect({"windows"}).out)) {
			std::vector<std::string> parts = Fields(line);
			if (parts.size() >= 5 && parts[1] == kSignature)
				windows.push_back({parts[0], parts[2], parts[3], parts[4] == "shown"});
		}
		return windows;
	}

	std::vector<Window> WindowsTitled(const std::string& prefix)
	{
		std::vector<Window> found;
		for (const Window& window : Windows()) {
			if (window.title.compare(0, prefix.size(), prefix) == 0)
				found.push_back(window);
		}
		return found;
	}

	// Waits until the viewer shows exactly count log windows and no alert, or an alert. A
	// window is listed from its start on, hidden until it has its title: each must be shown.
	bool WaitForLogWindows(size_t count)
	{
		return test::WaitFor([&] {
			std::vector<Window> windows = WindowsTitled("Parlora - Log Viewer");
			return windows.size() == count &&
				   std::all_of(windows.begin(), windows.end(),
							   [](const Window& window) { return window.shown; }) &&
				   WindowsTitled("Invalid").empty();
		});
	}

	// The window's rows as be-inspect prints them, once there are count of them.
	std::vector<std::string> WaitForRows(const Window& window, size_t count)
	{
		std::vector<std::string> rows;
		EXPECT_TRUE(test::WaitFor([&] {
			rows = Lines(Inspect({"rows", window.id, "Listing"}).out);
			return rows.size() == count;
		})) << rows.size()
			<< " rows";
		return rows;
	}

	std::string Person(const std::string& name, test::PersonAttributes attributes)
	{
		attributes.name = name;
		return test::MakePerson(name, attributes);
	}

	// A People file whose log folder holds one record.
	std::string PersonWithLog(const std::string& name)
	{
		test::PersonAttributes attributes;
		attributes.logFolder = "log-" + name;
		test::WriteFile(test::MakeLogFolder(attributes.logFolder) + "/20260101.binlog",
						test::Records({test::Record(4, "hello from " + name, 1767225600)}));
		return Person(name, attributes);
	}

	void Open(const std::vector<std::string>& files)
	{
		std::vector<std::string> argv = {"be-open", "--app", kSignature};
		argv.insert(argv.end(), files.begin(), files.end());
		test::RunResult opened = test::Run(argv);
		ASSERT_EQ(0, opened.status) << opened.err;
	}

	// The IM server and quillet running with quillet's store made, and Ann's People file with
	// her jabber address, so that what Post sends for her is logged.
	void StartLoggingAnn()
	{
		fServer = test::Spawn({"parlora-server"});
		ASSERT_TRUE(test::WaitFor([] {
			BMessenger server;
			return IM::GetServer(&server, false) == B_OK;
		})) << "parlora-server did not come up";
		fLogger = test::Spawn({"quillet"});
		fStore = std::string(getenv("BE_BOOT")) + "/home/Logs/IM/binlog";
		ASSERT_TRUE(test::WaitFor([&] { return std::filesystem::is_directory(fStore); }))
			<< "quillet never made its store root";
		fAnn = fPeople + "/Ann";
		ASSERT_EQ(0, test::Run({"be-person", "--name", "Ann", "--nickname", "ann", "--connections",
								"jabber:ann@example.org", fAnn})
						 .status);
	}

	// parlora-post with its event kind first, then Ann's contact, then the rest of args.
	void Post(std::vector<std::string> args)
	{
		const std::vector<std::string> contact = {"--contact", fAnn,   "--protocol",
												  "jabber",	   "--id", "ann@example.org"};
		args.insert(args.begin(), "parlora-post");
		args.insert(args.begin() + 2, contact.begin(), contact.end());
		test::RunResult posted = test::Run(args);
		ASSERT_EQ(0, posted.status) << posted.err;
	}

	test::XvfbServer fXvfb;
	std::string fPeople;
	std::string fStore;
	std::string fAnn;
	int fServer = -1;
	int fLogger = -1;
};

} // namespace

// The server and quillet log a conversation; be-open on the People file opens its window,
// whose rows are exactly the logged records, oldest first.
TEST_P(SkimbrelTest, ShowsTheLoggedConversation)
{
	ASSERT_NO_FATAL_FAILURE(StartLoggingAnn());
	Post({"status", "--status", "online", "--old-status", "offline"});
	Post({"message", "--text", "Are you coming tonight?"});
	Post({"sent", "--text", "Yes, at eight."});

	std::vector<BMessage> records;
	ASSERT_TRUE(test::WaitFor([&] {
		records.clear();
		std::error_code error;
		for (const auto& contactFolder : std::filesystem::directory_iterator(fStore, error))
			for (const auto& day : std::filesystem::directory_iterator(contactFolder, error))
				for (const BMessage& record : test::ReadMessages(day.path()))
					records.push_back(record);
		return records.size() == 3;
	})) << records.size()
		<< " records";

	ASSERT_EQ(0, test::Run({"be-open", fAnn}).status);
	ASSERT_TRUE(WaitForLogWindows(1));
	Window window = WindowsTitled("Parlora - Log Viewer")[0];
	EXPECT_EQ("Parlora - Log Viewer: Ann (ann)", window.title);
	EXPECT_EQ(kFrame, window.frame);

	// A Date cell shows the longest of its formats that fits the column.
	const char* const kDateFormats[] = {"%A, %B %d %Y, %I:%M:%S %p", "%a, %b %d %Y, %I:%M:%S %p",
										"%a, %b %d %Y, %I:%M %p",	 "%b %d %Y, %I:%M %p",
										"%m/%d/%y, %I:%M %p",		 "%m/%d/%y"};
	const std::vector<std::string> kCells[] = {
		{"[16x16]", "Ann", "online", "STATUS"},
		{"[16x16]", "Ann", "Are you coming tonight?", "MSG"},
		{"[16x16]", "You", "Yes, at eight.", "MSG"},
	};
	std::vector<std::string> rows = WaitForRows(window, 3);
	for (size_t i = 0; i < rows.size() && i < 3; i++) {
		std::vector<std::string> cells = Fields(rows[i]);
		ASSERT_EQ(5u, cells.size()) << rows[i];
		time_t when = records[i].GetInt32("time_t", 0);
		bool dated = false;
		for (const char* format : kDateFormats)
			dated = dated || cells[0] == test::LocalTime(when, format);
		EXPECT_TRUE(dated) << cells[0];
		EXPECT_EQ(kCells[i], std::vector<std::string>(cells.begin() + 1, cells.end()));
	}
}

// One message with three files: three windows at one frame; a text file among them is
// passed over without a word, and a file given twice opens twice.
TEST_P(SkimbrelTest, OneWindowPerContactFileAtOneFrame)
{
	std::string text = fPeople + "/notes.txt";
	test::WriteFile(text, "not a contact");
	Open({PersonWithLog("Ann"), text, PersonWithLog("Bob"), fPeople + "/Ann"});
	ASSERT_TRUE(WaitForLogWindows(3));
	std::vector<std::string> titles;
	for (const Window& window : WindowsTitled("Parlora - Log Viewer")) {
		EXPECT_EQ(kFrame, window.frame);
		titles.push_back(window.title);
	}
	std::sort(titles.begin(), titles.end());
	EXPECT_EQ((std::vector<std::string>{"Parlora - Log Viewer: Ann (ann)",
										"Parlora - Log Viewer: Ann (ann)",
										"Parlora - Log Viewer: Bob (ann)"}),
			  titles);
}

// A file whose type is not exactly "application/x-person" (with its NUL) is passed over
// silently; the contact that follows in the same message still opens.
TEST_P(SkimbrelTest, FilesOfAnotherTypeArePassedOverSilently)
{
	std::vector<std::string> files;
	const std::string kTypes[] = {std::string("application/x-perso\0", 20),
								  std::string("application/x-person", 20),
								  std::string("application/x-persons\0", 22)};
	for (size_t i = 0; i < std::size(kTypes); i++) {
		test::PersonAttributes attributes;
		attributes.type = false;
		attributes.logFolder = "any";
		std::string path = Person("odd" + std::to_string(i), attributes);
		BNode node(path.c_str());
		ASSERT_EQ((ssize_t)kTypes[i].size(), node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0,
															kTypes[i].data(), kTypes[i].size()));
		files.push_back(path);
	}
	test::PersonAttributes untyped;
	untyped.type = false;
	files.push_back(Person("untyped", untyped));
	files.push_back(PersonWithLog("Ann"));
	Open(files);
	ASSERT_TRUE(WaitForLogWindows(1));
	EXPECT_EQ("Parlora - Log Viewer: Ann (ann)", WindowsTitled("Parlora - Log Viewer")[0].title);
}

// A contact without either attribute gets the alert, which Escape dismisses, and no window.
TEST_P(SkimbrelTest, AContactWithoutALogGetsTheAlert)
{
	struct Case
	{
		const char* name;
		bool connections;
		bool logFolder;
	};
	for (const Case& c : {Case{"NoFolder", true, false}, Case{"NoConnections", false, true}}) {
		test::PersonAttributes attributes;
		attributes.connections = c.connections;
		attributes.logFolder = c.logFolder ? "log-x" : "";
		Open({Person(c.name, attributes)});
		std::vector<Window> alerts;
		ASSERT_TRUE(test::WaitFor([&] { return !(alerts = WindowsTitled("Invalid")).empty(); }))
			<< c.name;
		std::string tree = Inspect({"tree", alerts[0].id}).out;
		EXPECT_NE(std::string::npos, tree.find("This People file contains no Logs")) << tree;
		EXPECT_NE(std::string::npos, tree.find("Bummer!")) << tree;
		// Under SDL the window system gives the alert the focus a moment after it shows; until
		// then be-inspect finds no window for the key and delivers nothing.
		ASSERT_TRUE(test::WaitFor([&] {
			return Inspect({"key", "Escape"}).status == 0;
		})) << Inspect({"key", "Escape"}).err;
		EXPECT_TRUE(test::WaitFor([&] { return WindowsTitled("Invalid").empty(); })) << c.name;
		EXPECT_TRUE(WindowsTitled("Parlora - Log Viewer").empty()) << c.name;
	}
}

// Closing the last window leaves the viewer running, and it takes further files.
TEST_P(SkimbrelTest, KeepsRunningWithoutWindows)
{
	std::string ann = PersonWithLog("Ann");
	Open({ann});
	ASSERT_TRUE(WaitForLogWindows(1));
	pid_t viewer = ViewerPid();
	ASSERT_EQ(0, Inspect({"close", WindowsTitled("Parlora - Log Viewer")[0].id}).status);
	ASSERT_TRUE(WaitForLogWindows(0));
	EXPECT_EQ(viewer, ViewerPid());
	Open({ann});
	EXPECT_TRUE(WaitForLogWindows(1));
	EXPECT_EQ(viewer, ViewerPid());

	// With no window left, the Deskbar's quit item is how it ends.
	ASSERT_EQ(0, Inspect({"close", WindowsTitled("Parlora - Log Viewer")[0].id}).status);
	ASSERT_TRUE(WaitForLogWindows(0));
	test::RunResult quit = Inspect({"quit", std::to_string(viewer)});
	ASSERT_EQ(0, quit.status) << quit.err;
	EXPECT_TRUE(test::WaitFor([&] { return ViewerPid() < 0; })) << "skimbrel stayed";
}

// The quit request by signature closes the windows that are open, and the viewer ends.
TEST_P(SkimbrelTest, QuitsWhenAskedBySignature)
{
	Open({PersonWithLog("Ann")});
	ASSERT_TRUE(WaitForLogWindows(1));
	test::RunResult quit = Inspect({"quit", kSignature});
	ASSERT_EQ(0, quit.status) << quit.err;
	EXPECT_TRUE(test::WaitFor([&] { return ViewerPid() < 0; })) << "skimbrel stayed";

	for (const char* nobody : {kSignature, "application/x-vnd.nobody", "999999999"}) {
		test::RunResult refused = Inspect({"quit", nobody});
		EXPECT_EQ(1, refused.status) << nobody;
		EXPECT_EQ("be-inspect: no application runs as " + std::string(nobody) + "\n", refused.err);
	}
}

// The file manager's route: be-addon loads the add-on module and calls its process_refs,
// which launches the viewer with the files, or hands them to the one running.
TEST_P(SkimbrelTest, TheFileManagersAddOnOpensTheFiles)
{
	std::string addOn = std::string(BE_BIN_DIR) + "/../add-ons/Tracker/skimbrel.so";
	std::string ann = PersonWithLog("Ann"), bob = PersonWithLog("Bob");
	test::RunResult run = test::Run({"be-addon", addOn, ann, bob});
	ASSERT_EQ(0, run.status) << run.err;
	ASSERT_TRUE(WaitForLogWindows(2));
	pid_t viewer = ViewerPid();

	run = test::Run({"be-addon", addOn, ann});
	ASSERT_EQ(0, run.status) << run.err;
	EXPECT_TRUE(WaitForLogWindows(3));
	EXPECT_EQ(viewer, ViewerPid());
}

// A second skimbrel started by hand hands its arguments to the running one, as the platform
// does, and ends; the viewer ignores arguments, so no window opens.
TEST_P(SkimbrelTest, ASecondStartByHandEndsAtOnce)
{
	std::string ann = PersonWithLog("Ann");
	Open({ann});
	ASSERT_TRUE(WaitForLogWindows(1));
	pid_t viewer = ViewerPid();
	test::RunResult second = test::Run({"skimbrel", ann});
	EXPECT_EQ(0, second.status) << second.err;
	EXPECT_EQ(viewer, ViewerPid());
	Open({ann});
	EXPECT_TRUE(WaitForLogWindows(2));
}

// A log folder as hostile input: a FIFO, a record whose code is the platform's own quit
// request, a record with a length field too long. The rows are the event records that read
// whole, and the window stays.
TEST_P(SkimbrelTest, ALogFolderShowsOnlyItsEventRecords)
{
	test::PersonAttributes attributes;
	attributes.logFolder = "log-hostile";
	std::string folder = test::MakeLogFolder(attributes.logFolder);
	ASSERT_EQ(0, mkfifo((folder + "/20260101.binlog").c_str(), 0644));
	std::string damaged = test::Flattened(test::Record(4, "damaged", 1767225700));
	uint32 size;
	memcpy(&size, &damaged[8], 4); // the R5 header's flattened size, little-endian
	size += 30;
	memcpy(&damaged[8], &size, 4);
	BMessage quit(B_QUIT_REQUESTED);
	quit.AddInt32("time_t", 1767225650);
	test::WriteFile(folder + "/20260102.binlog",
					test::Records({test::Record(4, "first", 1767225600), quit}) + damaged +
						test::Records({test::Record(3, "after the damage", 1767225800)}));
	Open({Person("Ann", attributes)});
	ASSERT_TRUE(WaitForLogWindows(1));
	Window window = WindowsTitled("Parlora - Log Viewer")[0];

	std::vector<std::string> rows = WaitForRows(window, 2);
	ASSERT_EQ(2u, rows.size());
	EXPECT_EQ("first", Fields(rows[0])[3]);
	EXPECT_EQ("after the damage", Fields(rows[1])[3]);
	EXPECT_EQ(1u, WindowsTitled("Parlora - Log Viewer").size());
}

// The loading thread ends once its window is closed, even in the middle of a file it would
// read for hours; the viewer runs on.
TEST_P(SkimbrelTest, TheLoadingThreadEndsWithItsWindow)
{
	test::PersonAttributes attributes;
	attributes.logFolder = "log-endless";
	std::string day = test::MakeLogFolder(attributes.logFolder) + "/20260101.binlog";
	test::WriteFile(day, test::Records({test::Record(4, "first", 1767225600)}));
	ASSERT_EQ(0, truncate(day.c_str(), (off_t)1 << 40)) << strerror(errno);
	Open({Person("Ann", attributes)});
	ASSERT_TRUE(WaitForLogWindows(1));
	pid_t viewer = ViewerPid();
	// The thread's name as Linux keeps it: its first 15 bytes.
	auto loaders = [&] {
		int count = 0;
		std::error_code error;
		std::string tasks = "/proc/" + std::to_string(viewer) + "/task";
		for (const auto& task : std::filesystem::directory_iterator(tasks, error))
			count += test::ReadFile(task.path() / "comm") == "LogViewApp: Lis\n";
		return count;
	};
	ASSERT_TRUE(test::WaitFor([&] { return loaders() == 1; })) << "no loading thread";

	ASSERT_EQ(0, Inspect({"close", WindowsTitled("Parlora - Log Viewer")[0].id}).status);
	ASSERT_TRUE(WaitForLogWindows(0));
	EXPECT_TRUE(test::WaitFor([&] { return loaders() == 0; })) << "the loading thread went on";
	EXPECT_EQ(viewer, ViewerPid());
}

namespace {

std::string
FullDate(int32 when)
{
	return test::LocalTime(when, "%A, %B %d %Y, %I:%M:%S %p");
}

// The contents of rows as be-inspect prints them.
std::vector<std::string>
ContentsOf(const std::vector<std::string>& rows)
{
	std::vector<std::string> contents;
	for (const std::string& row : rows) {
		std::vector<std::string> cells = Fields(row);
		contents.push_back(cells.size() == 5 ? cells[3] : row);
	}
	return contents;
}

} // namespace

// A user's road through a log without the mouse: the keys reach the list at once, Command+C
// (or Control+C) copies rows, Command+F finds in any case and by date, Command+G goes to
// the next match, Escape brings every row back with the selection kept, Return opens the
// record whole.
TEST_P(SkimbrelTest, FindsCopiesAndOpensRecordsFromTheKeyboard)
{
	const int32 kWhen[] = {
		int32(test::LocalWhen(2026, 12, 19, 23)), int32(test::LocalWhen(2026, 12, 20, 9)),
		int32(test::LocalWhen(2026, 12, 20, 18)), int32(test::LocalWhen(2026, 12, 21, 8))};
	BMessage status = test::Record(5, "away", kWhen[2]);
	status.AddString("old_status", "online");
	test::PersonAttributes attributes;
	attributes.logFolder = "log-find";
	test::WriteFile(test::MakeLogFolder(attributes.logFolder) + "/20261219.binlog",
					test::Records({test::Record(4, "Grüße aus Zürich", kWhen[0]),
								   test::Record(3, "see you at FIVE", kWhen[1]), status,
								   test::Record(4, "ΣΑΣ ευχαριστώ", kWhen[3], "icq")}));
	Open({Person("Ann", attributes)});
	ASSERT_TRUE(WaitForLogWindows(1));
	Window window = WindowsTitled("Parlora - Log Viewer")[0];
	WaitForRows(window, 4);
	auto clipboard = [] { return Inspect({"clipboard"}).out; };
	auto rows = [&](size_t count) { return ContentsOf(WaitForRows(window, count)); };
	auto texts = [&](const std::string& id) { return Inspect({"texts", id}).out; };

	// No click: Down selects the first row, End the last; Control+C as Command+C.
	ASSERT_EQ(0, Inspect({"key", "Down"}).status);
	ASSERT_EQ(0, Inspect({"key", "c", "command"}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		return clipboard() == FullDate(kWhen[0]) + "\tAnn\tGrüße aus Zürich\tMSG\n";
	})) << clipboard();
	ASSERT_EQ(0, Inspect({"key", "End"}).status);
	ASSERT_EQ(0, Inspect({"key", "c", "control"}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		return clipboard() == FullDate(kWhen[3]) + "\tAnn\tΣΑΣ ευχαριστώ\tMSG\n";
	})) << clipboard();

	// The find bar, as the user types.
	ASSERT_EQ(0, Inspect({"key", "f", "command"}).status);
	ASSERT_EQ(0, Inspect({"type", "ZÜRICH"}).status);
	EXPECT_EQ(rows(1), (std::vector<std::string>{"Grüße aus Zürich"}));
	EXPECT_TRUE(test::WaitFor([&] {
		return texts(window.id).find("\t1 of 4") != std::string::npos;
	})) << texts(window.id);
	const std::pair<const char*, std::vector<std::string>> kFinds[] = {
		{"σας", {"ΣΑΣ ευχαριστώ"}},
		{"since:2026-12-20 until:2026-12-20", {"see you at FIVE", "away"}},
		{"until:2026-12-20 ann", {"Grüße aus Zürich", "away"}},
		{"nothing like it", {}},
	};
	for (const auto& [typed, found] : kFinds) {
		// Command+F again selects the bar's text, which the typing replaces.
		ASSERT_EQ(0, Inspect({"key", "f", "control"}).status);
		ASSERT_EQ(0, Inspect({"type", typed}).status);
		EXPECT_EQ(rows(found.size()), found) << typed;
	}

	// Command+G selects the next match; Escape shows every row, that one still selected.
	ASSERT_EQ(0, Inspect({"key", "f", "command"}).status);
	ASSERT_EQ(0, Inspect({"type", "you"}).status);
	EXPECT_EQ(rows(1), (std::vector<std::string>{"see you at FIVE"}));
	ASSERT_EQ(0, Inspect({"key", "g", "command"}).status);
	ASSERT_EQ(0, Inspect({"key", "Escape"}).status);
	rows(4);
	EXPECT_TRUE(test::WaitFor([&] { return texts(window.id).find(" of 4") == std::string::npos; }))
		<< "the find bar stayed";
	ASSERT_EQ(0, Inspect({"key", "c", "command"}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		return clipboard() == FullDate(kWhen[1]) + "\tYou\tsee you at FIVE\tMSG\n";
	})) << clipboard();

	// Return opens the record; the status change shows both statuses.
	ASSERT_EQ(0, Inspect({"key", "Down"}).status);
	ASSERT_EQ(0, Inspect({"key", "Return"}).status);
	std::string title = "Ann - " + FullDate(kWhen[2]);
	ASSERT_TRUE(test::WaitFor([&] { return !WindowsTitled(title).empty(); })) << title;
	Window record = WindowsTitled(title)[0];
	std::string shown;
	for (const char* line : {"From: Ann", "Protocol: jabber", "Kind: STATUS", "Old status: online",
							 "New status: away"}) {
		EXPECT_TRUE(test::WaitFor([&] {
			shown = texts(record.id);
			return shown.find(std::string("\t") + line + "\n") != std::string::npos;
		})) << line
			<< " in " << shown;
	}
	EXPECT_NE(shown.find("\t" + FullDate(kWhen[2]) + "\n"), std::string::npos) << shown;
	// With nothing selected, a copy takes the whole record.
	ASSERT_EQ(0, Inspect({"key", "c", "command"}).status);
	EXPECT_TRUE(test::WaitFor([&] {
		return clipboard() == FullDate(kWhen[2]) +
								  "\nFrom: Ann\nProtocol: jabber\nKind: STATUS\nOld status: "
								  "online\nNew status: away\n\naway\n";
	})) << clipboard();
	ASSERT_EQ(0, Inspect({"key", "Escape"}).status);
	EXPECT_TRUE(test::WaitFor([&] { return WindowsTitled(title).empty(); }));
	EXPECT_EQ(1u, WindowsTitled("Parlora - Log Viewer").size());
}

// A long message reads whole in its record window, wrapped to the window's width.
TEST_P(SkimbrelTest, RecordWindowWrapsALongMessage)
{
	std::string message;
	for (int i = 0; i < 60; i++)
		message += "word" + std::to_string(i) + " ";
	message += "end";
	test::PersonAttributes attributes;
	attributes.logFolder = "log-long";
	test::WriteFile(test::MakeLogFolder(attributes.logFolder) + "/20260101.binlog",
					test::Records({test::Record(4, message, 1767225600)}));
	Open({Person("Ann", attributes)});
	ASSERT_TRUE(WaitForLogWindows(1));
	Window window = WindowsTitled("Parlora - Log Viewer")[0];
	WaitForRows(window, 1);
	ASSERT_EQ(0, Inspect({"key", "Down"}).status);
	ASSERT_EQ(0, Inspect({"key", "Return"}).status);
	std::string title = "Ann - " + FullDate(1767225600);
	ASSERT_TRUE(test::WaitFor([&] { return !WindowsTitled(title).empty(); })) << title;
	Window record = WindowsTitled(title)[0];
	std::string tree;
	ASSERT_TRUE(test::WaitFor([&] {
		tree = Inspect({"tree", record.id}).out;
		return tree.find("\tContents\t") != std::string::npos;
	})) << tree;
	EXPECT_NE(tree.find("\t" + message + "\n"), std::string::npos) << tree;
	// Shown as several lines, none wider than the window, and together the whole message.
	std::string joined;
	int lines = 0;
	for (const std::string& line : Lines(Inspect({"texts", record.id}).out)) {
		std::vector<std::string> fields = Fields(line);
		if (fields.size() == 3 && fields[0] == "Contents") {
			joined += fields[2];
			lines++;
		}
	}
	EXPECT_GT(lines, 3);
	EXPECT_EQ(joined, message);
}

// While the window is open, what the logger appends to a day file, and a new day file, show
// once each at their place by date; the folder's removal ends the following quietly.
TEST_P(SkimbrelTest, FollowsTheLogLive)
{
	ASSERT_NO_FATAL_FAILURE(StartLoggingAnn());
	Post({"message", "--text", "before the window"});
	std::string folder;
	ASSERT_TRUE(test::WaitFor([&] {
		std::error_code error;
		for (const auto& entry : std::filesystem::directory_iterator(fStore, error))
			folder = entry.path();
		return !folder.empty();
	}));
	ASSERT_EQ(0, test::Run({"be-open", fAnn}).status);
	ASSERT_TRUE(WaitForLogWindows(1));
	Window window = WindowsTitled("Parlora - Log Viewer")[0];
	WaitForRows(window, 1);

	Post({"sent", "--text", "while it is open"});
	Post({"message", "--text", "and once more"});
	EXPECT_EQ(ContentsOf(WaitForRows(window, 3)),
			  (std::vector<std::string>{"before the window", "while it is open", "and once more"}));

	// A day file of its own, from an earlier day, stands first.
	test::WriteFile(folder + "/20200101.binlog",
					test::Records({test::Record(4, "from an older day", 1577880000)}));
	EXPECT_EQ(ContentsOf(WaitForRows(window, 4)),
			  (std::vector<std::string>{"from an older day", "before the window",
										"while it is open", "and once more"}));
	// Nothing came twice: one more record makes five rows, not more.
	Post({"message", "--text", "the last"});
	EXPECT_EQ(WaitForRows(window, 5).size(), 5u);

	std::filesystem::remove_all(folder);
	Post({"message", "--text", "after the folder went"});
	EXPECT_EQ(WaitForRows(window, 5).size(), 5u);
	EXPECT_EQ(1u, WindowsTitled("Parlora - Log Viewer").size());
}

INSTANTIATE_TEST_SUITE_P(Display, SkimbrelTest, testing::Values("headless", "sdl"),
						 [](const testing::TestParamInfo<const char*>& info) {
							 return std::string(info.param);
						 });
