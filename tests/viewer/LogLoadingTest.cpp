// The loading walk: which records of a contact's log folder reach the window, and every way
// in which a folder, a file or a record fails.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IMEvents.h"
#include "LogFixture.h"
#include "LogFollower.h"
#include "LogLoading.h"
#include "MessageSupport.h"
#include "SameContent.h"
#include "TestSupport.h"

using test::Flattened;
using test::Record;
using test::Records;

namespace {

const uint32 kDone = 'done';

// Stands in for the window: keeps every message it is sent, up to a closing kDone, and apart
// from the records what the walk tells of its progress.
class Collector : public BLooper
{
public:
	Collector() : BLooper("collector") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (message->what == kDone)
			fDone = true;
		else if (message->what == kLogFileLoaded || message->what == kLogLoadEnded)
			fProgress.push_back(*message);
		else
			fReceived.push_back(*message);
	}

	std::vector<BMessage> Progress()
	{
		Received();
		std::lock_guard<std::mutex> lock(fMutex);
		return fProgress;
	}

	size_t CountReceived()
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fReceived.size();
	}

	// What arrived until the walk's messages were all handled.
	std::vector<BMessage> Received()
	{
		BMessenger(this).SendMessage(kDone);
		EXPECT_TRUE(test::WaitFor([&] {
			std::lock_guard<std::mutex> lock(fMutex);
			return fDone;
		}));
		std::lock_guard<std::mutex> lock(fMutex);
		return fReceived;
	}

private:
	std::mutex fMutex;
	bool fDone = false;
	std::vector<BMessage> fReceived;
	std::vector<BMessage> fProgress;
};

std::vector<std::string>
Texts(const std::vector<BMessage>& records)
{
	std::vector<std::string> texts;
	for (const BMessage& record : records)
		texts.push_back(record.GetString(kIMMessageField, "?"));
	return texts;
}

class LogLoadingTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fCollector = new Collector();
		fFolderName = testing::UnitTest::GetInstance()->current_test_info()->name();
	}

	void TearDown() override
	{
		fCollector->Lock();
		fCollector->Quit();
	}

	// A contact whose folder is fFolderName, holding the given files in this order.
	entry_ref Person(const std::vector<std::pair<std::string, std::string>>& files)
	{
		std::string folder = test::MakeLogFolder(fFolderName);
		for (const auto& file : files)
			test::WriteFile(folder + "/" + file.first, file.second);
		test::PersonAttributes attributes;
		attributes.logFolder = fFolderName;
		return test::RefFor(test::MakePerson(fFolderName, attributes));
	}

	int32 Load(const entry_ref& person) { return LoadLog(person, BMessenger(fCollector)); }

	Collector* fCollector;
	std::string fFolderName;
};

BMessage
Message(const char* text, int32 when = 1000)
{
	return Record(kIMMessageReceived, text, when);
}

} // namespace

// Every event record goes to the window as it was stored: its code and all its fields.
// Records of other codes make no row, and are not sent at all, so that none can act on the
// window as its own message would (closing it, moving it, typing into it).
TEST_F(LogLoadingTest, SendsEachEventRecordUnchangedAndNothingElse)
{
	BMessage status = Record(kIMStatusChanged, "away", 300);
	status.AddString(kIMOldStatusField, "online");
	BMessage other('newc');
	other.AddInt32(kIMWhatField, 4);
	BMessage quit(B_QUIT_REQUESTED);
	BMessage key(B_KEY_DOWN);
	key.AddString("bytes", "q");
	std::vector<BMessage> records = {Message("one", 100), other, quit, status, key};
	entry_ref person = Person({{"20260101.binlog", Records(records)}});

	EXPECT_EQ(0, Load(person));
	std::vector<BMessage> received = fCollector->Received();
	ASSERT_EQ(2u, received.size());
	EXPECT_TRUE(test::SameContent(records[0], received[0]));
	EXPECT_TRUE(test::SameContent(records[3], received[1]));
}

TEST_F(LogLoadingTest, AnEmptyFolderSendsNothing)
{
	EXPECT_EQ(0, Load(Person({})));
	EXPECT_TRUE(fCollector->Received().empty());
}

// Three whole records and a cut fourth give three; the next file still loads, and a file
// named against the store's naming is read like the others.
TEST_F(LogLoadingTest, ACutRecordEndsOnlyItsFile)
{
	std::string cut = Flattened(Message("four"));
	cut.resize(cut.size() - 5);
	entry_ref person =
		Person({{"a", Records({Message("one"), Message("two"), Message("three")}) + cut}});
	test::WriteFile(test::MakeLogFolder(fFolderName) + "/not a day file",
					Records({Message("five")}));

	EXPECT_EQ(0, Load(person));
	std::vector<std::string> texts = Texts(fCollector->Received());
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ((std::vector<std::string>{"five", "one", "three", "two"}), texts);
}

// A damaged record costs only itself: the records after it in its file still load, and
// so do later files.
TEST_F(LogLoadingTest, ADamagedRecordCostsOnlyItself)
{
	std::string damaged = Flattened(Message("two"));
	uint32 claimed;
	memcpy(&claimed, &damaged[8], 4); // the R5 header's flattened size, little-endian
	claimed += 40;
	memcpy(&damaged[8], &claimed, 4);
	entry_ref person = Person({{"first", Flattened(Message("one")) + damaged +
											 Records({Message("three"), Message("four")})}});
	test::WriteFile(test::MakeLogFolder(fFolderName) + "/second", Records({Message("five")}));

	EXPECT_EQ(0, Load(person));
	EXPECT_EQ((std::vector<std::string>{"one", "three", "four", "five"}),
			  Texts(fCollector->Received()));
}

// Only the folder's plain files are read; anything else is passed over without waiting on
// it: a FIFO (which a reader would wait on for good), a device, a sub-folder, links.
TEST_F(LogLoadingTest, OnlyPlainFilesAreRead)
{
	entry_ref person = Person({{"b-day", Records({Message("one")})}});
	std::string folder = test::MakeLogFolder(fFolderName);
	ASSERT_EQ(0, mkfifo((folder + "/a-fifo").c_str(), 0644));
	// A device only where this process may make one.
	mknod((folder + "/a-device").c_str(), S_IFCHR | 0644, makedev(1, 5));
	ASSERT_EQ(0, mkdir((folder + "/a-sub").c_str(), 0755));
	test::WriteFile(folder + "/a-sub/inner", Records({Message("inner")}));
	ASSERT_EQ(0, symlink("/nonexistent/file", (folder + "/a-dangling").c_str()));
	ASSERT_EQ(0, symlink((folder + "/a-sub/inner").c_str(), (folder + "/a-link").c_str()));
	test::WriteFile(folder + "/c-day", Records({Message("two")}));

	EXPECT_EQ(0, Load(person));
	EXPECT_EQ((std::vector<std::string>{"one", "two"}), Texts(fCollector->Received()));
}

// The folder attribute names the same folder with or without a terminating NUL; a value
// that leads out of the store, or names no folder, loads nothing.
TEST_F(LogLoadingTest, TheFolderAttributeDecidesWhatLoads)
{
	test::MakeLogFolder("named");
	test::WriteFile(test::MakeLogFolder("named") + "/day", Records({Message("one")}));
	test::WriteFile(test::MakeLogFolder("outside") + "/day", Records({Message("escaped")}));
	struct Case
	{
		std::string stored;
		int32 result;
		size_t records;
	};
	const Case kCases[] = {
		{"named", 0, 1},
		{std::string("named\0", 6), 0, 1},
		{std::string("named\0junk", 10), 0, 1},
		{"../binlog/outside", -1, 0},
		{"..", -1, 0},
		{".", -1, 0},
		{"missing", -1, 0},
		{"", -1, 0},
	};
	int index = 0;
	for (const Case& c : kCases) {
		test::PersonAttributes attributes;
		attributes.logFolder = c.stored;
		std::string file = "attribute-" + std::to_string(index++);
		entry_ref person = test::RefFor(test::MakePerson(file, attributes));
		Collector* collector = new Collector();
		EXPECT_EQ(c.result, LoadLog(person, BMessenger(collector))) << file;
		EXPECT_EQ(c.records, collector->Received().size()) << file;
		collector->Lock();
		collector->Quit();
	}
}

namespace {

// A walk runs in a thread of its own; true when it ended before the deadline. A walk that never
// ends is left behind, and the test fails.
bool
EndsInTime(const entry_ref& person, const BMessenger& window,
		   const std::function<void()>& meanwhile = {})
{
	auto ended = std::make_shared<std::atomic<bool>>(false);
	std::thread walk([=] {
		LoadLog(person, window);
		*ended = true;
	});
	if (meanwhile)
		meanwhile();
	bool inTime = test::WaitFor([&] { return ended->load(); });
	if (inTime)
		walk.join();
	else
		walk.detach();
	return inTime;
}

// A file of a terabyte of zeros: a walk through it reads for hours.
void
WriteEndlessFile(const std::string& path, const std::string& start = "")
{
	test::WriteFile(path, start);
	ASSERT_EQ(0, truncate(path.c_str(), (off_t)1 << 40)) << strerror(errno);
}

} // namespace

// Once the window is gone the walk ends: at the first send that fails, before the next
// file, and while it searches damaged bytes for the next record.
TEST_F(LogLoadingTest, TheWalkEndsWhenTheWindowIsGone)
{
	entry_ref person = Person({{"a", Records({Message("one"), Message("two")})}});
	WriteEndlessFile(test::MakeLogFolder(fFolderName) + "/b");
	Collector* gone = new Collector();
	BMessenger target(gone);
	gone->Lock();
	gone->Quit();
	EXPECT_TRUE(EndsInTime(person, target)) << "the walk went on without its window";

	// The window goes while the walk is deep in the zeros after a record.
	std::string folder = test::MakeLogFolder("searching");
	WriteEndlessFile(folder + "/day", Records({Message("one")}));
	test::PersonAttributes attributes;
	attributes.logFolder = "searching";
	entry_ref searching = test::RefFor(test::MakePerson("searching", attributes));
	Collector* closing = new Collector();
	EXPECT_TRUE(EndsInTime(searching, BMessenger(closing), [&] {
		EXPECT_TRUE(test::WaitFor([&] { return closing->CountReceived() == 1; }));
		closing->Lock();
		closing->Quit();
	})) << "the walk searched on without its window";
}

// After each file the walk tells where its last whole record ends, so that the window reads
// on from there; after the last one, that the walk has ended.
TEST_F(LogLoadingTest, TellsHowFarEachFileWasRead)
{
	std::string whole = Records({Message("one"), Message("two")});
	std::string cut = Flattened(Message("three"));
	cut.resize(cut.size() - 5);
	entry_ref person = Person({{"20260101.binlog", whole + cut}});

	EXPECT_EQ(0, Load(person));
	std::vector<BMessage> progress = fCollector->Progress();
	ASSERT_EQ(2u, progress.size());
	EXPECT_EQ(kLogFileLoaded, progress[0].what);
	EXPECT_EQ(int64(whole.size()), progress[0].GetInt64("offset", -1));
	entry_ref ref;
	ASSERT_EQ(B_OK, progress[0].FindRef("ref", &ref));
	EXPECT_STREQ("20260101.binlog", ref.name);
	struct stat info;
	ASSERT_EQ(0, stat((test::MakeLogFolder(fFolderName) + "/20260101.binlog").c_str(), &info));
	EXPECT_EQ(int64(info.st_ino), progress[0].GetInt64("node", -1));
	EXPECT_EQ(kLogLoadEnded, progress[1].what);
}
