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
#include "LoggerFixture.h"
#include "MessageSupport.h"
#include "ParloraUtilities.h"
#include "ServerLink.h"
#include "TestSupport.h"

namespace {

const char* kSignature = "application/x-vnd.Quendra.quillet";

using test::Flattened;
using test::Lines;

class QuilletTest : public LoggerFixture
{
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
// their serials and "time_t", then a failing read at the end of the file.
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

	// Each record is the event with the serial the server gave it, larger for each later
	// event, and "time_t".
	std::string expected;
	int64 lastSerial = 0;
	for (size_t i = 0; i < events.size(); i++) {
		int32 time = 0;
		int64 serial = 0;
		EXPECT_EQ(records[i].FindInt32("time_t", &time), B_OK);
		EXPECT_EQ(records[i].FindInt64(kIMSerialField, &serial), B_OK);
		EXPECT_GT(serial, lastSerial);
		lastSerial = serial;
		BMessage withTime(events[i]);
		withTime.AddInt64(kIMSerialField, serial);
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
