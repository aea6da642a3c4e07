// Nothing that the IM server accepted is lost or logged twice, whatever is killed: the
// server and quillet are SIGKILLed in the middle of bursts from several posters, started
// again as a session starts them, and the day files are compared with what each poster was
// told was accepted.
#include <Message.h>

#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <set>
#include <thread>

#include "IMEvents.h"
#include "LoggerFixture.h"

namespace {

const int kPosters = 3;

// What a poster was told: every event, or the first N.
int
AcceptedBy(int status, const std::string& errors)
{
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return -1;
	int accepted = 0;
	size_t at = errors.find("the first ");
	if (at != std::string::npos)
		accepted = atoi(errors.c_str() + at + strlen("the first "));
	return accepted;
}

} // namespace

class NothingLostTest : public LoggerFixture
{
protected:
	void SetUp() override
	{
		LoggerFixture::SetUp();
		StartLogger();
		fContacts = {MakePerson("Ann"), MakePerson("Bob")};
	}

	void TearDown() override
	{
		for (const auto& [poster, pid] : fPosters)
			test::Stop(pid);
		LoggerFixture::TearDown();
	}

	// Starts the posters, each with `count` events numbered by "seq", its own "poster"
	// number (counted on from those before), taking turns between the contacts.
	void StartPosters(int count)
	{
		fCount = count;
		for (int poster = fNextPoster; poster < fNextPoster + kPosters; poster++) {
			std::vector<BMessage> events;
			for (int seq = 0; seq < count; seq++) {
				BMessage event =
					Event(kIMEvent, fContacts[seq % fContacts.size()], kIMMessageReceived);
				event.AddInt32("poster", poster);
				event.AddInt32("seq", seq);
				events.push_back(event);
			}
			std::string errors = fBoot + "/poster" + std::to_string(poster) + ".err";
			fPosters[poster] = test::Spawn({"parlora-post", "--from", StreamFile(events)}, errors);
		}
		fNextPoster += kPosters;
	}

	// Waits for the posters to end; how many events each was told were accepted, added to
	// `accepted`.
	void Accepted(std::map<int, int>* accepted)
	{
		for (const auto& [poster, pid] : fPosters) {
			int status = -1;
			EXPECT_TRUE(test::WaitFor([&] { return waitpid(pid, &status, WNOHANG) > 0; },
									  std::chrono::seconds(120)))
				<< "poster " << poster << " did not end";
			std::string errors = fBoot + "/poster" + std::to_string(poster) + ".err";
			int told = AcceptedBy(status, test::ReadFile(errors));
			(*accepted)[poster] = told < 0 ? fCount : told;
		}
		fPosters.clear();
	}

	// The events of each poster in the day files: by poster, the seq of each record, file
	// after file, each file's records in order.
	std::map<int, std::vector<std::vector<int>>> Logged()
	{
		std::map<int, std::vector<std::vector<int>>> logged;
		for (const std::string& contact : fContacts) {
			for (const std::string& file : DayFiles(contact)) {
				std::map<int, std::vector<int>> ofFile;
				for (const BMessage& record : test::ReadMessages(file))
					ofFile[record.GetInt32("poster", -1)].push_back(record.GetInt32("seq", -1));
				for (auto& [poster, seqs] : ofFile)
					logged[poster].push_back(seqs);
			}
		}
		return logged;
	}

	// Every accepted event is logged once, each file in the order of its poster; events
	// accepted but not yet answered when the server died may be logged too, once.
	void ExpectAllLoggedOnce(const std::map<int, int>& accepted)
	{
		auto complete = [&] {
			std::map<int, std::vector<std::vector<int>>> logged = Logged();
			for (const auto& [poster, count] : accepted) {
				std::set<int> seqs;
				for (const auto& file : logged[poster])
					seqs.insert(file.begin(), file.end());
				for (int seq = 0; seq < count; seq++) {
					if (seqs.count(seq) == 0)
						return false;
				}
			}
			return true;
		};
		EXPECT_TRUE(test::WaitFor(complete, std::chrono::seconds(120)))
			<< "accepted events never reached the day files";

		std::map<int, std::vector<std::vector<int>>> logged = Logged();
		EXPECT_EQ(logged.count(-1), 0u) << "records of no poster";
		for (const auto& [poster, count] : accepted) {
			SCOPED_TRACE("poster " + std::to_string(poster));
			std::map<int, int> times;
			for (const auto& file : logged[poster]) {
				EXPECT_TRUE(std::is_sorted(file.begin(), file.end()))
					<< "a file does not keep the poster's order";
				for (int seq : file)
					times[seq]++;
			}
			int missing = 0;
			for (int seq = 0; seq < count; seq++)
				missing += times.count(seq) == 0 ? 1 : 0;
			EXPECT_EQ(missing, 0) << "of " << count << " accepted";
			int twice = 0;
			for (const auto& [seq, count] : times)
				twice += count > 1 ? 1 : 0;
			EXPECT_EQ(twice, 0) << "events logged twice";
		}
	}

	// Waits until the day files hold about `records` records (a moment in the burst).
	void WaitForRecords(size_t records)
	{
		ASSERT_TRUE(test::WaitFor(
			[&] {
				size_t count = 0;
				for (const std::string& contact : fContacts)
					count += CountRecords(contact);
				return count >= records;
			},
			std::chrono::seconds(60)));
	}

	void KillServer()
	{
		kill(fServer, SIGKILL);
		waitpid(fServer, NULL, 0);
		fServer = -1;
	}

	void KillLogger()
	{
		kill(fLogger, SIGKILL);
		waitpid(fLogger, NULL, 0);
		fLogger = -1;
	}

	std::vector<std::string> fContacts;
	// The running posters' pids, by poster number.
	std::map<int, int> fPosters;
	int fNextPoster = 0;
	int fCount = 0;
};

// The server dies in the middle of the burst: what it had answered is in its journal, and
// the server started again hands it to the logger, which stores each event once.
TEST_F(NothingLostTest, ServerKilledMidBurst)
{
	StartPosters(20000);
	WaitForRecords(5000);
	KillServer();
	std::map<int, int> accepted;
	Accepted(&accepted);
	StartServer();
	ExpectAllLoggedOnce(accepted);
}

// The logger dies in the middle of the burst: what it had not stored, in its queue, its
// socket or still at the server, reaches the logger started again, once.
TEST_F(NothingLostTest, LoggerKilledMidBurst)
{
	StartPosters(20000);
	WaitForRecords(5000);
	KillLogger();
	StartLogger();
	std::map<int, int> accepted;
	Accepted(&accepted);
	for (const auto& [poster, count] : accepted)
		EXPECT_EQ(count, 20000) << "poster " << poster;
	ExpectAllLoggedOnce(accepted);
}

// Events posted while the logger is dead wait for it in the server's journal.
TEST_F(NothingLostTest, EventsWhileTheLoggerIsDeadWaitForIt)
{
	KillLogger();
	StartPosters(2000);
	std::map<int, int> accepted;
	Accepted(&accepted);
	for (const auto& [poster, count] : accepted)
		EXPECT_EQ(count, 2000) << "poster " << poster;
	StartLogger();
	ExpectAllLoggedOnce(accepted);
}

// Both die, one after the other and together, again and again, each time in a burst.
TEST_F(NothingLostTest, BothKilledAgainAndAgain)
{
	std::map<int, int> accepted;
	size_t records = 0;
	for (int round = 0; round < 3; round++) {
		SCOPED_TRACE(round);
		StartPosters(10000);
		WaitForRecords(records += 2000);
		KillLogger();
		StartLogger();
		WaitForRecords(records += 2000);
		KillServer();
		if (round == 2)
			KillLogger();
		Accepted(&accepted);
		StartServer();
		if (round == 2)
			StartLogger();
	}
	ExpectAllLoggedOnce(accepted);
}
