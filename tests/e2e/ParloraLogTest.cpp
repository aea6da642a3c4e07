// parlora-log as a user runs it: stores of People files and day files written record by
// record, read back in its three forms, searched, and with what cannot be read.
#include <gtest/gtest.h>

#include <Message.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "IMEvents.h"
#include "LogFixture.h"
#include "MessageSupport.h"
#include "TestSupport.h"

using test::Record;
using test::Records;

namespace {

// 2026-01-01 10:00:00 UTC
const int32 kNewYear = 1767261600;

test::RunResult
Log(std::vector<std::string> args)
{
	args.insert(args.begin(), "parlora-log");
	return test::Run(args);
}

BMessage
Status(const char* status, const char* old, int32 when)
{
	BMessage record = Record(kIMStatusChanged, status, when);
	if (old != NULL)
		record.AddString(kIMOldStatusField, old);
	return record;
}

class ParloraLogTest : public testing::Test
{
protected:
	void SetUp() override
	{
		setenv("BE_BOOT", test::MakeTempFolder("boot").c_str(), 1);
		setenv("TZ", "UTC", 1);
	}

	void TearDown() override { unsetenv("TZ"); }

	// A contact named name whose folder holds the files, each of the records given.
	std::string Contact(const std::string& name,
						const std::vector<std::pair<std::string, std::string>>& files)
	{
		std::string folder = test::MakeLogFolder("log-" + name);
		for (const auto& file : files)
			test::WriteFile(folder + "/" + file.first, file.second);
		test::PersonAttributes attributes;
		attributes.name = name;
		attributes.logFolder = "log-" + name;
		return test::MakePerson(name, attributes);
	}
};

} // namespace

// Records come oldest first per file (equal times in their stored order), the files in
// name order; the sender is "You" or the contact's name, and a status shows "old → new".
// Records of other codes and kinds are left out, as the viewer leaves them out.
TEST_F(ParloraLogTest, TextIsOneLinePerRecordOldestFirst)
{
	BMessage other('newc');
	other.AddInt32(kIMWhatField, kIMMessageReceived);
	std::string ann = Contact(
		"Ann",
		{{"20260102.binlog", Records({Record(kIMMessageSent, "second day", kNewYear + 86400)})},
		 {"20260101.binlog",
		  Records({Record(kIMMessageReceived, "later", kNewYear + 60),
				   Record(kIMMessageSent, "first of two", kNewYear),
				   Record(kIMMessageReceived, "second of two", kNewYear), other,
				   Record(7, "odd kind", kNewYear), Status("away", "online", kNewYear + 120),
				   Status("busy", NULL, kNewYear + 180)})}});
	test::RunResult run = Log({ann});
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(run.out, "2026-01-01 10:00:00\tYou\tsent\tfirst of two\n"
					   "2026-01-01 10:00:00\tAnn\treceived\tsecond of two\n"
					   "2026-01-01 10:01:00\tAnn\treceived\tlater\n"
					   "2026-01-01 10:02:00\tAnn\tstatus\tonline \u2192 away\n"
					   "2026-01-01 10:03:00\tAnn\tstatus\tbusy\n"
					   "2026-01-02 10:00:00\tYou\tsent\tsecond day\n");
}

// Outside text is escaped as the tools escape it in text, kept valid in JSON (with the bytes
// in "raw") and escaped in HTML.
TEST_F(ParloraLogTest, OutsideTextIsEscapedInEveryForm)
{
	std::string hostile = "a\033[2J\tb\n\xff<script>&\"";
	std::string ann = Contact(
		"Ann <&>", {{"20260101.binlog", Records({Record(kIMMessageReceived, hostile, kNewYear)})}});
	test::RunResult text = Log({ann});
	EXPECT_EQ(text.out,
			  "2026-01-01 10:00:00\tAnn <&>\treceived\ta\\033[2J\\tb\\n\\377<script>&\\\"\n");

	test::RunResult json = Log({"--format", "json", ann});
	EXPECT_EQ(json.status, 0) << json.err;
	EXPECT_EQ(json.out,
			  "{\"time\": \"2026-01-01T10:00:00+00:00\", \"time_t\": 1767261600, \"contact\": "
			  "\"Ann <&>\", \"protocol\": \"jabber\", \"id\": \"ann@example.org\", \"kind\": "
			  "\"received\", \"text\": \"a\\u001b[2J\\tb\\n\xef\xbf\xbd<script>&\\\"\", \"raw\": "
			  "{\"text\": \"\\u0061\\u001b\\u005b\\u0032\\u004a\\u0009\\u0062\\u000a\\u00ff\\u003c"
			  "\\u0073\\u0063\\u0072\\u0069\\u0070\\u0074\\u003e\\u0026\\u0022\"}}\n");

	test::RunResult html = Log({"--format", "html", ann});
	EXPECT_EQ(html.status, 0) << html.err;
	EXPECT_EQ(html.out.find("<script"), std::string::npos);
	EXPECT_NE(html.out.find("<h2>Ann &lt;&amp;&gt;</h2>"), std::string::npos) << html.out;
	EXPECT_NE(html.out.find("<h3>Thursday, 2026-01-01</h3>"), std::string::npos) << html.out;
	EXPECT_NE(
		html.out.find("<tr class=\"received\"><td class=\"time\">10:00:00</td><td "
					  "class=\"sender\">Ann &lt;&amp;&gt;</td><td class=\"text\">a\\033[2J\tb\n"
					  "\xef\xbf\xbd&lt;script&gt;&amp;&quot;</td></tr>"),
		std::string::npos)
		<< html.out;
	EXPECT_EQ(html.out.find("\033"), std::string::npos);
	EXPECT_EQ(html.out.compare(0, 15, "<!DOCTYPE html>"), 0);
	EXPECT_EQ(html.out.substr(html.out.size() - 8), "</html>\n");
	EXPECT_EQ(html.out.find("http"), std::string::npos) << "the page reaches for the network";
}

// JSON's time carries the local offset; a status has "status" and "old_status", no "text".
TEST_F(ParloraLogTest, JsonTimesCarryTheirOffset)
{
	setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
	std::string ann = Contact(
		"Ann", {{"20260101.binlog",
				 Records({Status("away", "online", kNewYear), Status("back", NULL, 1782900000)})}});
	test::RunResult json = Log({"--format", "json", ann});
	EXPECT_EQ(json.status, 0) << json.err;
	EXPECT_EQ(
		json.out,
		"{\"time\": \"2026-01-01T11:00:00+01:00\", \"time_t\": 1767261600, \"contact\": \"Ann\", "
		"\"protocol\": \"jabber\", \"id\": \"ann@example.org\", \"kind\": \"status\", \"status\": "
		"\"away\", \"old_status\": \"online\"}\n"
		"{\"time\": \"2026-07-01T12:00:00+02:00\", \"time_t\": 1782900000, \"contact\": \"Ann\", "
		"\"protocol\": \"jabber\", \"id\": \"ann@example.org\", \"kind\": \"status\", \"status\": "
		"\"back\"}\n");
}

// --grep folds case the Unicode way, and every word must be there; --since and --until take
// their days and minutes whole; --kind chooses messages or status changes.
TEST_F(ParloraLogTest, SearchesByWordsTimeAndKind)
{
	std::string ann = Contact(
		"Ann",
		{{"20260101.binlog",
		  Records({Record(kIMMessageReceived, "Un \xc3\xa9t\xc3\xa9 \xc3\xa0 Paris", kNewYear),
				   Record(kIMMessageSent,
						  "STRASSE und Stra\xc3\x9f"
						  "e",
						  kNewYear + 60),
				   Status("away", "online", kNewYear + 3600),
				   Record(kIMMessageReceived, "tomorrow", kNewYear + 86400)})}});
	auto texts = [&](std::vector<std::string> args) {
		args.push_back(ann);
		test::RunResult run = Log(args);
		EXPECT_EQ(run.status, 0) << run.err;
		std::vector<std::string> found;
		for (const std::string& line : test::Lines(run.out))
			found.push_back(line.substr(line.rfind('\t') + 1));
		return found;
	};
	typedef std::vector<std::string> Texts;
	EXPECT_EQ(texts({"--grep", "\xc3\x89T\xc3\x89"}), Texts{"Un \xc3\xa9t\xc3\xa9 \xc3\xa0 Paris"});
	EXPECT_EQ(texts({"--grep", "paris", "--grep", "UN"}),
			  Texts{"Un \xc3\xa9t\xc3\xa9 \xc3\xa0 Paris"});
	EXPECT_EQ(texts({"--grep", "paris", "--grep", "rome"}), Texts{});
	// Simple folding keeps ß apart from "ss"; U+1E9E folds to it.
	EXPECT_EQ(texts({"--grep", "\xe1\xba\x9e"}), Texts{"STRASSE und Stra\xc3\x9f"
													   "e"});
	EXPECT_EQ(texts({"--grep", "ONLINE \u2192"}), Texts{"online \u2192 away"});
	EXPECT_EQ(texts({"--kind", "status"}), Texts{"online \u2192 away"});
	EXPECT_EQ(texts({"--kind", "msg", "--since", "2026-01-02"}), Texts{"tomorrow"});
	EXPECT_EQ(texts({"--until", "2026-01-01T10:01"}),
			  (Texts{"Un \xc3\xa9t\xc3\xa9 \xc3\xa0 Paris", "STRASSE und Stra\xc3\x9f"
															"e"}));
	EXPECT_EQ(texts({"--since", "2026-01-01T10:01", "--until", "2026-01-01"}),
			  (Texts{"STRASSE und Stra\xc3\x9f"
					 "e",
					 "online \u2192 away"}));
}

// --all: every contact folder of the store, in the order of the names its records lead to.
TEST_F(ParloraLogTest, AllContactsInNameOrder)
{
	std::string zoe = Contact("Zoe", {});
	std::string ann = Contact("Ann", {});
	for (const std::string& person : {zoe, ann}) {
		BMessage record =
			Record(kIMMessageReceived, "from " + person.substr(person.rfind('/') + 1), kNewYear);
		record.AddRef(kIMContactField, new entry_ref(test::RefFor(person)));
		std::string name = person.substr(person.rfind('/') + 1);
		test::WriteFile(test::MakeLogFolder("log-" + name) + "/20260101.binlog", Records({record}));
	}
	test::RunResult run = Log({"--all"});
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(run.out, "2026-01-01 10:00:00\tAnn\treceived\tfrom Ann\n"
					   "2026-01-01 10:00:00\tZoe\treceived\tfrom Zoe\n");
}

// What cannot be read is said in a line of its own, the rest is printed, and the status is 1.
TEST_F(ParloraLogTest, WhatCannotBeReadIsSaidAndTheRestPrinted)
{
	std::string damaged = test::Flattened(Record(kIMMessageReceived, "damaged", kNewYear + 60));
	uint32 size;
	memcpy(&size, &damaged[8], 4); // the R5 header's flattened size, little-endian
	size += 20;
	memcpy(&damaged[8], &size, 4);
	std::string one = test::Flattened(Record(kIMMessageReceived, "one", kNewYear));
	std::string ann = Contact(
		"Ann", {{"20260101.binlog",
				 one + damaged + Records({Record(kIMMessageReceived, "two", kNewYear + 120)})}});
	std::string folder = test::MakeLogFolder("log-Ann");
	ASSERT_EQ(0, mkfifo((folder + "/20260102.binlog").c_str(), 0644));
	test::PersonAttributes none;
	none.name = "Nobody";
	std::string nobody = test::MakePerson("Nobody", none);
	test::PersonAttributes missing;
	missing.logFolder = "log-missing";
	std::string gone = test::MakePerson("Gone", missing);

	test::RunResult run = Log({nobody, ann, gone, "/nonexistent/People"});
	EXPECT_EQ(run.status, 1);
	EXPECT_EQ(run.out, "2026-01-01 10:00:00\tAnn\treceived\tone\n"
					   "2026-01-01 10:02:00\tAnn\treceived\ttwo\n");
	std::vector<std::string> lines = test::Lines(run.err);
	ASSERT_EQ(lines.size(), 5u) << run.err;
	EXPECT_EQ(lines[0], "parlora-log: " + nobody + ": has no log");
	EXPECT_EQ(lines[1],
			  "parlora-log: /nonexistent/People: cannot be read: No such file or directory");
	EXPECT_NE(lines[2].find("20260101.binlog: bytes " + std::to_string(one.size()) + " to " +
							std::to_string(one.size() + damaged.size() - 1) +
							" hold no whole record, passed over"),
			  std::string::npos)
		<< lines[2];
	EXPECT_NE(lines[3].find("20260102.binlog: not a plain file, passed over"), std::string::npos)
		<< lines[3];
	EXPECT_EQ(lines[4], "parlora-log: " + gone + ": has no log");
}

// --output writes the whole output to the file, and a file that cannot be written is said
// and leaves nothing behind.
TEST_F(ParloraLogTest, OutputGoesToAWholeFile)
{
	std::string ann =
		Contact("Ann", {{"20260101.binlog", Records({Record(kIMMessageSent, "hi", kNewYear)})}});
	std::string out = test::MakeTempFolder("out");
	test::WriteFile(out + "/log.html", "old");
	test::RunResult run = Log({"--format", "html", "--output", out + "/log.html", ann});
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(run.out, "");
	EXPECT_EQ(test::ReadFile(out + "/log.html"), Log({"--format", "html", ann}).out);
	struct stat info;
	ASSERT_EQ(stat((out + "/log.html").c_str(), &info), 0);
	mode_t mask = umask(0);
	umask(mask);
	EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

	run = Log({"--output", out + "/missing/log.txt", ann});
	EXPECT_EQ(run.status, 1);
	EXPECT_NE(run.err.find("cannot write " + out + "/missing/log.txt: No such file or directory"),
			  std::string::npos)
		<< run.err;
	DIR* dir = opendir(out.c_str());
	std::vector<std::string> names;
	while (struct dirent* entry = readdir(dir))
		names.push_back(entry->d_name);
	closedir(dir);
	EXPECT_EQ(names.size(), 3u) << "a temporary file was left behind";
}

// Mistakes in the command line end with status 2 and the usage; --help and --version with 0.
TEST_F(ParloraLogTest, CommandLines)
{
	std::string ann = Contact("Ann", {});
	const std::vector<std::string> kMistakes[] = {
		{},
		{"--all", ann},
		{"--format", "xml", ann},
		{"--kind", "messages", ann},
		{"--since", "2026-13-01", ann},
		{"--since", "2026-02-30", ann},
		{"--until", "2026-01-01T24:00", ann},
		{"--until", "yesterday", ann},
		{"--unknown", ann},
		{"--grep"},
	};
	for (const std::vector<std::string>& args : kMistakes) {
		test::RunResult run = Log(args);
		EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
		EXPECT_NE(run.err.find("Usage: parlora-log"), std::string::npos) << run.err;
		EXPECT_EQ(run.out, "");
	}
	test::RunResult help = Log({"--help"});
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.out.compare(0, 18, "Usage: parlora-log"), 0) << help.out;
	test::RunResult version = Log({"--version"});
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out.compare(0, 12, "parlora-log "), 0) << version.out;
}
