// The protocol add-ons that the stand-in installs: one file per protocol with both icons,
// written only where none is.
#include <gtest/gtest.h>

#include <fs_attr.h>
#include <Node.h>

#include <string>

#include "ProtocolAddOns.h"
#include "TestSupport.h"

TEST(ProtocolAddOns, InstallsTheMissingOnesWithTheirIcons)
{
	std::string folder = test::BootFolder() + "/home/config/add-ons/parlora/protocols";
	ASSERT_EQ(B_OK, IM::InstallProtocolAddOns());
	for (const char* protocol : {"aim", "icq", "jabber", "msn", "yahoo"}) {
		BNode node((folder + "/" + protocol).c_str());
		ASSERT_EQ(B_OK, node.InitCheck()) << protocol;
		attr_info info;
		ASSERT_EQ(B_OK, node.GetAttrInfo("BEOS:M:STD_ICON", &info)) << protocol;
		EXPECT_EQ((uint32)'MICN', info.type);
		EXPECT_EQ(256, info.size);
		ASSERT_EQ(B_OK, node.GetAttrInfo("BEOS:L:STD_ICON", &info)) << protocol;
		EXPECT_EQ((uint32)'ICON', info.type);
		EXPECT_EQ(1024, info.size);
	}

	// One the user changed stays as it is.
	test::WriteFile(folder + "/jabber", "mine");
	BNode((folder + "/jabber").c_str()).RemoveAttr("BEOS:M:STD_ICON");
	ASSERT_EQ(B_OK, IM::InstallProtocolAddOns());
	EXPECT_EQ("mine", test::ReadFile(folder + "/jabber"));
	attr_info info;
	EXPECT_NE(B_OK, BNode((folder + "/jabber").c_str()).GetAttrInfo("BEOS:M:STD_ICON", &info));
}
