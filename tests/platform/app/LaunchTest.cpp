// Launching applications with real processes: the message order a new process sees, a
// second launch of an exclusive application, and boot folders that stay apart.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <Roster.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/AppRegistration.h"
#include "TestSupport.h"

namespace {

const char* kPeer = "application/x-vnd.test-peer";
const char* kExclusive = "application/x-vnd.test-peer-exclusive";

std::string
Bin(const char* name)
{
	return std::string(BE_BIN_DIR) + "/" + name;
}

// One line of the log the peers write: the process id, a space, then the event text, which may
// itself contain spaces.
struct LogLine
{
	int pid;
	std::string event;
};

class LaunchTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = test::MakeTempFolder("launch");
		fLog = fFolder + "/log";
		// The peers find the log through this variable, so it has to be set before a test starts
		// one.
		setenv("BE_TEST_PEER_LOG", fLog.c_str(), 1);
		ASSERT_EQ(BPrivate::RegisterApplication(Bin("be-test-peer").c_str()), B_OK);
		ASSERT_EQ(BPrivate::RegisterApplication(Bin("be-test-peer-exclusive").c_str()), B_OK);
	}

	void TearDown() override
	{
		// Launched processes are not our children: end them through the roster.
		for (const char* signature : {kPeer, kExclusive}) {
			std::vector<team_id> teams;
			be_roster->GetAppList(signature, &teams);
			for (team_id team : teams)
				kill(team, SIGKILL);
			// SIGKILL takes effect asynchronously. Without the wait the next test could still find
			// an exclusive peer running and get B_ALREADY_RUNNING instead of a fresh launch.
			EXPECT_TRUE(test::WaitFor([&] { return !be_roster->IsRunning(signature); }));
		}
		unsetenv("BE_TEST_PEER_LOG");
	}

	// Reads the whole file again on each call, so the result grows as the peers write.
	std::vector<LogLine> Log()
	{
		std::vector<LogLine> lines;
		std::istringstream content(test::ReadFile(fLog));
		std::string line;
		while (std::getline(content, line)) {
			size_t space = line.find(' ');
			// atoi() stops at the space: "417 _RRC first.doc" gives pid 417 and event "_RRC
			// first.doc". In a line without a space, npos + 1 wraps to 0 and the whole line
			// becomes the event.
			lines.push_back({atoi(line.c_str()), line.substr(space + 1)});
		}
		return lines;
	}

	std::vector<std::string> Events()
	{
		std::vector<std::string> events;
		for (const LogLine& line : Log())
			events.push_back(line.event);
		return events;
	}

	// The count is the total since the start of the test, not the number of new events, so
	// successive launches in one test wait for rising numbers such as 3, 6 and 8.
	bool WaitForEvents(size_t count)
	{
		return test::WaitFor([&] { return Log().size() >= count; });
	}

	std::string MakeDocument(const char* name, const char* type)
	{
		std::string path = fFolder + "/" + name;
		test::WriteFile(path, "content");
		BNode node(path.c_str());
		EXPECT_EQ(node.InitCheck(), B_OK);
		// The length includes the terminating NUL, as string attributes are stored with it.
		// WriteAttr() returns the bytes written or a negative error, hence the comparison with 0.
		EXPECT_GT(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, strlen(type) + 1), 0);
		return path;
	}

	std::string fFolder;
	std::string fLog;
};

} // namespace

TEST_F(LaunchTest, NewProcessGetsItsMessagesBeforeReadyToRun)
{
	BMessage first('INI1');
	BMessage second('INI2');
	std::vector<BMessage*> messages{&first, &second};
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(kPeer, &messages, &team), B_OK);
	EXPECT_GT(team, 0);
	ASSERT_TRUE(WaitForEvents(3));
	EXPECT_EQ(Events(), (std::vector<std::string>{"INI1", "INI2", "_RTR"}));
	EXPECT_EQ(Log()[0].pid, team);

	// By a file: the initial message, then the refs, then B_READY_TO_RUN.
	std::string note = MakeDocument("note.txt", "text/x-be-test-note");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(note.c_str(), &ref), B_OK);
	BMessage initial('INI1');
	team_id second_team = -1;
	ASSERT_EQ(be_roster->Launch(&ref, &initial, &second_team), B_OK);
	EXPECT_NE(second_team, team) << "a multiple-launch application starts again";
	ASSERT_TRUE(WaitForEvents(6));
	std::vector<std::string> events = Events();
	// The log still holds the three events of the first launch, so the comparison starts at index
	// 3.
	EXPECT_EQ(std::vector<std::string>(events.begin() + 3, events.end()),
			  (std::vector<std::string>{"INI1", "_RRC note.txt", "_RTR"}));

	// By arguments: B_ARGV_RECEIVED before B_READY_TO_RUN.
	const char* args[] = {"one", "two"};
	ASSERT_EQ(be_roster->Launch(kPeer, 2, args), B_OK);
	ASSERT_TRUE(WaitForEvents(8));
	events = Events();
	// Six events came from the two earlier launches; the two of this one start at index 6.
	EXPECT_EQ(std::vector<std::string>(events.begin() + 6, events.end()),
			  (std::vector<std::string>{"_ARG one two", "_RTR"}));
}

TEST_F(LaunchTest, ExclusiveSecondLaunchHandsItsFilesToTheFirst)
{
	std::string first = MakeDocument("first.doc", "text/x-be-test-document");
	std::string second = MakeDocument("second.doc", "text/x-be-test-document");
	char preferred[B_MIME_TYPE_LENGTH];
	// The rest of the test relies on this: be-open is given just a path, and the document's type
	// has to lead to the exclusive peer.
	ASSERT_EQ(BMimeType("text/x-be-test-document").GetPreferredApp(preferred), B_OK);
	EXPECT_STREQ(preferred, kExclusive);

	test::RunResult result = test::Run({Bin("be-open"), first});
	ASSERT_EQ(result.status, 0) << result.err;
	// The first instance has to be up before the second document is opened. Its pid is taken from
	// the log, because be-open starts it and the test gets no team id back.
	ASSERT_TRUE(WaitForEvents(2));
	int instance = Log()[0].pid;

	result = test::Run({Bin("be-open"), second});
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(WaitForEvents(3));

	// Launching it by signature reaches the same instance: nothing to hand over.
	team_id team = 0;
	EXPECT_EQ(be_roster->Launch(kExclusive, (BMessage*)NULL, &team), B_ALREADY_RUNNING);
	// team began as 0, so -1 shows that Launch() itself wrote it.
	EXPECT_EQ(team, -1);
	// Started by hand with arguments: they go to the running one, and this start fails.
	result = test::Run({Bin("be-test-peer-exclusive"), "alpha", "beta"});
	EXPECT_EQ(result.status, 0);
	ASSERT_TRUE(WaitForEvents(5));

	// There is a single "_RTR" for all the starts: the later files and arguments arrive as
	// messages in a process that is already running.
	EXPECT_EQ(Events(), (std::vector<std::string>{"_RRC first.doc", "_RTR", "_RRC second.doc",
												  "AREL", "_ARG alpha beta"}));
	for (const LogLine& line : Log())
		EXPECT_EQ(line.pid, instance);
	std::vector<team_id> teams;
	be_roster->GetAppList(kExclusive, &teams);
	EXPECT_EQ(teams, std::vector<team_id>{instance});
	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(kExclusive, &info), B_OK);
	EXPECT_EQ(info.team, instance);
	// The mask leaves just the launch mode, so other flag bits cannot disturb the comparison.
	EXPECT_EQ(info.flags & B_LAUNCH_MASK, (uint32)B_EXCLUSIVE_LAUNCH);
	EXPECT_STREQ(info.ref.name, "be-test-peer-exclusive");
}

TEST_F(LaunchTest, LaunchErrors)
{
	// A malformed signature and a well-formed one that no application has give different errors.
	EXPECT_EQ(be_roster->Launch("not a type"), B_BAD_VALUE);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.nobody-has-this"),
			  B_LAUNCH_FAILED_APP_NOT_FOUND);
	std::string orphan = MakeDocument("orphan.xyz", "text/x-be-test-unknown");
	test::RunResult result = test::Run({Bin("be-open"), orphan});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("orphan.xyz: no application found"), std::string::npos) << result.err;
	result = test::Run({Bin("be-open"), fFolder + "/missing"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("No such file or directory"), std::string::npos) << result.err;
	result = test::Run({Bin("be-open")});
	// be-open exits with 2 when called without arguments, and with 1 when a given file cannot be
	// opened.
	EXPECT_EQ(result.status, 2);
	result = test::Run({Bin("be-open"), "--help"});
	EXPECT_EQ(result.status, 0);
	EXPECT_NE(result.out.find("--app SIGNATURE"), std::string::npos);
}

TEST_F(LaunchTest, OpenWithAChosenApplication)
{
	std::string note = MakeDocument("chosen.doc", "text/x-be-test-document");
	// Documents of this type prefer the exclusive peer, so --app is what names kPeer here.
	test::RunResult result = test::Run({Bin("be-open"), "--app", kPeer, note});
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(WaitForEvents(2));
	EXPECT_EQ(Events(), (std::vector<std::string>{"_RRC chosen.doc", "_RTR"}));
}

TEST_F(LaunchTest, TwoBootFoldersNeverSeeEachOthersApplications)
{
	// Copied into a string because the setenv() below may invalidate the pointer getenv() returns.
	std::string ownBoot = getenv("BE_BOOT");
	std::string otherBoot = test::MakeTempFolder("other-boot");
	setenv("BE_BOOT", otherBoot.c_str(), 1);
	int other = test::Spawn({Bin("be-test-peer")});
	// The roster lookup follows the current BE_BOOT, so this wait has to finish before the
	// variable is set back.
	bool seenThere = test::WaitFor([&] { return be_roster->IsRunning(kPeer); });
	setenv("BE_BOOT", ownBoot.c_str(), 1);
	// Checked only after BE_BOOT is restored: an assertion leaves the test at once and would
	// otherwise hand the other folder to TearDown() and later tests.
	ASSERT_TRUE(seenThere);

	int own = test::Spawn({Bin("be-test-peer")});
	ASSERT_TRUE(test::WaitFor([&] { return be_roster->IsRunning(kPeer); }));
	std::vector<team_id> teams;
	be_roster->GetAppList(kPeer, &teams);
	// Both peers are still running at this point, yet the list holds just the one started under
	// this boot folder.
	EXPECT_EQ(teams, std::vector<team_id>{own});
	status_t status;
	BMessenger toOther(kPeer, other, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	test::Stop(own);
	// TearDown() looks for peers in the roster of the own boot folder and would not find this one,
	// so it is stopped by its pid.
	test::Stop(other);
}
