// quillet as a user runs it: the IM server, the logger and parlora-post as real processes.
#include <gtest/gtest.h>

#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <Node.h>
#include <String.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "IMEvents.h"
#include "MessageSupport.h"
#include "ParloraUtilities.h"
#include "ServerLink.h"
#include "TestSupport.h"

namespace {

const char* kSignature = "application/x-vnd.Quendra.quillet";

using test::Flattened;
using test::Lines;

class QuilletTest : public testing::Test
{
protected:
	// Each test in a boot folder of its own, so no settings or processes of another test
	// are found; the server first, so the logger never has to launch one.
	void SetUp() override
	{
		std::string boot = test::MakeTempFolder("boot");
		setenv("BE_BOOT", boot.c_str(), 1);
		fLoggerErrors = boot + "/quillet.err";
		fBoot = boot;
		fStoreRoot = boot + "/home/Logs/IM/binlog/";
		fPeople = boot + "/home/people";
		std::filesystem::create_directories(fPeople);
		StartServer();
	}

	void TearDown() override
	{
		test::Stop(fLogger);
		test::Stop(fServer);
	}

	void StartServer()
	{
		fServer = test::Spawn({"parlora-server"});
		ASSERT_TRUE(test::WaitFor([] {
			BMessenger server;
			return IM::GetServer(&server, false) == B_OK;
		})) << "parlora-server did not come up";
	}

	// Starts the logger and waits for the end of its start-up: its settings saved anew (after
	// it listens) and the store root.
	void StartLogger()
	{
		std::string settings = fBoot + "/home/config/settings/parlora/quillet.settings";
		auto identity = [&] {
			struct stat info;
			return stat(settings.c_str(), &info) == 0 ? info.st_ino : 0;
		};
		ino_t before = identity();
		fLogger = test::Spawn({"quillet"}, fLoggerErrors);
		ASSERT_TRUE(test::WaitFor([&] {
			ino_t now = identity();
			return now != 0 && now != before && std::filesystem::is_directory(fStoreRoot);
		})) << "quillet never finished its start";
	}

	std::string MakePerson(const char* name)
	{
		std::string path = fPeople + "/" + name;
		test::RunResult made = test::Run({"be-person", "--name", name, "--nickname", name,
										  "--email", std::string(name) + "@example.org", path});
		EXPECT_EQ(made.status, 0) << made.err;
		return path;
	}

	entry_ref Ref(const std::string& path)
	{
		entry_ref ref;
		EXPECT_EQ(BEntry(path.c_str()).GetRef(&ref), B_OK);
		return ref;
	}

	// The contact's day files, by the folder name in its People file.
	std::vector<std::string> DayFiles(const std::string& person)
	{
		std::vector<std::string> files;
		int32 length = 0;
		entry_ref ref = Ref(person);
		char* name = ReadAttribute(BNode(&ref), "IM:binarylog", &length);
		if (name == NULL)
			return files;
		std::string folder = fStoreRoot + std::string(name, length);
		free(name);
		std::error_code error;
		for (const auto& entry : std::filesystem::directory_iterator(folder, error))
			files.push_back(entry.path());
		return files;
	}

	size_t CountRecords(const std::string& person)
	{
		size_t count = 0;
		for (const std::string& file : DayFiles(person))
			count += test::ReadMessages(file).size();
		return count;
	}

	// The tool's stream form of events: be-msg's JSON lines, each ref with its folder's path,
	// which the host needs to find the People file again.
	std::string StreamFile(const std::vector<BMessage>& events)
	{
		std::string flattened;
		for (const BMessage& event : events)
			flattened += Flattened(event);
		test::RunResult json = test::Run({"be-msg", "--json"}, flattened);
		EXPECT_EQ(json.status, 0) << json.err;
		std::string stream = test::MakeTempFolder("events") + "/events.jsonl";
		test::WriteFile(stream, json.out);
		return stream;
	}

	void PostAll(const std::vector<BMessage>& events)
	{
		test::RunResult posted = test::Run({"parlora-post", "--from", StreamFile(events)});
		ASSERT_EQ(posted.status, 0) << posted.err;
	}

	BMessage Event(uint32 what, const std::string& person, int32 kind)
	{
		BMessage event(what);
		if (kind >= 0)
			event.AddInt32("im_what", kind);
		if (!person.empty()) {
			entry_ref ref = Ref(person);
			event.AddRef("contact", &ref);
		}
		event.AddString("protocol", "jabber");
		event.AddString("id", "someone@example.org");
		event.AddString("message", ("text of kind " + std::to_string(kind)).c_str());
		return event;
	}

	std::vector<std::string> LoggerErrors() { return Lines(test::ReadFile(fLoggerErrors)); }

	// The day file the logger writes into now, below a folder.
	static std::string Today()
	{
		char name[16];
		time_t now = time(NULL);
		struct tm local;
		localtime_r(&now, &local);
		strftime(name, sizeof(name), "%Y%m%d.binlog", &local);
		return name;
	}

	std::string fBoot;
	std::string fStoreRoot;
	std::string fPeople;
	std::string fLoggerErrors;
	int fServer = -1;
	int fLogger = -1;
};

TEST_F(QuilletTest, StartUpMakesThePrivateStoreRoot)
{
	StartLogger();
	struct stat info;
	ASSERT_EQ(stat(fStoreRoot.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// At most one logger runs: a second start ends at once, and each event is logged once.
TEST_F(QuilletTest, SecondStartEndsAtOnce)
{
	StartLogger();
	int second = test::Spawn({"quillet"});
	int status = 0;
	bool ended = test::WaitFor([&] { return waitpid(second, &status, WNOHANG) == second; },
							   std::chrono::seconds(10));
	if (!ended)
		test::Stop(second);
	ASSERT_TRUE(ended) << "a second quillet kept running";
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	std::string ann = MakePerson("Ann");
	std::string bob = MakePerson("Bob");
	PostAll({Event(kIMEvent, ann, kIMMessageReceived), Event(kIMEvent, bob, kIMMessageSent)});
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(bob) == 1; }));
	EXPECT_EQ(CountRecords(ann), 1u);
}

// Three events read back with be-msg, and with BMessage::Unflatten, as the events plus
// "time_t", then a failing read at the end of the file.
TEST_F(QuilletTest, ThreeEventsReadBackAsPosted)
{
	StartLogger();
	std::string ann = MakePerson("Ann");
	BMessage status = Event(kIMEvent, ann, kIMStatusChanged);
	status.RemoveName("message");
	status.AddString("status", "online");
	status.AddString("old_status", "offline");
	std::vector<BMessage> events = {Event(kIMEvent, ann, kIMMessageReceived),
									Event(kIMEvent, ann, kIMMessageSent), status};
	PostAll(events);
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(ann) == 3; })) << CountRecords(ann);

	std::vector<std::string> files = DayFiles(ann);
	ASSERT_EQ(files.size(), 1u);
	bool clean = false;
	std::vector<BMessage> records = test::ReadMessages(files[0], &clean);
	ASSERT_EQ(records.size(), 3u);
	EXPECT_TRUE(clean);

	std::string expected;
	for (size_t i = 0; i < events.size(); i++) {
		int32 time = 0;
		EXPECT_EQ(records[i].FindInt32("time_t", &time), B_OK);
		BMessage withTime(events[i]);
		withTime.AddInt32("time_t", time);
		expected += Flattened(withTime);
	}
	test::RunResult wanted = test::Run({"be-msg", "--json"}, expected);
	test::RunResult stored = test::Run({"be-msg", "--json", files[0]});
	EXPECT_EQ(stored.status, 0) << stored.err;
	EXPECT_EQ(Lines(stored.out).size(), 3u);
	EXPECT_EQ(stored.out, wanted.out);

	// Read as the viewer reads: three messages, then a read that fails at the file's end.
	BFile file(files[0].c_str(), B_READ_ONLY);
	BMessage record;
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(record.Unflatten(&file), B_OK);
	EXPECT_NE(record.Unflatten(&file), B_OK);
	off_t size = 0;
	file.GetSize(&size);
	EXPECT_EQ(file.Position(), size);
}

// Only events of kinds 3, 4 and 5 with a contact are logged; 'newc' keeps its code. An event
// of another contact comes last: once it is stored, every earlier one has been handled.
TEST_F(QuilletTest, LogsOnlyEventsOfTheThreeKindsWithAContact)
{
	StartLogger();
	std::string ann = MakePerson("Ann");
	std::string bob = MakePerson("Bob");
	PostAll({Event(kIMEvent, ann, 13), Event(kIMEvent, ann, -1), Event(kIMEvent, ann, 2),
			 Event(kIMEvent, "", kIMMessageSent), Event(kIMError, ann, kIMMessageReceived),
			 Event(kIMEventNewc, bob, kIMStatusChanged)});
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(bob) == 1; }));

	EXPECT_TRUE(DayFiles(ann).empty());
	entry_ref annRef = Ref(ann);
	EXPECT_EQ(ReadAttribute(BNode(&annRef), "IM:binarylog", NULL), nullptr);
	std::vector<BMessage> records = test::ReadMessages(DayFiles(bob)[0]);
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0].what, (uint32)kIMEventNewc);
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fStoreRoot),
							std::filesystem::directory_iterator()),
			  1);
}

TEST_F(QuilletTest, FirstStartPublishesTheTemplateAndCompletesTheSettings)
{
	StartLogger();
	test::RunResult settings = test::Run({"parlora-settings", "get", "quillet"});
	EXPECT_EQ(settings.status, 0) << settings.err;
	EXPECT_EQ(settings.out, std::string("app_sig=") + kSignature + "\nauto_start=true\n");

	test::RunResult shown = test::Run({"parlora-settings", "template", "quillet"});
	EXPECT_EQ(shown.status, 0) << shown.err;
	for (const char* text : {"auto_start", "Auto-start", "app_sig", "Application signature"})
		EXPECT_NE(shown.out.find(text), std::string::npos) << text << " in\n" << shown.out;
}

TEST_F(QuilletTest, StoredSettingsAreKept)
{
	StartLogger();
	test::Stop(fLogger);
	for (auto [name, value] :
		 {std::pair{"auto_start", "false"}, std::pair{"app_sig", "application/x-vnd.Other"}}) {
		test::RunResult set = test::Run({"parlora-settings", "set", "quillet", name, value});
		ASSERT_EQ(set.status, 0) << set.err;
	}

	// The store root, made again, tells that the second start saved its settings.
	std::filesystem::remove_all(fStoreRoot);
	StartLogger();

	test::RunResult settings = test::Run({"parlora-settings", "get", "quillet"});
	EXPECT_EQ(settings.status, 0) << settings.err;
	std::vector<std::string> values = Lines(settings.out);
	std::sort(values.begin(), values.end());
	EXPECT_EQ(values,
			  (std::vector<std::string>{"app_sig=application/x-vnd.Other", "auto_start=false"}));
}

// The server ends (killed, or stopped as a session ends) and is started again: the logger,
// left running, logs every event posted to the new server from its first one on.
TEST_F(QuilletTest, KeepsLoggingAcrossARestartOfTheServer)
{
	StartLogger();
	std::string ann = MakePerson("Ann");
	PostAll({Event(kIMEvent, ann, kIMMessageReceived)});
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(ann) == 1; }));

	size_t expected = 1;
	for (int signal : {SIGKILL, SIGTERM}) {
		SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
		kill(fServer, signal);
		waitpid(fServer, NULL, 0);
		StartServer();
		PostAll({Event(kIMEvent, ann, kIMMessageSent), Event(kIMEvent, ann, kIMStatusChanged)});
		expected += 2;
		ASSERT_TRUE(test::WaitFor([&] { return CountRecords(ann) == expected; }))
			<< CountRecords(ann) << " of " << expected << " events logged";
	}
}

// A logger stopped for longer than any of the server's timeouts is only slow: once it goes
// on, every event of the burst is logged.
TEST_F(QuilletTest, StoppedLoggerLogsTheWholeBurstOnceItGoesOn)
{
	StartLogger();
	std::string ann = MakePerson("Ann");
	kill(fLogger, SIGSTOP);
	std::vector<BMessage> burst;
	for (int i = 0; i < 500; i++)
		burst.push_back(Event(kIMEvent, ann, kIMMessageReceived));
	PostAll(burst);
	// The stop itself is the fault: it must outlast the server's send and query timeouts.
	std::this_thread::sleep_for(std::chrono::seconds(5));
	kill(fLogger, SIGCONT);
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(ann) == burst.size(); }))
		<< CountRecords(ann) << " of " << burst.size() << " events logged";
}

// A day file that does not end with a whole record (another program's bytes, a record torn
// by a crash), found at the logger's start or appearing behind its back: the new events are
// all readable in a fresh day file, the old file is kept whole beside it, and the logger
// says so.
TEST_F(QuilletTest, DayFileNotEndingWholeHidesNoNewEvent)
{
	std::string ann = MakePerson("Ann");
	for (bool restart : {true, false}) {
		SCOPED_TRACE(restart ? "found at the start" : "behind its back");
		if (fLogger < 0 || restart) {
			test::Stop(fLogger);
			StartLogger();
		}
		PostAll({Event(kIMEvent, ann, kIMMessageReceived)});
		ASSERT_TRUE(
			test::WaitFor([&] { return DayFiles(ann).size() == 1 && CountRecords(ann) >= 1; }));
		std::string dayFile = DayFiles(ann)[0];
		if (restart)
			test::Stop(fLogger);
		std::string before = test::ReadFile(dayFile) + "garbage from elsewhere";
		test::WriteFile(dayFile, before);
		if (restart)
			StartLogger();

		PostAll({Event(kIMEvent, ann, kIMMessageSent), Event(kIMEvent, ann, kIMStatusChanged)});
		// The file is away for a moment while the logger starts it afresh.
		ASSERT_TRUE(test::WaitFor([&] {
			return std::filesystem::exists(dayFile) && test::ReadMessages(dayFile).size() == 2;
		}));
		bool clean = false;
		test::ReadMessages(dayFile, &clean);
		EXPECT_TRUE(clean);
		std::vector<std::string> files = DayFiles(ann);
		ASSERT_EQ(files.size(), 2u);
		std::string other = files[0] == dayFile ? files[1] : files[0];
		EXPECT_EQ(test::ReadFile(other), before) << "nothing is cut away";
		std::vector<std::string> errors = LoggerErrors();
		ASSERT_FALSE(errors.empty());
		EXPECT_NE(errors.back().find(other.substr(other.rfind('/') + 1) +
									 ", the day file starts afresh: its last record is not whole"),
				  std::string::npos)
			<< test::ReadFile(fLoggerErrors);
		std::filesystem::remove(other);
		std::filesystem::remove(dayFile);
	}
}

// People files that cannot take the folder attribute (read-only, a symbolic link): the
// contact's events of the run stay together in one folder, and the logger says where.
TEST_F(QuilletTest, PeopleFileThatCannotRecordItsFolderKeepsItsEventsTogether)
{
	StartLogger();
	std::string linked = fPeople + "/Linked";
	ASSERT_EQ(symlink(MakePerson("Real").c_str(), linked.c_str()), 0);
	std::string readOnly = MakePerson("ReadOnly");
	chmod(readOnly.c_str(), 0400);
	// Root writes attributes of read-only files: the file, bound read-only over itself,
	// holds it then.
	bool remounted = false;
	if (geteuid() == 0 && mount(readOnly.c_str(), readOnly.c_str(), NULL, MS_BIND, NULL) == 0) {
		remounted =
			mount(NULL, readOnly.c_str(), NULL, MS_REMOUNT | MS_BIND | MS_RDONLY, NULL) == 0;
	}
	struct Unmount
	{
		std::string path;
		~Unmount() { umount2(path.c_str(), MNT_DETACH); }
	} unmount{readOnly};
	std::vector<std::string> contacts = {linked};
	if (geteuid() != 0 || remounted)
		contacts.push_back(readOnly);

	for (const std::string& contact : contacts) {
		SCOPED_TRACE(contact);
		std::filesystem::remove_all(fStoreRoot);
		PostAll({Event(kIMEvent, contact, kIMMessageReceived),
				 Event(kIMEvent, contact, kIMMessageSent),
				 Event(kIMEvent, contact, kIMStatusChanged)});
		ASSERT_TRUE(test::WaitFor([&] {
			size_t records = 0;
			std::error_code error;
			// The logger makes the folder before the day file in it.
			for (const auto& folder : std::filesystem::directory_iterator(fStoreRoot, error)) {
				std::filesystem::path day = folder.path() / Today();
				if (std::filesystem::exists(day))
					records += test::ReadMessages(day).size();
			}
			return records == 3;
		}));
		std::vector<std::string> folders;
		for (const auto& folder : std::filesystem::directory_iterator(fStoreRoot))
			folders.push_back(folder.path().filename());
		ASSERT_EQ(folders.size(), 1u) << "the contact's events are spread over folders";
		std::vector<std::string> errors = LoggerErrors();
		ASSERT_FALSE(errors.empty());
		EXPECT_NE(errors.back().find(": its People file cannot record its log folder, so its "
									 "events go to /boot/home/Logs/IM/binlog/" +
									 folders[0]),
				  std::string::npos)
			<< test::ReadFile(fLoggerErrors);
	}
}

// A FIFO planted where a day file goes is refused at once: the logger says so and goes on
// logging everyone else.
TEST_F(QuilletTest, FifoInTheStoreIsRefusedNotWaitedOn)
{
	StartLogger();
	std::string ann = MakePerson("Ann");
	std::string bob = MakePerson("Bob");
	entry_ref annRef = Ref(ann);
	ASSERT_EQ(WriteAttribute(BNode(&annRef), "IM:binarylog", "planted", 7, B_STRING_TYPE), 7);
	std::filesystem::create_directories(fStoreRoot + "planted");
	ASSERT_EQ(mkfifo((fStoreRoot + "planted/" + Today()).c_str(), 0600), 0);

	PostAll({Event(kIMEvent, ann, kIMMessageReceived), Event(kIMEvent, bob, kIMMessageSent)});
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(bob) == 1; }))
		<< "the logger is stuck on the FIFO";
	std::vector<std::string> errors = LoggerErrors();
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0], "quillet: /boot/home/people/Ann"

						 ": event not logged: cannot open /boot/home/Logs/IM/"
						 "binlog/planted/" +
							 Today() + ": Operation not allowed");
}

// A day file printed as JSON by be-msg and posted again with parlora-post names the same
// People file: the events are logged into the same folder.
TEST_F(QuilletTest, JsonRoundTripLogsIntoTheSameFolder)
{
	StartLogger();
	std::string ann = MakePerson("Ann");
	PostAll({Event(kIMEvent, ann, kIMMessageReceived), Event(kIMEvent, ann, kIMMessageSent)});
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(ann) == 2; }));
	std::vector<std::string> files = DayFiles(ann);
	ASSERT_EQ(files.size(), 1u);

	test::RunResult json = test::Run({"be-msg", "--json", files[0]});
	ASSERT_EQ(json.status, 0) << json.err;
	test::RunResult posted = test::Run({"parlora-post", "--from", "-"}, json.out);
	ASSERT_EQ(posted.status, 0) << posted.err;
	ASSERT_TRUE(test::WaitFor([&] { return CountRecords(ann) == 4; }));
	EXPECT_EQ(DayFiles(ann), files);
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fStoreRoot),
							std::filesystem::directory_iterator()),
			  1);
}

// Killed in the middle of a burst, the logger leaves only whole records: every day file
// reads back record by record to its very end.
TEST_F(QuilletTest, KilledDuringABurstLeavesNoTornRecord)
{
	StartLogger();
	std::vector<std::string> people = {MakePerson("Ann"), MakePerson("Bob"), MakePerson("Cid")};
	std::vector<BMessage> events;
	for (int i = 0; i < 10000; i++) {
		BMessage event = Event(kIMEvent, people[i % people.size()], kIMMessageReceived);
		event.ReplaceString("message", std::string(20 + i % 200, 'a' + i % 26).c_str());
		events.push_back(event);
	}
	std::string stream = StreamFile(events);

	int poster = test::Spawn({"parlora-post", "--from", stream});
	ASSERT_TRUE(
		test::WaitFor([&] { return CountRecords(people[0]) >= 100; }, std::chrono::seconds(60)));
	kill(fLogger, SIGKILL);
	waitpid(fLogger, NULL, 0);
	fLogger = -1;
	test::Stop(poster);

	size_t total = 0;
	for (const std::string& person : people) {
		for (const std::string& file : DayFiles(person)) {
			bool clean = false;
			total += test::ReadMessages(file, &clean).size();
			EXPECT_TRUE(clean) << file << " ends in a torn record";
		}
	}
	EXPECT_GE(total, 100u);
	RecordProperty("records_before_kill", (int)total);
}

} // namespace
