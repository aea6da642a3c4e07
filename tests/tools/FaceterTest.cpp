// faceter: its command lines against output, status and the descriptions left in the MIME
// database; the failures that must leave the database as it was.
#include <gtest/gtest.h>

#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <TypeConstants.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const char kPerson[] = "application/x-person";

// The table below compares this whole text with the output of its status 1 cases, so any change of
// wording or spacing in faceter's usage has to be made here too.
const char kUsage[] =
	"usage: faceter <options>\n\n"
	"Required options:\n"
	"   --mime <MIME type to edit, e.g. application/x-person>\n"
	"   --internal <internal name, e.g. IM:connections>\n"
	"   --public <public name, e.g. 'IM Connections'>\n"
	"   --type <attr type, one of [string, bool, int32, float]>\n"
	"Not required options:\n"
	"   --width <width in pixels>, sets the width of the attribute column in Tracker, "
	"default 60\n"
	"   --editable, --not-editable, sets attribute as user editable or not, editable by "
	"default.\n"
	"   --public, --private, sets attribute as public or private, public by default.\n"
	"   --viewable, --non-viewable, sets attribute as viewable or non-viewable, viewable by "
	"default.\n";

test::RunResult
Faceter(const std::vector<std::string>& args)
{
	std::vector<std::string> argv{"faceter"};
	argv.insert(argv.end(), args.begin(), args.end());
	return test::Run(argv);
}

// Every node of the database with its attributes, to see that nothing changed.
void
Snapshot(const std::string& path, std::map<std::string, std::string>& nodes)
{
	// Indexing makes the entry even for a node without attributes, so a node that appears or
	// vanishes makes two snapshots differ. File contents are not read.
	std::string& entry = nodes[path];
	char names[65536];
	// The names come back to back, each ended by a NUL, so the loop steps by the length of a name
	// plus one. A failed call gives -1 and the loop does not run.
	ssize_t length = llistxattr(path.c_str(), names, sizeof(names));
	for (ssize_t i = 0; i < length; i += strlen(names + i) + 1) {
		char value[65536];
		ssize_t size = lgetxattr(path.c_str(), names + i, value, sizeof(value));
		// The size is passed because a value may hold NUL bytes. A value that cannot be read is
		// noted as empty, since a negative size must not reach the string.
		entry += std::string(names + i) + "=" + std::string(value, size > 0 ? size : 0) + ";";
	}
	// This fails for a plain file, which is how the recursion ends at the leaves.
	DIR* dir = opendir(path.c_str());
	if (dir == NULL)
		return;
	while (struct dirent* child = readdir(dir)) {
		// Following these two entries would make the recursion run in circles.
		if (strcmp(child->d_name, ".") != 0 && strcmp(child->d_name, "..") != 0)
			Snapshot(path + "/" + child->d_name, nodes);
	}
	closedir(dir);
}

// Reads BE_BOOT at each call, so FreshBoot has to come first: a string cannot be made from the
// null that getenv gives for an unset variable. A missing database gives a single empty entry, not
// an error.
std::map<std::string, std::string>
Database()
{
	std::map<std::string, std::string> nodes;
	Snapshot(std::string(getenv("BE_BOOT")) + "/home/config/settings/beos_mime", nodes);
	return nodes;
}

// A boot folder of its own for each case, its database made and faceter registered in it by
// a first run, so that what follows is the case's doing alone.
void
FreshBoot(const std::string& folder)
{
	// Set before anything else, since the steps that follow must work on the database in this
	// folder and not on that of the case before.
	setenv("BE_BOOT", folder.c_str(), 1);
	// Nothing here installs the type, so this holds only if a new database comes with it. A failed
	// ASSERT leaves just this helper; the calling test goes on.
	ASSERT_TRUE(BMimeType(kPerson).IsInstalled());
	// Without arguments faceter prints its usage and ends with 1, so this run adds no description.
	ASSERT_EQ(Faceter({}).status, 1);
}

// One attribute as faceter should store it. The cases below fill it by position, so the fields
// must keep their order.
struct Description
{
	std::string name;
	std::string publicName;
	type_code type;
	int32 width;
	bool editable;
	bool isPublic;
	bool viewable;
};

// The last of the seven arrays faceter appends to, checked to be parallel.
void
ExpectLastDescription(const char* mime, const Description& expected)
{
	BMessage info;
	ASSERT_EQ(BMimeType(mime).GetAttrInfo(&info), B_OK);
	type_code type;
	int32 count = 0;
	// The names give the count that the other arrays are measured against. Without any name this
	// call fails and ends the check, so last is never -1.
	ASSERT_EQ(info.GetInfo("attr:name", &type, &count), B_OK);
	int32 last = count - 1;
	for (const char* field : {"attr:public_name", "attr:type", "attr:width", "attr:editable",
							  "attr:public", "attr:viewable"}) {
		int32 fieldCount = 0;
		ASSERT_EQ(info.GetInfo(field, &type, &fieldCount), B_OK) << field;
		// Only noted as a failure, so that one run reports every array that is out of step and not
		// just the first.
		EXPECT_EQ(fieldCount, count) << field;
	}
	const char* string;
	int32 value;
	bool flag;
	ASSERT_EQ(info.FindString("attr:name", last, &string), B_OK);
	// The expected side is a std::string, so this compares characters and not pointers.
	EXPECT_EQ(string, expected.name);
	ASSERT_EQ(info.FindString("attr:public_name", last, &string), B_OK);
	EXPECT_EQ(string, expected.publicName);
	// The type code is stored as an int32, hence the cast back before the comparison.
	ASSERT_EQ(info.FindInt32("attr:type", last, &value), B_OK);
	EXPECT_EQ((type_code)value, expected.type);
	ASSERT_EQ(info.FindInt32("attr:width", last, &value), B_OK);
	EXPECT_EQ(value, expected.width);
	ASSERT_EQ(info.FindBool("attr:editable", last, &flag), B_OK);
	EXPECT_EQ(flag, expected.editable);
	ASSERT_EQ(info.FindBool("attr:public", last, &flag), B_OK);
	EXPECT_EQ(flag, expected.isPublic);
	ASSERT_EQ(info.FindBool("attr:viewable", last, &flag), B_OK);
	EXPECT_EQ(flag, expected.viewable);
}

// Maps each field name of the message to how many values it holds, whatever their type, by asking
// for index 0, 1, 2 and so on until there is no such field.
std::map<std::string, int32>
FieldCounts(const BMessage& message)
{
	std::map<std::string, int32> counts;
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
		counts[name] = count;
	return counts;
}

// Puts the two options that nearly every case shares in front and leaves the order of the rest to
// the case, because what --public means depends on what follows it.
std::vector<std::string>
Args(const char* mime, const char* internal, std::vector<std::string> more)
{
	std::vector<std::string> args{"--mime", mime, "--internal", internal};
	args.insert(args.end(), more.begin(), more.end());
	return args;
}

} // namespace

// Each case gets a new boot folder, an optional run beforehand, and then the run under test. After
// that either the database must equal its snapshot, or the named type must have gained exactly the
// one description given.
TEST(Faceter, CommandLines)
{
	struct Case
	{
		const char* title;
		std::vector<std::string> before; // run first, must succeed
		std::vector<std::string> args;
		int status;
		std::string out;
		const char* mime; // where a description lands; null when nothing may change
		Description added;
	};
	// What a run with IM:x, X and string should leave when no other option is given: the width and
	// the three flags are the defaults that the usage names.
	const Description kDefault{"IM:x", "X", B_STRING_TYPE, 60, true, true, true};
	// Changes a copy of the default, so a case spells out only what its options alter.
	auto with = [&](auto change) {
		Description d = kDefault;
		change(d);
		return d;
	};
	const std::vector<std::string> kExample{"--mime",		  kPerson,	  "--internal",
											"IM:connections", "--public", "IM Connections",
											"--type",		  "string"};

	const Case cases[] = {
		{"no arguments", {}, {}, 1, kUsage, NULL, {}},
		{"the usage's own example",
		 {},
		 kExample,
		 0,
		 "",
		 kPerson,
		 {"IM:connections", "IM Connections", B_STRING_TYPE, 60, true, true, true}},
		{"the same command twice", kExample, kExample, 4, "Attribute already set.\n", NULL, {}},
		{"an attribute the type ships with",
		 {},
		 Args(kPerson, "META:name", {"--public", "N", "--type", "string"}),
		 4,
		 "Attribute already set.\n",
		 NULL,
		 {}},
		{"bool is not a type name",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "bool"}),
		 1,
		 kUsage,
		 NULL,
		 {}},
		{"boolean is",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "boolean"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) { d.type = B_BOOL_TYPE; })},
		{"int32 and float",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "float"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) { d.type = B_FLOAT_TYPE; })},
		{"option names in any case",
		 {},
		 {"--MIME", kPerson, "--Internal", "IM:x", "--PUBLIC", "X", "--tYpE", "int32", "--WIDTH",
		  "7", "--Not-Editable", "--PRIVATE", "--Non-Viewable"},
		 0,
		 "",
		 kPerson,
		 {"IM:x", "X", B_INT32_TYPE, 7, false, false, false}},
		{"a type name in the wrong case",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "String"}),
		 1,
		 kUsage,
		 NULL,
		 {}},
		{"width 120px",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "string", "--width", "120px"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) { d.width = 120; })},
		{"width wide",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "string", "--width", "wide"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) { d.width = 0; })},
		{"width -5",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "string", "--width", "-5"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) { d.width = -5; })},
		{"width beyond 32 bits saturates",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "string", "--width", "99999999999"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) { d.width = 2147483647; })},
		{"width below 32 bits saturates",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "string", "--width", "-99999999999"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) { d.width = -2147483647 - 1; })},
		{"--width as the last argument is ignored",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "string", "--width"}),
		 0,
		 "",
		 kPerson,
		 kDefault},
		{"--public takes a value, then --private",
		 {},
		 Args(kPerson, "IM:x", {"--type", "string", "--public", "IM Connections", "--private"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) {
			 // An argument follows --public here, so it is the option with a value and not the
			 // flag.
			 d.publicName = "IM Connections";
			 d.isPublic = false;
		 })},
		{"--public as the last argument is the flag",
		 {},
		 Args(kPerson, "IM:x", {"--public", "X", "--type", "string", "--private", "--public"}),
		 0,
		 "",
		 kPerson,
		 kDefault},
		{"--public before an option takes it as the name",
		 {},
		 Args(kPerson, "IM:x", {"--type", "string", "--public", "--private"}),
		 0,
		 "",
		 kPerson,
		 with([](Description& d) {
			 // The argument after --public is taken as its value even when it looks like an
			 // option.
			 d.publicName = "--private";
			 // Being taken as a name does not use the argument up: --private is read again as an
			 // option of its own and clears the flag.
			 d.isPublic = false;
		 })},
		{"--mime followed by an option name takes it, which then acts",
		 {},
		 {"--mime", "--private", "--internal", "IM:x", "--public", "X", "--type", "string"},
		 0,
		 "",
		 "--private",
		 with([](Description& d) { d.isPublic = false; })},
		{"--mime followed by --internal and a value",
		 {},
		 {"--mime", "--internal", "IM:x", "--public", "X", "--type", "string"},
		 0,
		 "",
		 "--internal",
		 kDefault},
		{"an invalid type after the required options and the type",
		 {},
		 Args("text/", "IM:x", {"--public", "X", "--type", "string"}),
		 2,
		 "Invalid MIME type\n",
		 NULL,
		 {}},
		{"an invalid type without --type",
		 {},
		 Args("text/", "IM:x", {"--public", "X"}),
		 1,
		 kUsage,
		 NULL,
		 {}},
		{"no public name", {}, Args(kPerson, "IM:x", {"--type", "string"}), 1, kUsage, NULL, {}},
		{"an empty internal name",
		 {},
		 Args(kPerson, "", {"--public", "X", "--type", "string"}),
		 1,
		 kUsage,
		 NULL,
		 {}},
		{"unknown arguments are ignored",
		 {},
		 {"stray", "--mime", kPerson, "--internal", "IM:x", "--colour", "--public", "X", "--type",
		  "string", "-v"},
		 0,
		 "",
		 kPerson,
		 kDefault},
		{"a type not installed yet",
		 {},
		 Args("application/x-Faceter-New", "IM:x", {"--public", "X", "--type", "string"}),
		 0,
		 "",
		 "application/x-Faceter-New",
		 kDefault},
	};

	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		FreshBoot(test::MakeTempFolder("faceter"));
		if (!c.before.empty()) {
			ASSERT_EQ(Faceter(c.before).status, 0);
		}
		// Taken after the preparing run, so what that run stored does not count as a change.
		std::map<std::string, std::string> before = Database();
		BMessage oldInfo;
		// The result is not checked, because the type may not be installed yet. The old message
		// then stays empty and its fields count as zero.
		if (c.mime != NULL)
			BMimeType(c.mime).GetAttrInfo(&oldInfo);

		test::RunResult run = Faceter(c.args);
		EXPECT_EQ(run.status, c.status);
		EXPECT_EQ(run.out, c.out);
		EXPECT_EQ(run.err, "");

		if (c.mime == NULL) {
			EXPECT_EQ(Database(), before) << "the database changed";
			continue;
		}
		ExpectLastDescription(c.mime, c.added);
		// The seven arrays grew by one each, and nothing else changed.
		BMessage newInfo;
		ASSERT_EQ(BMimeType(c.mime).GetAttrInfo(&newInfo), B_OK);
		// Starts from the new counts and takes the old ones away. A field going from 4 values to 5
		// is left with 1, and one that disappeared goes from 0 to -4, which the last loop reports.
		std::map<std::string, int32> grown = FieldCounts(newInfo);
		for (const auto& [name, count] : FieldCounts(oldInfo))
			grown[name] -= count;
		for (const char* field : {"attr:name", "attr:public_name", "attr:type", "attr:width",
								  "attr:editable", "attr:public", "attr:viewable"}) {
			EXPECT_EQ(grown[field], 1) << field;
			// Removed once checked, so the loop after this one sees just the fields that should
			// not have grown.
			grown.erase(field);
		}
		for (const auto& [name, count] : grown)
			EXPECT_EQ(count, 0) << name;
	}
}

TEST(Faceter, UsageExampleShowsInBeMime)
{
	FreshBoot(test::MakeTempFolder("example"));
	std::vector<std::string> example{"--mime",	 kPerson,		   "--internal", "IM:connections",
									 "--public", "IM Connections", "--type",	 "string"};
	ASSERT_EQ(Faceter(example).status, 0);
	test::RunResult shown = test::Run({"be-mime", "show", kPerson});
	EXPECT_EQ(shown.status, 0);
	// Looks for the whole line up to its line end, so an extra word after the flags would fail
	// too. The rest of the listing is left open.
	EXPECT_NE(shown.out.find("    IM:connections  \"IM Connections\"  string  width 60  public  "
							 "viewable  editable\n"),
			  std::string::npos)
		<< shown.out;
	test::RunResult again = Faceter(example);
	EXPECT_EQ(again.status, 4);
	EXPECT_EQ(again.out, "Attribute already set.\n");
}

// Damaged descriptions: stored bytes that are no message, or fields with other types than
// descriptions have (which take no new value). Status 3, and the database as it was.
TEST(Faceter, DamagedDescriptionsGiveStatus3)
{
	// One boot folder serves both cases, since each damages a type of its own and takes its
	// snapshot afterwards.
	FreshBoot(test::MakeTempFolder("damaged"));
	struct Case
	{
		const char* type;
		std::function<void(BNode&)> damage;
	} cases[] = {
		{"application/x-faceter-damaged",
		 [](BNode& node) {
			 // Eight bytes, the text without its NUL. An ASSERT in here returns from the lambda
			 // alone.
			 ASSERT_EQ(node.WriteAttr("META:ATTR_INFO", B_MESSAGE_TYPE, 0, "garbage!", 8), 8);
		 }},
		{"application/x-faceter-mistyped",
		 [](BNode& node) {
			 // This one is a sound message that unflattens well. Only the type of its field is
			 // wrong, so it gets past the check that stops the garbage above.
			 BMessage info;
			 info.AddInt32("attr:name", 7);
			 std::string flat(info.FlattenedSize(), '\0');
			 ASSERT_EQ(info.Flatten(flat.data(), flat.size()), B_OK);
			 ASSERT_EQ(
				 node.WriteAttr("META:ATTR_INFO", B_MESSAGE_TYPE, 0, flat.data(), flat.size()),
				 (ssize_t)flat.size());
		 }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type);
		// Installing makes the type's node in the database, which has to exist before it can be
		// opened and damaged.
		ASSERT_EQ(BMimeType(c.type).Install(), B_OK);
		BNode node(
			(std::string(getenv("BE_BOOT")) + "/home/config/settings/beos_mime/" + c.type).c_str());
		c.damage(node);
		// Taken with the damage in place: faceter must neither repair nor replace what it could
		// not read.
		std::map<std::string, std::string> before = Database();

		test::RunResult run = Faceter(Args(c.type, "IM:x", {"--public", "X", "--type", "string"}));
		EXPECT_EQ(run.status, 3);
		EXPECT_EQ(run.out, "Error getting current attributes.\n");
		EXPECT_EQ(Database(), before);
	}
}

// Runs at the same time on one type take turns in the database: every one succeeds and
// every description is kept.
TEST(Faceter, ParallelRunsLoseNothing)
{
	FreshBoot(test::MakeTempFolder("parallel"));
	const int kRuns = 20;
	std::vector<int> runs;
	for (int i = 0; i < kRuns; i++) {
		std::vector<std::string> argv{"faceter"};
		std::string name = "IM:p" + std::to_string(i);
		for (const std::string& arg :
			 Args(kPerson, name.c_str(), {"--public", "P" + std::to_string(i), "--type", "int32"}))
			argv.push_back(arg);
		// Spawn does not wait, so all the runs are started before the first of them is waited for.
		runs.push_back(test::Spawn(argv));
	}
	for (int pid : runs) {
		int status = -1;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	}
	BMessage info;
	ASSERT_EQ(BMimeType(kPerson).GetAttrInfo(&info), B_OK);
	for (int i = 0; i < kRuns; i++) {
		std::string name = "IM:p" + std::to_string(i);
		int found = 0;
		const char* present;
		// Whole names are compared, so IM:p1 is not counted again for IM:p10. A count of 0 means a
		// lost description, 2 one stored twice.
		for (int32 k = 0; info.FindString("attr:name", k, &present) == B_OK; k++)
			found += name == present;
		EXPECT_EQ(found, 1) << name;
		// Each description whole: its public name beside its name.
		for (int32 k = 0; info.FindString("attr:name", k, &present) == B_OK; k++) {
			if (name == present) {
				// The same index is used in both arrays. A public name that is absent reads as
				// empty and fails the comparison.
				EXPECT_STREQ(info.GetString("attr:public_name", k, ""),
							 ("P" + std::to_string(i)).c_str());
			}
		}
	}
}

// Whether a process is blocked in flock() now.
bool
WaitsForALock(int pid)
{
	// The kernel puts the number of the system call a process is blocked in first on this line, or
	// the word "running". For that word, or an empty text, atoi gives 0, which is not the number
	// of flock.
	std::string call = test::ReadFile("/proc/" + std::to_string(pid) + "/syscall");
	return atoi(call.c_str()) == SYS_flock;
}

// Runs at the same time adding one name: the check for the name and the store are one step,
// so exactly one run adds it, every other says it is set, and it is described once. The
// test holds the database's lock until every run has read the descriptions and waits for
// the lock to store, so that all meet there instead of following one another.
TEST(Faceter, ParallelRunsAddTheSameNameOnce)
{
	FreshBoot(test::MakeTempFolder("same"));
	const int kRuns = 20;
	std::string folder = test::MakeTempFolder("outputs");
	std::string database = std::string(getenv("BE_BOOT")) + "/home/config/settings/beos_mime";
	// Close-on-exec matters: a flock lock belongs to the open file, so a run that inherited this
	// descriptor would keep the lock held after the test closes its own, and all would wait for
	// ever.
	int lockFd = open(database.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(lockFd, 0);
	ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
	std::vector<int> runs;
	for (int i = 0; i < kRuns; i++) {
		// Each run's output into a file of its own, through a shell that becomes faceter.
		std::string output = folder + "/" + std::to_string(i);
		// The first argument after the script becomes $0, here the output file, and the others
		// become "$@", the command. Because of exec the process number stays the same, so the
		// number kept in runs is that of faceter itself.
		std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$@\" >\"$0\"", output,
									  test::BinPath("faceter")};
		for (const std::string& arg :
			 Args(kPerson, "IM:same", {"--public", "Same", "--type", "string"}))
			argv.push_back(arg);
		runs.push_back(test::Spawn(argv));
	}
	// A failure here does not end the test, because the lock still has to be released and the runs
	// collected.
	EXPECT_TRUE(test::WaitFor([&] { return std::all_of(runs.begin(), runs.end(), WaitsForALock); }))
		<< "the runs never all waited to store";
	// Closing the only descriptor releases the lock. It must happen before the waitpid loop, which
	// would otherwise wait for runs that wait for the test.
	close(lockFd);

	std::map<int, int> statuses;
	for (int i = 0; i < kRuns; i++) {
		int status = -1;
		ASSERT_EQ(waitpid(runs[i], &status, 0), runs[i]);
		ASSERT_TRUE(WIFEXITED(status));
		statuses[WEXITSTATUS(status)]++;
		std::string out = test::ReadFile(folder + "/" + std::to_string(i));
		// Any status but 0 is expected to come with this message; the tally below then makes sure
		// that such a status was 4.
		EXPECT_EQ(out, WEXITSTATUS(status) == 0 ? "" : "Attribute already set.\n");
	}
	// One run with status 0 and 19 with status 4. Comparing the whole map also rules out any other
	// status.
	EXPECT_EQ(statuses, (std::map<int, int>{{0, 1}, {4, kRuns - 1}}));
	BMessage info;
	ASSERT_EQ(BMimeType(kPerson).GetAttrInfo(&info), B_OK);
	int found = 0;
	const char* present;
	for (int32 k = 0; info.FindString("attr:name", k, &present) == B_OK; k++)
		found += strcmp(present, "IM:same") == 0;
	EXPECT_EQ(found, 1);
}

TEST(Faceter, ReadOnlyDatabaseGivesStatus5)
{
	// A file system of its own, made read-only once the database is in it: as root, file
	// modes alone would not stop the write.
	std::string boot = test::MakeTempFolder("readonly");
	// Mounting needs privileges the test may not have, so it is skipped then and not failed.
	if (mount("faceter-test", boot.c_str(), "tmpfs", 0, "size=8m,mode=0755") != 0)
		GTEST_SKIP() << "cannot mount a file system here: " << strerror(errno);
	// Unmounts on every way out from here on, a failed ASSERT included. The lazy unmount works
	// even if something still has a file open in it.
	struct Unmount
	{
		std::string path;
		~Unmount() { umount2(path.c_str(), MNT_DETACH); }
	} unmount{boot};
	// Has to come before the remount, since it makes the database on this file system.
	FreshBoot(boot);
	std::map<std::string, std::string> before = Database();
	// A remount changes the flags and keeps the contents, so the database stays readable for
	// faceter and for the last comparison.
	ASSERT_EQ(mount(NULL, boot.c_str(), NULL, MS_REMOUNT | MS_RDONLY, NULL), 0) << strerror(errno);

	// A type that is in the database and one that is not: the status is the same, but the error
	// text differs.
	struct Case
	{
		const char* mime;
		std::string out;
	};
	const Case cases[] = {
		{kPerson, "Error setting attributes: Operation not allowed\n"},
		{"application/x-faceter-new", "Error setting attributes: Read-only file system\n"},
	};
	for (const Case& c : cases) {
		test::RunResult run = Faceter(Args(c.mime, "IM:x", {"--public", "X", "--type", "string"}));
		EXPECT_EQ(run.status, 5);
		EXPECT_EQ(run.out, c.out);
	}
	EXPECT_EQ(Database(), before);
}
