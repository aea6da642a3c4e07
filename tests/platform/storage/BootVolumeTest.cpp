// The /boot mapping and the runtime folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include "storage/BootVolume.h"
#include "TestSupport.h"

using BPrivate::BootFolder;
using BPrivate::HostPath;
using BPrivate::PlatformPath;
using BPrivate::RuntimeFolder;

// The mapping applies to whole path components in both directions: "/bootleg" merely begins with
// "/boot", and a sibling whose name extends the boot folder's is not inside it, so both come back
// unchanged.
TEST(BootVolume, MapsBootAtTheEdgeOnly)
{
	std::string boot = BootFolder();
	EXPECT_EQ(boot, test::BootFolder());
	EXPECT_EQ(HostPath("/boot"), boot);
	EXPECT_EQ(HostPath("/boot/home/config"), boot + "/home/config");
	EXPECT_EQ(HostPath("/bootleg/x"), "/bootleg/x");
	EXPECT_EQ(HostPath("/tmp/x"), "/tmp/x");
	EXPECT_EQ(HostPath("relative"), "relative");

	EXPECT_EQ(PlatformPath(boot.c_str()), "/boot");
	EXPECT_EQ(PlatformPath((boot + "/home/x").c_str()), "/boot/home/x");
	EXPECT_EQ(PlatformPath((boot + "x/y").c_str()), boot + "x/y");
	EXPECT_EQ(PlatformPath("/etc/passwd"), "/etc/passwd");
}

TEST(BootVolume, DefaultFollowsXdgDataHome)
{
	// BE_BOOT must be set when the test starts, as a std::string cannot be built from a null
	// pointer.
	std::string saved = getenv("BE_BOOT");
	std::string data = test::MakeTempFolder("xdg");
	unsetenv("BE_BOOT");
	setenv("XDG_DATA_HOME", data.c_str(), 1);
	std::string folder = BootFolder();
	// Put back before the checks, so that a failing one does not leave later tests on this folder.
	setenv("BE_BOOT", saved.c_str(), 1);
	unsetenv("XDG_DATA_HOME");

	EXPECT_EQ(folder, data + "/be-boot");
	struct stat info;
	// The parent is a new temporary folder, so BootFolder itself must have made this one.
	EXPECT_EQ(stat(folder.c_str(), &info), 0);
}

TEST(BootVolume, RuntimeFolderIsPrivateAndPerBootFolder)
{
	std::string first = RuntimeFolder();
	ASSERT_FALSE(first.empty());
	struct stat info;
	ASSERT_EQ(stat(first.c_str(), &info), 0);
	EXPECT_TRUE(S_ISDIR(info.st_mode));
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	EXPECT_EQ(RuntimeFolder(), first);

	std::string saved = getenv("BE_BOOT");
	setenv("BE_BOOT", test::MakeTempFolder("other-boot").c_str(), 1);
	// Called again under a changed BE_BOOT: an answer remembered from the first call would fail
	// here.
	std::string second = RuntimeFolder();
	setenv("BE_BOOT", saved.c_str(), 1);
	EXPECT_NE(second, first);
}
