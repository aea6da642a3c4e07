// BMimeType: validity, the database on disk, the shipped types and attribute descriptions.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <TypeConstants.h>

#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Checks which strings make a valid type, then follows types through the database: installing,
// describing, listing and deleting them. The tests set values through BMimeType and read them
// back, and some look past it at the files and attributes below this folder, where type names are
// lowercased. What one BMimeType stores, another object for the same type reads, so several tests
// depend on the order of reads and stores.
std::string
DatabaseFolder()
{
	return test::BootFolder() + "/home/config/settings/beos_mime";
}

// Uses lstat, so a symbolic link counts as existing even when its target does not.
bool
Exists(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0;
}

} // namespace

TEST(MimeType, Validity)
{
	struct Case
	{
		std::string type;
		bool valid;
	};
	// The last two rows pin the length limit: 239 characters pass, 240 do not. The literal with
	// \x7f is split because a hex escape takes every hex digit after it, and the "a" of "ain" is
	// one.
	const Case cases[] = {
		{"text/plain", true},
		{"application", true},
		{"Application/X-Person", true},
		{"application/x-vnd.Be-meta-mime", true},
		{"a/b+c.d-e_f", true},
		{"", false},
		{"/plain", false},
		{"text/", false},
		{"text/plain/more", false},
		{"text plain", false},
		{"text/pl\tain", false},
		{"text/pl\x7f"
		 "ain",
		 false},
		{"text/caf\xc3\xa9", false},
		{std::string(239, 'a'), true},
		{std::string(240, 'a'), false},
	};
	// Each reserved character is put after the otherwise valid "text/a", so it alone causes the
	// refusal.
	for (char c : std::string("()<>@,;:\\\"[]?="))
		EXPECT_FALSE(BMimeType::IsValid((std::string("text/a") + c).c_str())) << c;
	for (const Case& c : cases) {
		EXPECT_EQ(BMimeType::IsValid(c.type.c_str()), c.valid) << c.type;
		BMimeType type(c.type.c_str());
		EXPECT_EQ(type.InitCheck(), c.valid ? B_OK : B_BAD_VALUE) << c.type;
		EXPECT_EQ(type.Type() != NULL, c.valid);
	}
	EXPECT_FALSE(BMimeType::IsValid(NULL));
	EXPECT_EQ(BMimeType().InitCheck(), B_NO_INIT);

	// Comparison ignores case, but the object keeps the spelling it was given, and its supertype
	// "Text" inherits that spelling.
	BMimeType type("Text/Plain");
	EXPECT_STREQ(type.Type(), "Text/Plain");
	EXPECT_TRUE(type == "text/plain");
	EXPECT_TRUE(type == BMimeType("TEXT/PLAIN"));
	EXPECT_FALSE(type == "text/html");
	BMimeType super;
	ASSERT_EQ(type.GetSupertype(&super), B_OK);
	EXPECT_STREQ(super.Type(), "Text");
	EXPECT_TRUE(super.IsSupertypeOnly());
	// A type without a slash has no supertype of its own, so asking for one is an error.
	EXPECT_EQ(super.GetSupertype(&type), B_BAD_VALUE);
}

TEST(MimeType, ShippedTypesAreInstalledOnFirstUse)
{
	for (const char* name : {"application/x-person", "text/plain", "application/octet-stream",
							 "application/x-vnd.Be-directory"}) {
		EXPECT_TRUE(BMimeType(name).IsInstalled()) << name;
	}

	BMessage info;
	ASSERT_EQ(BMimeType("application/x-person").GetAttrInfo(&info), B_OK);
	EXPECT_EQ(info.what, 233u);
	const char* string;
	ASSERT_EQ(info.FindString("type", &string), B_OK);
	EXPECT_STREQ(string, "application/x-person");

	struct Expected
	{
		const char* name;
		const char* publicName;
	};
	const Expected expected[] = {
		{"META:name", "Contact name"}, {"META:nickname", "Nickname"}, {"META:email", "E-mail"}};
	// The "attr:" fields are parallel arrays: the index at which the name is found picks the
	// public name, type, width and flags of the same attribute. The loop also ends when the names
	// run out, and the lookup after it then fails the test.
	for (const Expected& e : expected) {
		int32 index = 0;
		while (info.FindString("attr:name", index, &string) == B_OK && strcmp(string, e.name) != 0)
			index++;
		ASSERT_EQ(info.FindString("attr:name", index, &string), B_OK) << e.name;
		ASSERT_EQ(info.FindString("attr:public_name", index, &string), B_OK);
		EXPECT_STREQ(string, e.publicName);
		int32 value;
		ASSERT_EQ(info.FindInt32("attr:type", index, &value), B_OK);
		EXPECT_EQ((uint32)value, (uint32)B_STRING_TYPE);
		ASSERT_EQ(info.FindInt32("attr:width", index, &value), B_OK);
		EXPECT_EQ(value, 120);
		bool flag;
		for (const char* field : {"attr:viewable", "attr:editable", "attr:public"}) {
			ASSERT_EQ(info.FindBool(field, index, &flag), B_OK) << field;
			EXPECT_TRUE(flag) << field;
		}
	}

	// The layout on disk: a folder per supertype, an empty file per type, named lowercased.
	std::string node = DatabaseFolder() + "/application/x-person";
	struct stat stat;
	ASSERT_EQ(lstat(node.c_str(), &stat), 0);
	EXPECT_TRUE(S_ISREG(stat.st_mode));
	EXPECT_EQ(stat.st_size, 0);
	EXPECT_TRUE(Exists(DatabaseFolder() + "/application/x-vnd.be-directory"));
	BNode typeNode(node.c_str());
	char value[64] = {};
	// The stored string includes its terminating NUL: 20 characters and 1 make 21 bytes.
	EXPECT_EQ(typeNode.ReadAttr("META:TYPE", B_STRING_TYPE, 0, value, sizeof(value)), 21);
	EXPECT_STREQ(value, "application/x-person");
	attr_info attr;
	ASSERT_EQ(typeNode.GetAttrInfo("BEOS:TYPE", &attr), B_OK);
	EXPECT_EQ(attr.type, (uint32)B_MIME_STRING_TYPE);
	ASSERT_EQ(typeNode.GetAttrInfo("META:ATTR_INFO", &attr), B_OK);
	EXPECT_EQ(attr.type, (uint32)B_MESSAGE_TYPE);

	char description[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(BMimeType("application/x-person").GetShortDescription(description), B_OK);
	EXPECT_STREQ(description, "Person");
}

TEST(MimeType, InstallDeleteAndDescriptions)
{
	BMimeType type("application/x-Test-Install");
	EXPECT_FALSE(type.IsInstalled());
	char text[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(type.GetShortDescription(text), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(type.Install(), B_OK);
	EXPECT_TRUE(type.IsInstalled());
	EXPECT_TRUE(BMimeType("APPLICATION/X-TEST-INSTALL").IsInstalled());
	EXPECT_EQ(type.Install(), B_FILE_EXISTS);
	EXPECT_TRUE(Exists(DatabaseFolder() + "/application/x-test-install"));

	ASSERT_EQ(type.SetShortDescription("Short"), B_OK);
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Short");
	ASSERT_EQ(type.SetLongDescription("A longer one"), B_OK);
	ASSERT_EQ(type.GetLongDescription(text), B_OK);
	EXPECT_STREQ(text, "A longer one");
	// An overlong description is refused with an error, not cut to fit.
	EXPECT_EQ(type.SetShortDescription(std::string(300, 'x').c_str()), B_BAD_VALUE);

	ASSERT_EQ(type.SetPreferredApp("application/x-vnd.Test-App"), B_OK);
	ASSERT_EQ(type.GetPreferredApp(text), B_OK);
	EXPECT_STREQ(text, "application/x-vnd.Test-App");
	EXPECT_EQ(type.SetPreferredApp("not valid/"), B_BAD_VALUE);

	std::string app = test::BootFolder() + "/app";
	test::WriteFile(app, "");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(app.c_str(), &ref), B_OK);
	ASSERT_EQ(type.SetAppHint(&ref), B_OK);
	entry_ref hint;
	ASSERT_EQ(type.GetAppHint(&hint), B_OK);
	EXPECT_EQ(hint, ref);

	BMessage supported;
	supported.AddString("types", "text/plain");
	supported.AddString("types", "application/x-person");
	ASSERT_EQ(type.SetSupportedTypes(&supported), B_OK);
	BMessage read;
	ASSERT_EQ(type.GetSupportedTypes(&read), B_OK);
	const char* string;
	// Index 1 is the second type added, so this checks that the list keeps its order.
	ASSERT_EQ(read.FindString("types", 1, &string), B_OK);
	EXPECT_STREQ(string, "application/x-person");

	// One byte per pixel: 16 x 16 is 256 bytes and 32 x 32 is 1024.
	uint8 mini[256], large[1024], back[1024];
	// The remainder by 251 keeps the pattern out of step with the 32-byte rows: byte 256, which
	// starts row 8, holds 5 and not the 0 of row 0.
	for (int i = 0; i < 1024; i++)
		large[i] = i % 251;
	memset(mini, 7, sizeof(mini));
	ASSERT_EQ(type.SetIconBits(mini, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.SetIconBits(large, B_LARGE_ICON), B_OK);
	ASSERT_EQ(type.GetIconBits(back, B_MINI_ICON), B_OK);
	EXPECT_EQ(memcmp(back, mini, sizeof(mini)), 0);
	ASSERT_EQ(type.GetIconBits(back, B_LARGE_ICON), B_OK);
	EXPECT_EQ(memcmp(back, large, sizeof(large)), 0);
	// Passing NULL removes the stored icon, after which reading it reports a missing entry.
	ASSERT_EQ(type.SetIconBits(NULL, B_MINI_ICON), B_OK);
	EXPECT_EQ(type.GetIconBits(back, B_MINI_ICON), B_ENTRY_NOT_FOUND);

	BMessage types;
	ASSERT_EQ(BMimeType::GetInstalledTypes("application", &types), B_OK);
	// The exact strcmp shows that the list gives the type as it was spelled at installation, not
	// the lowercased file name.
	bool listed = false;
	for (int32 i = 0; types.FindString("types", i, &string) == B_OK; i++)
		listed |= strcmp(string, "application/x-Test-Install") == 0;
	EXPECT_TRUE(listed);

	ASSERT_EQ(type.Delete(), B_OK);
	EXPECT_FALSE(type.IsInstalled());
	EXPECT_EQ(type.Delete(), B_ENTRY_NOT_FOUND);
}

TEST(MimeType, AttrInfoOfInstalledAndNewTypes)
{
	// Not installed: B_OK with only what and "type".
	BMimeType fresh("application/x-Test-New");
	// The odd what code and the stale field show that GetAttrInfo replaces the message's content
	// instead of adding to it.
	BMessage info('junk');
	info.AddString("stale", "x");
	ASSERT_EQ(fresh.GetAttrInfo(&info), B_OK);
	EXPECT_EQ(info.what, 233u);
	const char* string;
	EXPECT_NE(info.FindString("stale", &string), B_OK);
	ASSERT_EQ(info.FindString("type", &string), B_OK);
	EXPECT_STREQ(string, "application/x-Test-New");
	EXPECT_NE(info.FindString("attr:name", &string), B_OK);
	EXPECT_FALSE(fresh.IsInstalled());

	// Setting installs the type; the stored descriptions come back with one "type".
	info.AddString("attr:name", "X:one");
	info.AddInt32("attr:type", B_STRING_TYPE);
	ASSERT_EQ(fresh.SetAttrInfo(&info), B_OK);
	EXPECT_TRUE(fresh.IsInstalled());
	BMessage back;
	ASSERT_EQ(fresh.GetAttrInfo(&back), B_OK);
	ASSERT_EQ(back.FindString("attr:name", &string), B_OK);
	EXPECT_STREQ(string, "X:one");
	type_code type;
	int32 count = 0;
	// The message stored above already carried a "type" from the earlier read, so a count of 1
	// shows that it is not doubled.
	ASSERT_EQ(back.GetInfo("type", &type, &count), B_OK);
	EXPECT_EQ(count, 1);

	// Installed, appended to.
	BMimeType person("application/x-person");
	ASSERT_EQ(person.GetAttrInfo(&back), B_OK);
	ASSERT_EQ(back.GetInfo("attr:name", &type, &count), B_OK);
	// The count is saved because the next GetInfo overwrites it.
	int32 before = count;
	back.AddString("attr:name", "IM:connections");
	ASSERT_EQ(person.SetAttrInfo(&back), B_OK);
	ASSERT_EQ(person.GetAttrInfo(&back), B_OK);
	ASSERT_EQ(back.GetInfo("attr:name", &type, &count), B_OK);
	EXPECT_EQ(count, before + 1);

	EXPECT_EQ(person.GetAttrInfo(NULL), B_BAD_VALUE);
	EXPECT_EQ(BMimeType("bad/").GetAttrInfo(&back), B_BAD_VALUE);
}

// Two writers that read the same descriptions: what the second appends joins what the
// first stored, unless the first described the same name, which the second's store refuses.
TEST(MimeType, AppendsMeetingInTheDatabase)
{
	const char kType[] = "application/x-test-meeting";
	auto append = [](BMessage& info, const char* name) {
		info.AddString("attr:name", name);
		info.AddInt32("attr:type", B_STRING_TYPE);
	};
	BMimeType first(kType), second(kType), third(kType);
	BMessage firstInfo, secondInfo, thirdInfo;
	// All three read before any of them stores, so none sees another's description. Moving a store
	// up among these reads would remove the conflict under test.
	ASSERT_EQ(first.GetAttrInfo(&firstInfo), B_OK);
	ASSERT_EQ(second.GetAttrInfo(&secondInfo), B_OK);
	ASSERT_EQ(third.GetAttrInfo(&thirdInfo), B_OK);
	append(firstInfo, "X:same");
	append(secondInfo, "X:same");
	append(thirdInfo, "X:other");
	ASSERT_EQ(first.SetAttrInfo(&firstInfo), B_OK);
	EXPECT_EQ(second.SetAttrInfo(&secondInfo), B_FILE_EXISTS);
	EXPECT_EQ(third.SetAttrInfo(&thirdInfo), B_OK);

	BMessage stored;
	ASSERT_EQ(BMimeType(kType).GetAttrInfo(&stored), B_OK);
	std::vector<std::string> names;
	const char* name;
	for (int32 i = 0; stored.FindString("attr:name", i, &name) == B_OK; i++)
		names.push_back(name);
	// "X:same" appears once, from the first writer. "X:other" follows it although the third
	// writer's message never held "X:same", so a store merges and does not overwrite.
	EXPECT_EQ(names, (std::vector<std::string>{"X:same", "X:other"}));
}

TEST(MimeType, DotNamesNeverLeadOutOfTheDatabase)
{
	// Valid strings, but no node can stand for them.
	for (const char* name : {"..", "../escape", "text/..", "./x"}) {
		BMimeType type(name);
		ASSERT_EQ(type.InitCheck(), B_OK) << name;
		EXPECT_EQ(type.Install(), B_BAD_VALUE) << name;
		BMessage info;
		EXPECT_EQ(type.SetAttrInfo(&info), B_BAD_VALUE) << name;
		// Reading still succeeds, as for any valid type that is not installed; only the calls that
		// would create a node fail.
		EXPECT_EQ(type.GetAttrInfo(&info), B_OK) << name;
		EXPECT_FALSE(type.IsInstalled()) << name;
	}
	// Joined to the database path, "../escape" would land here, beside the database folder.
	EXPECT_FALSE(Exists(test::BootFolder() + "/home/config/settings/escape"));
	BNode settings((test::BootFolder() + "/home/config/settings").c_str());
	char name[B_ATTR_NAME_LENGTH];
	// The name ".." would stand for the settings folder itself, so a type written through it would
	// leave attributes there. Finding none shows that nothing was written.
	EXPECT_EQ(settings.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
}

TEST(MimeType, DamagedDescriptionsAreAnError)
{
	BMimeType type("application/x-Test-Damaged");
	ASSERT_EQ(type.Install(), B_OK);
	BNode node((DatabaseFolder() + "/application/x-test-damaged").c_str());
	// The attribute has the right name and type code, so only its 13 bytes of content can cause
	// the error.
	ASSERT_EQ(node.WriteAttr("META:ATTR_INFO", B_MESSAGE_TYPE, 0, "not a message", 13), 13);
	BMessage info;
	EXPECT_EQ(type.GetAttrInfo(&info), B_BAD_VALUE);
}
