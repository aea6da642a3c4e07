// The binary log store's append: folder choice, day files, records, and the failures that
// must lose no earlier record.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <Node.h>
#include <String.h>
#include <TypeConstants.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "IMEvents.h"
#include "LogStore.h"
#include "MessageSupport.h"
#include "ParloraUtilities.h"
#include "TestSupport.h"

using test::Flattened;

namespace {

// The injected clock: each reading gives the next of two times, then stays at the second.
time_t sClockTimes[2];
int sClockReadings;

time_t
TestClock(time_t* result)
{
	time_t now = sClockTimes[sClockReadings < 1 ? sClockReadings : 1];
	sClockReadings++;
	if (result != NULL)
		*result = now;
	return now;
}

void
SetClock(time_t first, time_t second)
{
	sClockTimes[0] = first;
	sClockTimes[1] = second;
	sClockReadings = 0;
}

std::string
DayName(time_t when)
{
	char name[16];
	struct tm local;
	localtime_r(&when, &local);
	strftime(name, sizeof(name), "%Y%m%d.binlog", &local);
	return name;
}

std::vector<std::string>
FolderEntries(const std::string& path)
{
	std::vector<std::string> names;
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(path, error))
		names.push_back(entry.path().filename());
	return names;
}

mode_t
Mode(const std::string& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return 0;
	return info.st_mode & 07777;
}

class LogStoreTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string folder = test::MakeTempFolder("store");
		fRoot = folder + "/Logs/IM/binlog/";
		fPeople = folder + "/people";
		mkdir(fPeople.c_str(), 0755);
		fAnn = MakePerson("Ann");
		SetClock(1718000000, 1718000001);
	}

	entry_ref MakePerson(const char* name)
	{
		std::string path = fPeople + "/" + name;
		test::WriteFile(path, "");
		entry_ref ref;
		EXPECT_EQ(BEntry(path.c_str()).GetRef(&ref), B_OK);
		return ref;
	}

	BMessage Event(const entry_ref& contact, int32 kind, const char* text = "hello")
	{
		BMessage event(kIMEvent);
		event.AddInt32(kIMWhatField, kind);
		event.AddRef(kIMContactField, &contact);
		event.AddString(kIMProtocolField, "jabber");
		event.AddString(kIMIdField, "ann@example.org");
		if (kind == kIMStatusChanged) {
			event.AddString(kIMStatusField, "away");
			event.AddString(kIMOldStatusField, "online");
		} else
			event.AddString(kIMMessageField, text);
		return event;
	}

	// Appends a copy of event; returns the record it should have written.
	BMessage Append(const BMessage& event, const entry_ref& contact)
	{
		BMessage appended(event);
		fStore.Append(&appended, contact, fRoot.c_str());
		// The record's time is the second reading of the clock.
		BMessage expected(event);
		expected.AddInt32(kIMTimeField, (int32)sClockTimes[1]);
		return expected;
	}

	std::string StoredName(const entry_ref& contact)
	{
		int32 length = 0;
		char* value = ReadAttribute(BNode(&contact), kLogFolderAttribute, &length);
		std::string name = value != NULL ? std::string(value, length) : "";
		free(value);
		return name;
	}

	void StoreName(const entry_ref& contact, const std::string& name)
	{
		ASSERT_EQ(WriteAttribute(BNode(&contact), kLogFolderAttribute, name.data(), name.size(),
								 B_STRING_TYPE),
				  (int32)name.size());
	}

	std::string DayFile(const std::string& folder)
	{
		return fRoot + folder + "/" + DayName(sClockTimes[0]);
	}

	std::string fRoot;
	std::string fPeople;
	entry_ref fAnn;
	LogStore fStore{TestClock};
};

TEST_F(LogStoreTest, FirstEventOfAContact)
{
	mode_t savedMask = umask(0);
	BMessage expected = Append(Event(fAnn, kIMMessageReceived), fAnn);
	umask(savedMask);

	// A fresh name: the time piece, "_", the random piece; stored as text without a NUL.
	std::string name = StoredName(fAnn);
	EXPECT_TRUE(std::regex_match(name, std::regex("1718000000_[0-9]+"))) << name;
	attr_info info;
	ASSERT_EQ(BNode(&fAnn).GetAttrInfo(kLogFolderAttribute, &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_STRING_TYPE);
	EXPECT_EQ(info.size, (off_t)name.size());

	EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{name});
	EXPECT_EQ(FolderEntries(fRoot + name), std::vector<std::string>{DayName(1718000000)});
	EXPECT_EQ(test::ReadFile(DayFile(name)), Flattened(expected));

	// Chat logs are private, whatever the umask.
	EXPECT_EQ(Mode(fRoot), 0700u);
	EXPECT_EQ(Mode(fRoot + name), 0700u);
	EXPECT_EQ(Mode(DayFile(name)), 0600u);
}

TEST_F(LogStoreTest, LaterEventsFollowInTheSameFile)
{
	BMessage first = Append(Event(fAnn, kIMMessageReceived, "hi"), fAnn);
	std::string name = StoredName(fAnn);
	SetClock(1718000100, 1718000101);
	BMessage second = Append(Event(fAnn, kIMMessageSent, "hello back"), fAnn);
	BMessage third = Append(Event(fAnn, kIMStatusChanged), fAnn);

	EXPECT_EQ(StoredName(fAnn), name);
	EXPECT_EQ(FolderEntries(fRoot + name).size(), 1u);
	bool clean = false;
	std::vector<BMessage> records = test::ReadMessages(DayFile(name), &clean);
	ASSERT_EQ(records.size(), 3u);
	EXPECT_TRUE(clean);
	EXPECT_EQ(Flattened(records[0]), Flattened(first));
	EXPECT_EQ(Flattened(records[1]), Flattened(second));
	EXPECT_EQ(Flattened(records[2]), Flattened(third));
}

// The stored value is read by its length and cut at a NUL: with or without a terminator,
// and with bytes after one, it names the same folder.
TEST_F(LogStoreTest, StoredNameWithAndWithoutNulNamesTheSameFolder)
{
	const std::string values[] = {"contact_7", std::string("contact_7\0", 10),
								  std::string("contact_7\0junk/..", 17)};
	for (const std::string& value : values) {
		StoreName(fAnn, value);
		Append(Event(fAnn, kIMMessageReceived), fAnn);
	}
	EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{"contact_7"});
	EXPECT_EQ(test::ReadMessages(DayFile("contact_7")).size(), 3u);
}

TEST_F(LogStoreTest, NameLeadingOutOfTheStoreLogsNothing)
{
	std::filesystem::create_directories(fRoot);
	const char* names[] = {"..", ".", "../x", "a/b", "/abs"};
	for (const char* name : names) {
		SCOPED_TRACE(name);
		StoreName(fAnn, name);
		Append(Event(fAnn, kIMMessageReceived), fAnn);
		EXPECT_EQ(StoredName(fAnn), name);
		EXPECT_TRUE(FolderEntries(fRoot).empty());
		// Nothing beside the store root either.
		EXPECT_EQ(FolderEntries(fRoot + ".."), std::vector<std::string>{"binlog"});
	}
}

TEST_F(LogStoreTest, ExistingCandidateFolderIsPassedOver)
{
	srand(42);
	int taken = rand() % 32413421;
	int next = rand() % 32413421;
	ASSERT_NE(taken, next);
	std::string takenName = "1718000000_" + std::to_string(taken);
	std::filesystem::create_directories(fRoot + takenName);

	srand(42);
	Append(Event(fAnn, kIMMessageReceived), fAnn);

	std::string name = StoredName(fAnn);
	EXPECT_EQ(name, "1718000000_" + std::to_string(next));
	EXPECT_TRUE(FolderEntries(fRoot + takenName).empty());
	EXPECT_EQ(test::ReadMessages(DayFile(name)).size(), 1u);
}

TEST_F(LogStoreTest, RemovedStoreRootIsMadeAgain)
{
	Append(Event(fAnn, kIMMessageReceived), fAnn);
	std::string annFolder = StoredName(fAnn);
	std::filesystem::remove_all(fRoot);

	entry_ref bob = MakePerson("Bob");
	Append(Event(bob, kIMMessageReceived), bob);
	Append(Event(fAnn, kIMMessageSent), fAnn);

	EXPECT_EQ(Mode(fRoot), 0700u);
	EXPECT_EQ(StoredName(fAnn), annFolder);
	EXPECT_EQ(test::ReadMessages(DayFile(annFolder)).size(), 1u);
	EXPECT_EQ(test::ReadMessages(DayFile(StoredName(bob))).size(), 1u);
}

// A People file that cannot record the folder name (gone, read-only, a symbolic link, which
// holds no attributes here): every event of the run still goes to the one folder chosen
// for it; a new run (another store) chooses again.
TEST_F(LogStoreTest, NameThatCannotBeRecordedServesTheWholeRun)
{
	test::WriteFile(fPeople + "/Real", "");
	ASSERT_EQ(symlink((fPeople + "/Real").c_str(), (fPeople + "/Linked").c_str()), 0);
	struct Case
	{
		const char* name;
		std::function<void(const std::string&)> spoil;
	} cases[] = {
		{"Gone", [](const std::string& path) { unlink(path.c_str()); }},
		{"ReadOnly", [](const std::string& path) { chmod(path.c_str(), 0400); }},
		{"Linked", [](const std::string&) {}},
	};
	bool root = geteuid() == 0;
	for (const Case& c : cases) {
		if (root && strcmp(c.name, "ReadOnly") == 0)
			continue; // root writes attributes of read-only files
		SCOPED_TRACE(c.name);
		std::string path = fPeople + "/" + c.name;
		entry_ref contact;
		if (strcmp(c.name, "Linked") == 0)
			ASSERT_EQ(BEntry(path.c_str()).GetRef(&contact), B_OK);
		else
			contact = MakePerson(c.name);
		c.spoil(path);
		std::filesystem::remove_all(fRoot);

		Append(Event(contact, kIMMessageReceived), contact);
		Append(Event(contact, kIMMessageSent), contact);
		std::vector<std::string> folders = FolderEntries(fRoot);
		ASSERT_EQ(folders.size(), 1u);
		EXPECT_EQ(test::ReadMessages(DayFile(folders[0])).size(), 2u);

		LogStore nextRun(TestClock);
		BMessage event = Event(contact, kIMMessageReceived);
		nextRun.Append(&event, contact, fRoot.c_str());
		EXPECT_EQ(FolderEntries(fRoot).size(), 2u);
	}
}

// Whatever ends a day file with something other than a whole record (a crash in the middle
// of one, another program's bytes), before this run or behind its back: the file is kept
// aside whole, and the new records start a fresh day file that readers read to its end.
TEST_F(LogStoreTest, DayFileNotEndingWholeIsKeptAsideAndStartedAfresh)
{
	BMessage first = Append(Event(fAnn, kIMMessageReceived, "first"), fAnn);
	std::string name = StoredName(fAnn);
	std::string dayFile = DayFile(name);
	std::string whole = test::ReadFile(dayFile);
	struct Case
	{
		const char* name;
		std::string tail;
		bool newRun;
	} cases[] = {
		{"torn record, earlier run", Flattened(first).substr(0, 30), true},
		{"garbage, earlier run", "not a record at all", true},
		{"torn record, behind its back", Flattened(first).substr(0, 30), false},
		{"one byte, behind its back", "x", false},
	};
	int kept = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		test::WriteFile(dayFile, whole + c.tail);
		LogStore nextRun(TestClock);
		LogStore& store = c.newRun ? nextRun : fStore;
		BMessage appended = Event(fAnn, kIMMessageSent, "after");
		store.Append(&appended, fAnn, fRoot.c_str());
		kept++;

		bool clean = false;
		std::vector<BMessage> records = test::ReadMessages(dayFile, &clean);
		EXPECT_TRUE(clean);
		ASSERT_EQ(records.size(), 1u);
		EXPECT_EQ(Flattened(records[0]), Flattened(appended));
		std::string keptFile = fRoot + name + "/" + DayName(sClockTimes[0]).substr(0, 8) +
							   ".torn-" + std::to_string(kept) + ".binlog";
		EXPECT_EQ(test::ReadFile(keptFile), whole + c.tail) << "nothing is cut away";
		EXPECT_EQ(Mode(dayFile), 0600u);
		// The store reads its own file back no more: the next record follows at once.
		Append(Event(fAnn, kIMStatusChanged), fAnn);
		EXPECT_EQ(test::ReadMessages(dayFile).size(), 2u);
		std::filesystem::remove(dayFile);
	}
}

// Only plain files are appended to: a FIFO, a device or a symbolic link planted in the store
// for the day file is refused at once, never waited on nor followed.
TEST_F(LogStoreTest, PlantedNodesAreRefusedNotFollowed)
{
	StoreName(fAnn, "planted");
	std::string folder = fRoot + "planted";
	std::filesystem::create_directories(folder);
	std::string elsewhere = test::MakeTempFolder("elsewhere") + "/target";
	test::WriteFile(elsewhere, "untouched");
	std::string dayFile = DayFile("planted");
	struct Case
	{
		const char* name;
		std::function<int()> plant;
	} cases[] = {
		{"fifo", [&] { return mkfifo(dayFile.c_str(), 0600); }},
		{"device", [&] { return mknod(dayFile.c_str(), S_IFCHR | 0600, makedev(1, 3)); }},
		{"link", [&] { return symlink(elsewhere.c_str(), dayFile.c_str()); }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		if (strcmp(c.name, "device") == 0 && geteuid() != 0)
			continue; // only root makes device nodes
		ASSERT_EQ(c.plant(), 0);
		Append(Event(fAnn, kIMMessageReceived), fAnn);
		EXPECT_EQ(test::ReadFile(elsewhere), "untouched");
		std::filesystem::remove(dayFile);
	}
}

// The store gives its files their mode itself: the umask, which every thread of the logger
// shares, is never changed, not even for a moment.
TEST_F(LogStoreTest, UmaskIsNeverChanged)
{
	std::atomic<bool> done{false};
	std::atomic<int> changes{0};
	std::string before;
	auto umaskLine = [] {
		for (const std::string& line : test::Lines(test::ReadFile("/proc/self/status"))) {
			if (line.rfind("Umask:", 0) == 0)
				return line;
		}
		return std::string();
	};
	before = umaskLine();
	ASSERT_FALSE(before.empty());
	std::thread watcher([&] {
		while (!done) {
			if (umaskLine() != before)
				changes++;
		}
	});
	for (int i = 0; i < 200; i++) {
		entry_ref contact = MakePerson(("P" + std::to_string(i)).c_str());
		Append(Event(contact, kIMMessageReceived), contact);
	}
	done = true;
	watcher.join();
	EXPECT_EQ(changes, 0);
}

// The two clock readings fall on either side of local midnight: the record stands in the
// earlier day's file with a "time_t" of the next day.
TEST_F(LogStoreTest, RecordWrittenAcrossLocalMidnight)
{
	std::string savedZone = getenv("TZ") != NULL ? getenv("TZ") : "";
	bool hadZone = getenv("TZ") != NULL;
	setenv("TZ", "EST5", 1);
	tzset();

	// 2024-03-09 23:59:59 in EST5 is 2024-03-10 04:59:59 UTC.
	struct tm utc = {};
	utc.tm_year = 124;
	utc.tm_mon = 2;
	utc.tm_mday = 10;
	utc.tm_hour = 4;
	utc.tm_min = 59;
	utc.tm_sec = 59;
	time_t beforeMidnight = timegm(&utc);
	SetClock(beforeMidnight, beforeMidnight + 1);
	BMessage expected = Append(Event(fAnn, kIMMessageReceived), fAnn);
	std::string name = StoredName(fAnn);
	std::string dayFile = fRoot + name + "/20240309.binlog";
	std::string nextDay = DayName(beforeMidnight + 1);

	if (hadZone)
		setenv("TZ", savedZone.c_str(), 1);
	else
		unsetenv("TZ");
	tzset();

	EXPECT_EQ(nextDay, "20240310.binlog");
	EXPECT_EQ(FolderEntries(fRoot + name), std::vector<std::string>{"20240309.binlog"});
	std::vector<BMessage> records = test::ReadMessages(dayFile);
	ASSERT_EQ(records.size(), 1u);
	int32 recordTime = 0;
	EXPECT_EQ(records[0].FindInt32(kIMTimeField, &recordTime), B_OK);
	EXPECT_EQ(recordTime, (int32)(beforeMidnight + 1));
	EXPECT_EQ(Flattened(records[0]), Flattened(expected));
}

// The server hands an event again when it does not know that it was stored; one stored
// before local midnight and handed again after it stays in the earlier day's file only,
// whether the logger ran on or was started again, while a later event starts the new day.
TEST_F(LogStoreTest, EventHandedAgainAfterMidnightIsNotStoredTwice)
{
	BMessage stored = Event(fAnn, kIMMessageReceived, "before midnight");
	stored.AddInt64(kIMSerialField, 7);
	Append(stored, fAnn);
	std::string name = StoredName(fAnn);
	std::string firstDay = DayFile(name);

	const time_t nextDay = sClockTimes[0] + 86400;
	LogStore restarted(TestClock);
	for (LogStore* store : {&fStore, &restarted}) {
		SetClock(nextDay, nextDay + 1);
		BMessage again(stored);
		store->Append(&again, fAnn, fRoot.c_str());
		EXPECT_TRUE(test::ReadMessages(DayFile(name)).empty());
	}
	BMessage later = Event(fAnn, kIMMessageReceived, "after midnight");
	later.AddInt64(kIMSerialField, 8);
	BMessage expected = Append(later, fAnn);

	EXPECT_EQ(test::ReadMessages(firstDay).size(), 1u);
	std::vector<BMessage> records = test::ReadMessages(DayFile(name));
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(Flattened(records[0]), Flattened(expected));
}

// A logger killed in the middle of a record leaves the day file torn; the next run keeps it
// aside and starts the day afresh. Events handed again that the kept piece holds whole are
// not stored again, one after another and after yet another restart while the fresh file
// is still empty; the torn one is, as are those after it.
TEST_F(LogStoreTest, EventsHandedAgainAfterATornDayFileAreNotStoredTwice)
{
	auto withSerial = [&](int64 serial) {
		BMessage event = Event(fAnn, kIMMessageReceived, "burst");
		event.AddInt64(kIMSerialField, serial);
		return event;
	};
	Append(withSerial(1), fAnn);
	Append(withSerial(2), fAnn);
	std::string dayFile = DayFile(StoredName(fAnn));
	BMessage torn = withSerial(3);
	torn.AddInt32(kIMTimeField, (int32)sClockTimes[1]);
	test::WriteFile(dayFile, test::ReadFile(dayFile) + Flattened(torn).substr(0, 30));

	LogStore firstRun(TestClock);
	LogStore secondRun(TestClock);
	struct Handed
	{
		LogStore* store;
		int64 serial;
	} handedAgain[] = {{&firstRun, 1}, {&firstRun, 2}, {&firstRun, 1}, {&secondRun, 2}};
	for (const Handed& handed : handedAgain) {
		SCOPED_TRACE(handed.serial);
		BMessage again = withSerial(handed.serial);
		handed.store->Append(&again, fAnn, fRoot.c_str());
		EXPECT_TRUE(test::ReadMessages(dayFile).empty());
	}

	BMessage again = withSerial(3);
	secondRun.Append(&again, fAnn, fRoot.c_str());
	BMessage next = withSerial(4);
	secondRun.Append(&next, fAnn, fRoot.c_str());
	std::vector<BMessage> records = test::ReadMessages(dayFile);
	ASSERT_EQ(records.size(), 2u) << "the torn event is stored, and the one after it";
	EXPECT_EQ(records[0].GetInt64(kIMSerialField, 0), 3);
	EXPECT_EQ(records[1].GetInt64(kIMSerialField, 0), 4);
}

// A write that stops part way (the file may grow no further) is cut back: the records before
// it stay readable to the end, and the next record follows them directly.
TEST_F(LogStoreTest, ShortWriteLeavesNoTornRecord)
{
	BMessage first = Append(Event(fAnn, kIMMessageReceived, "first"), fAnn);
	std::string dayFile = DayFile(StoredName(fAnn));
	off_t sizeBefore = test::ReadFile(dayFile).size();

	struct rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	struct rlimit limit = saved;
	limit.rlim_cur = sizeBefore + 16;
	sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
	Append(Event(fAnn, kIMMessageReceived, "a record cut after sixteen bytes"), fAnn);
	setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, savedHandler);

	EXPECT_EQ((off_t)test::ReadFile(dayFile).size(), sizeBefore);
	BMessage third = Append(Event(fAnn, kIMMessageSent, "third"), fAnn);
	bool clean = false;
	std::vector<BMessage> records = test::ReadMessages(dayFile, &clean);
	EXPECT_TRUE(clean);
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(Flattened(records[0]), Flattened(first));
	EXPECT_EQ(Flattened(records[1]), Flattened(third));
}

// A full disk: a small file system for the contact's folder fills up part way through a
// record. Needs the right to mount, as the CI's root has.
TEST_F(LogStoreTest, FullDiskLeavesNoTornRecord)
{
	std::string folder = fRoot + "full";
	std::filesystem::create_directories(folder);
	if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4k,mode=0700") != 0)
		GTEST_SKIP() << "cannot mount a small file system here: " << strerror(errno);
	struct Unmount
	{
		std::string path;
		~Unmount() { umount2(path.c_str(), MNT_DETACH); }
	} unmount{folder};
	StoreName(fAnn, "full");

	std::string text(1000, 'x');
	std::vector<std::string> written;
	for (int i = 0; i < 6; i++)
		written.push_back(Flattened(Append(Event(fAnn, kIMMessageReceived, text.c_str()), fAnn)));

	bool clean = false;
	std::vector<BMessage> records = test::ReadMessages(DayFile("full"), &clean);
	std::string content = test::ReadFile(DayFile("full"));

	// Some records fit, the rest were refused whole.
	EXPECT_TRUE(clean);
	ASSERT_GT(records.size(), 0u);
	ASSERT_LT(records.size(), written.size());
	std::string expected;
	for (size_t i = 0; i < records.size(); i++)
		expected += written[i];
	EXPECT_EQ(content.size(), expected.size());
	EXPECT_TRUE(content == expected) << "the day file holds other bytes than the records";
}

} // namespace

// A logger runs for months: the ends it knows are of the current day's files only, while
// every day's records read back whole, an event handed again within its day is still known
// without a read-back of a file that may not hold it, and so is one handed again on the day
// after.
TEST_F(LogStoreTest, KnownFileEndsAreOfTheCurrentDayOnly)
{
	const int kContacts = 3;
	const int kDays = 40;
	std::vector<entry_ref> contacts{fAnn, MakePerson("Bob"), MakePerson("Cy")};
	ASSERT_EQ(contacts.size(), size_t(kContacts));
	const time_t start = sClockTimes[0];
	int64 serial = 0;
	for (int day = 0; day < kDays; day++) {
		SCOPED_TRACE(day);
		const time_t when = start + day * 86400;
		for (const entry_ref& contact : contacts) {
			for (int i = 0; i < 2; i++) {
				SetClock(when, when + 1);
				BMessage event = Event(contact, kIMMessageReceived, "daily");
				event.AddInt64(kIMSerialField, ++serial);
				Append(event, contact);
			}
			// The last one handed again.
			SetClock(when, when + 1);
			BMessage again = Event(contact, kIMMessageReceived, "daily");
			again.AddInt64(kIMSerialField, serial);
			fStore.Append(&again, contact, fRoot.c_str());
		}
		EXPECT_EQ(fStore.KnownFileEndCount(), size_t(kContacts));
	}

	for (const entry_ref& contact : contacts) {
		std::string folder = fRoot + StoredName(contact);
		std::vector<std::string> names = FolderEntries(folder);
		EXPECT_EQ(names.size(), size_t(kDays)) << folder;
		for (const std::string& name : names) {
			std::vector<BMessage> records = test::ReadMessages(folder + "/" + name);
			ASSERT_EQ(records.size(), 2u) << folder << "/" << name;
			EXPECT_EQ(records[1].GetInt64(kIMSerialField, 0),
					  records[0].GetInt64(kIMSerialField, 0) + 1);
		}
	}

	// The previous day's last event of Ann (the first of the three) handed again on the
	// next day is not stored twice.
	const time_t nextDay = start + kDays * 86400;
	SetClock(nextDay, nextDay + 1);
	BMessage again = Event(fAnn, kIMMessageReceived, "daily");
	again.AddInt64(kIMSerialField, serial - 2 * 2);
	fStore.Append(&again, fAnn, fRoot.c_str());
	EXPECT_EQ(fStore.KnownFileEndCount(), 1u);
	EXPECT_TRUE(test::ReadMessages(DayFile(StoredName(fAnn))).empty());
}
