// The IM server and quillet as a user runs them, real processes in a boot folder of the
// test's own, with People files and parlora-post to post to them.
#ifndef LOGGER_FIXTURE_H
#define LOGGER_FIXTURE_H

#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <Node.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "MessageSupport.h"
#include "ParloraUtilities.h"
#include "ServerLink.h"
#include "TestSupport.h"

class LoggerFixture : public testing::Test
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
		})) << "quillet never finished its start; it is "
			<< test::DescribeProcess(fLogger) << " and said: " << test::ReadFile(fLoggerErrors);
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
			flattened += test::Flattened(event);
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

	std::vector<std::string> LoggerErrors() { return test::Lines(test::ReadFile(fLoggerErrors)); }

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

#endif // LOGGER_FIXTURE_H
