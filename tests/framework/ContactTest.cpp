// IM::Contact reads a People file's name, nickname and e-mail address.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>

#include <Contact.h>

#include <string.h>

#include "TestSupport.h"

// Each test starts from an empty file, puts attributes on it with Write and reads them back
// through a contact made from its entry. The values live in the attributes, so the file's contents
// don't matter.
class ContactTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fPath = test::MakeTempFolder("contact") + "/Dana";
		test::WriteFile(fPath, "");
	}

	void Write(const char* attribute, const void* data, size_t size, type_code type = B_STRING_TYPE)
	{
		BNode node(fPath.c_str());
		// A failed assertion leaves only this helper; the calling test goes on.
		ASSERT_EQ(node.WriteAttr(attribute, type, 0, data, size), (ssize_t)size);
	}

	std::string fPath;
};

TEST_F(ContactTest, ReadsEachValue)
{
	// The sizes here count the terminating NUL: 11 characters and one NUL make 12.
	Write("META:name", "Dana Scully", 12);
	Write("META:nickname", "dana", 5);
	Write("META:email", "dana@example.org", 17);
	IM::Contact contact(BEntry(fPath.c_str()));
	ASSERT_EQ(contact.InitCheck(), B_OK);
	char buffer[512];
	ASSERT_EQ(contact.GetName(buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "Dana Scully");
	ASSERT_EQ(contact.GetNickname(buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "dana");
	ASSERT_EQ(contact.GetEmail(buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "dana@example.org");
}

TEST_F(ContactTest, CutsToTheBufferAndAlwaysTerminates)
{
	// Written without a terminating NUL, as some tools do.
	Write("META:name", "Dana Scully", 11);
	IM::Contact contact(BEntry(fPath.c_str()));
	char buffer[6];
	// Filled with other bytes, so a missing terminator shows. Six bytes leave room for five
	// characters, "Dana " with its space.
	memset(buffer, 'x', sizeof(buffer));
	ASSERT_EQ(contact.GetName(buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "Dana ");
	// The smallest buffer for the whole name: 11 stored bytes plus the NUL that the getter adds.
	char exact[12];
	ASSERT_EQ(contact.GetName(exact, sizeof(exact)), B_OK);
	EXPECT_STREQ(exact, "Dana Scully");
	char one[1] = {'x'};
	// Room for the NUL alone still succeeds; size 0 is an error.
	ASSERT_EQ(contact.GetName(one, 1), B_OK);
	EXPECT_EQ(one[0], '\0');
	EXPECT_EQ(contact.GetName(buffer, 0), B_BAD_VALUE);
}

TEST_F(ContactTest, MissingValuesAreErrors)
{
	// The attribute exists but isn't a string, which must count as an error too.
	int32 number = 7;
	Write("META:email", &number, sizeof(number), B_INT32_TYPE);
	// The old text shows that a failed read empties the buffer.
	char buffer[512] = "old";
	IM::Contact contact(BEntry(fPath.c_str()));
	EXPECT_NE(contact.GetNickname(buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "");
	EXPECT_NE(contact.GetEmail(buffer, sizeof(buffer)), B_OK);

	IM::Contact nobody(BEntry((fPath + "-gone").c_str()));
	EXPECT_NE(nobody.InitCheck(), B_OK);
	EXPECT_NE(nobody.GetName(buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "");
}
