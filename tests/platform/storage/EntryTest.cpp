// BEntry, entry_ref, BPath and BDirectory, and the /boot mapping through them.
#include <gtest/gtest.h>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>
#include <TypeConstants.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "TestSupport.h"

// Covers joining and normalising, then what a failed call leaves behind in the object.
TEST(Path, NormalisesAndAppends)
{
	struct Case
	{
		const char* path;
		const char* leaf;
		const char* expected;
	};
	// Doubled slashes, "." and a trailing slash disappear, and "x/.." cancels out. "/boot/.."
	// gives "/", so ".." is resolved on the platform's path and not on the host folder behind it.
	const Case cases[] = {
		{"/boot/home//config/./x/../settings/", NULL, "/boot/home/config/settings"},
		{"/boot/home", "config", "/boot/home/config"},
		{"/boot/..", NULL, "/"},
		{"/tmp/a", "b/c", "/tmp/a/b/c"},
		{"/", NULL, "/"},
	};
	for (const Case& c : cases) {
		BPath path(c.path, c.leaf);
		ASSERT_EQ(path.InitCheck(), B_OK) << c.path;
		EXPECT_STREQ(path.Path(), c.expected);
	}

	BPath path("/boot/home");
	EXPECT_STREQ(path.Leaf(), "home");
	ASSERT_EQ(path.Append("config/settings"), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/config/settings");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/boot/home/config");
	// A leaf must be relative. The refused Append also clears the path, so a caller cannot go on
	// with the old one by mistake.
	EXPECT_EQ(path.Append("/etc"), B_BAD_VALUE);
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(BPath("/a", "/b").InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BPath().Path(), nullptr);
	EXPECT_EQ(BPath("/").GetParent(&parent), B_ENTRY_NOT_FOUND);

	// A relative path starts at the working folder.
	char* cwd = getcwd(NULL, 0);
	// The temporary BPath lives until the end of the whole expression, so its string is still
	// valid when it is copied. getcwd allocated its result, which is why it is freed below.
	EXPECT_EQ(std::string(BPath("rel").Path()), std::string(cwd) + "/rel");
	free(cwd);
}

// Follows one file through entry, ref and path: the entry is named in the platform's form, the ref
// holds the host folder's identity, and a path made from the ref is back in the platform's form.
TEST(Entry, RefCarriesTheFolderAndItsHostPath)
{
	ASSERT_EQ(create_directory("/boot/home/people", 0755), B_OK);
	BFile file("/boot/home/people/Ada", B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);

	BEntry entry("/boot/home/people/Ada");
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_TRUE(entry.Exists());
	entry_ref ref;
	ASSERT_EQ(entry.GetRef(&ref), B_OK);
	// The same folder as the host sees it, for comparing the ref's device and inode numbers.
	std::string folder = test::BootFolder() + "/home/people";
	struct stat info;
	ASSERT_EQ(stat(folder.c_str(), &info), 0);
	EXPECT_EQ(ref.device, (int32)info.st_dev);
	EXPECT_EQ(ref.directory, (int64)info.st_ino);
	EXPECT_STREQ(ref.name, "Ada");
	// Resolved first, since the boot folder may itself be reached through a link and the ref holds
	// the real path. realpath allocates the string, so it has to be freed.
	char* real = realpath(folder.c_str(), NULL);
	EXPECT_STREQ(ref.directory_path, real);
	free(real);

	BPath path(&ref);
	EXPECT_STREQ(path.Path(), "/boot/home/people/Ada");
	entry_ref again;
	ASSERT_EQ(get_ref_for_path("/boot/home/people/Ada", &again), B_OK);
	EXPECT_EQ(again, ref);

	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(entry.GetName(name), B_OK);
	EXPECT_STREQ(name, "Ada");
	BEntry parent;
	ASSERT_EQ(entry.GetParent(&parent), B_OK);
	ASSERT_EQ(parent.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/people");
	BDirectory people;
	ASSERT_EQ(entry.GetParent(&people), B_OK);
	EXPECT_TRUE(people.Contains("Ada"));
	// The root has no parent: the entry or folder asked for is unset.
	BEntry root("/");
	// Both parent and people were set above, so B_NO_INIT afterwards proves that the failed calls
	// unset them and did not leave the old folder in place.
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(parent.InitCheck(), B_NO_INIT);
	EXPECT_EQ(root.GetParent(&people), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(people.InitCheck(), B_NO_INIT);
	// The cast chooses between the two GetParent overloads.
	EXPECT_EQ(entry.GetParent((BDirectory*)NULL), B_BAD_VALUE);

	// An entry may be abstract; its folder must exist.
	BEntry abstract("/boot/home/people/nobody");
	EXPECT_EQ(abstract.InitCheck(), B_OK);
	EXPECT_FALSE(abstract.Exists());
	EXPECT_EQ(BEntry("/boot/no/such/thing").InitCheck(), B_ENTRY_NOT_FOUND);
	entry.Unset();
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
	EXPECT_EQ(entry.GetRef(&ref), B_NO_INIT);
}

// Checks one link that resolves and a pair that never does.
TEST(Entry, TraverseFollowsLinksUpToTheLimit)
{
	std::string folder = test::MakeTempFolder("links");
	test::WriteFile(folder + "/target", "x");
	// The target is relative, so it has to be resolved against the link's own folder, not the
	// working folder.
	ASSERT_EQ(symlink("target", (folder + "/link").c_str()), 0);

	BEntry direct((folder + "/link").c_str(), false);
	EXPECT_TRUE(direct.IsSymLink());
	BEntry followed((folder + "/link").c_str(), true);
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(followed.GetName(name), B_OK);
	EXPECT_STREQ(name, "target");

	// Each link points at the other, so following them must end in an error after a bounded number
	// of steps.
	ASSERT_EQ(symlink("loop-b", (folder + "/loop-a").c_str()), 0);
	ASSERT_EQ(symlink("loop-a", (folder + "/loop-b").c_str()), 0);
	EXPECT_EQ(BEntry((folder + "/loop-a").c_str(), true).InitCheck(), B_LINK_LIMIT);
}

// A ref names its folder by the folder's real path, however the folder was reached, so two
// refs to one file are equal.
TEST(Entry, RefNamesItsFolderByItsRealPath)
{
	std::string folder = test::MakeTempFolder("folder-links");
	ASSERT_EQ(mkdir((folder + "/real").c_str(), 0755), 0);
	test::WriteFile(folder + "/real/file", "x");
	ASSERT_EQ(symlink("real", (folder + "/linked").c_str()), 0);

	entry_ref direct, linked;
	ASSERT_EQ(BEntry((folder + "/real/file").c_str()).GetRef(&direct), B_OK);
	// This spelling passes through a link and a "." component; neither may remain in the ref.
	ASSERT_EQ(BEntry((folder + "/linked/./file").c_str()).GetRef(&linked), B_OK);
	EXPECT_TRUE(direct == linked);
	char* real = realpath((folder + "/real").c_str(), NULL);
	ASSERT_NE(real, nullptr);
	EXPECT_STREQ(linked.directory_path, real);
	free(real);

	// A file standing where a folder is needed is reported differently from a folder that does not
	// exist.
	EXPECT_EQ(BEntry((folder + "/real/file/below").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
	EXPECT_EQ(BEntry((folder + "/gone/file").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Entry, RenameAndRemove)
{
	std::string folder = test::MakeTempFolder("rename");
	test::WriteFile(folder + "/a", "1");
	test::WriteFile(folder + "/b", "2");
	BEntry entry((folder + "/a").c_str());
	// Without the second argument an existing name is refused, and the file that has it keeps its
	// content.
	EXPECT_EQ(entry.Rename("b"), B_FILE_EXISTS);
	EXPECT_EQ(test::ReadFile(folder + "/b"), "2");
	// The entry follows the file to its new name, so the next Rename moves "c", not the old "a".
	ASSERT_EQ(entry.Rename("c"), B_OK);
	char name[B_FILE_NAME_LENGTH];
	entry.GetName(name);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(test::ReadFile(folder + "/c"), "1");
	// Passing true lets the rename replace "b", which then holds the "1" first written to "a".
	ASSERT_EQ(entry.Rename("b", true), B_OK);
	EXPECT_EQ(test::ReadFile(folder + "/b"), "1");
	ASSERT_EQ(entry.Remove(), B_OK);
	EXPECT_FALSE(entry.Exists());

	ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
	// Remove also works on an empty folder.
	ASSERT_EQ(BEntry((folder + "/sub").c_str()).Remove(), B_OK);
}

// Walks one folder of three files and a subfolder as entries, as refs and as raw records; each
// walk must give the same four names.
TEST(Directory, WalksWithoutDotEntries)
{
	std::string folder = test::MakeTempFolder("walk");
	for (const char* name : {"one", "two", "three"})
		test::WriteFile(folder + "/" + name, name);
	ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);

	BDirectory dir(folder.c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	const std::set<std::string> expected{"one", "two", "three", "sub"};

	std::set<std::string> seen;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		seen.insert(name);
	}
	EXPECT_EQ(seen, expected);
	// The call that ended the walk also unset the entry, so it does not keep the last one found.
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT);

	ASSERT_EQ(dir.Rewind(), B_OK);
	seen.clear();
	entry_ref ref;
	while (dir.GetNextRef(&ref) == B_OK)
		seen.insert(ref.name);
	EXPECT_EQ(seen, expected);
	// Asking again at the end gives the same answer and does not start over.
	EXPECT_EQ(dir.GetNextRef(&ref), B_ENTRY_NOT_FOUND);

	// No Rewind stands between this count and the walk below, which must still begin at the first
	// entry.
	EXPECT_EQ(dir.CountEntries(), 4);
	seen.clear();
	// Records are read in place from a char array, so it needs the alignment of struct dirent.
	alignas(struct dirent) char buffer[4096];
	int32 count;
	// At most 2 records come per call, so four entries take several calls. The loop ends at 0, and
	// also on a negative error.
	while ((count = dir.GetNextDirents((struct dirent*)buffer, sizeof(buffer), 2)) > 0) {
		EXPECT_LE(count, 2);
		char* record = buffer;
		for (int32 i = 0; i < count; i++) {
			seen.insert(((struct dirent*)record)->d_name);
			// Records vary in length with the name, so the step is the record's own length, not
			// the size of the struct.
			record += ((struct dirent*)record)->d_reclen;
		}
	}
	EXPECT_EQ(seen, expected);

	// A copy walks on its own.
	dir.Rewind();
	// The copy's count must not move the position of dir, which was just rewound and still has a
	// first ref to give.
	BDirectory copy(dir);
	EXPECT_EQ(copy.CountEntries(), 4);
	EXPECT_EQ(dir.GetNextRef(&ref), B_OK);

	EXPECT_TRUE(dir.Contains("one"));
	EXPECT_TRUE(dir.Contains("sub", B_DIRECTORY_NODE));
	EXPECT_FALSE(dir.Contains("one", B_DIRECTORY_NODE));
	EXPECT_FALSE(dir.Contains("missing"));
	// The file exists on an ordinary system, but an absolute path is not an entry of this folder.
	EXPECT_FALSE(dir.Contains("/etc/passwd"));
	BEntry inner((folder + "/sub").c_str());
	EXPECT_TRUE(dir.Contains(&inner));

	EXPECT_EQ(BDirectory((folder + "/one").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
	EXPECT_EQ(BDirectory((folder + "/none").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Directory, CreatesFilesAndFolders)
{
	BDirectory dir(test::MakeTempFolder("create").c_str());
	BFile file;
	ASSERT_EQ(dir.CreateFile("f", &file), B_OK);
	EXPECT_EQ(file.Write("abc", 3), 3);
	// The third argument makes an existing file an error. The file object may be NULL when the
	// caller does not need it open.
	EXPECT_EQ(dir.CreateFile("f", NULL, true), B_FILE_EXISTS);
	BDirectory sub;
	ASSERT_EQ(dir.CreateDirectory("sub", &sub), B_OK);
	EXPECT_EQ(dir.CreateDirectory("sub", NULL), B_FILE_EXISTS);
	ASSERT_EQ(sub.CreateFile("inner", NULL), B_OK);
	EXPECT_TRUE(dir.Contains("sub/inner", B_FILE_NODE));
	EXPECT_TRUE(BEntry(&sub, "inner").Exists());

	// A folder set to a path below itself, the path found before the folder is let go.
	BDirectory walk(dir);
	// The same object is both the starting folder and the one being set, so the new path has to be
	// worked out before the old folder is closed.
	EXPECT_EQ(walk.SetTo(&walk, "sub"), B_OK);
	EXPECT_TRUE(walk.Contains("inner", B_FILE_NODE));
	// Every kind of node refuses a missing entry, and an entry not set up.
	BEntry unset;
	// A null pointer is a bad argument, while an entry without a path passes on its own B_NO_INIT.
	// The casts give the two list elements one type.
	for (const BEntry* entry : {(const BEntry*)NULL, (const BEntry*)&unset}) {
		status_t expected = entry == NULL ? B_BAD_VALUE : B_NO_INIT;
		EXPECT_EQ(BNode().SetTo(entry), expected);
		EXPECT_EQ(BDirectory().SetTo(entry), expected);
		EXPECT_EQ(BFile().SetTo(entry, B_READ_ONLY), expected);
		EXPECT_EQ(BPath().SetTo(entry), expected);
	}
}

TEST(FindDirectory, AnswersInThePlatformFormAndCreates)
{
	BPath path;
	// The last argument asks for missing folders to be made; the stat below looks for the result
	// at the host path.
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/config/settings");
	struct stat info;
	std::string host = test::BootFolder() + "/home/config/settings";
	ASSERT_EQ(stat(host.c_str(), &info), 0);
	EXPECT_TRUE(S_ISDIR(info.st_mode));

	ASSERT_EQ(find_directory(B_USER_ADDONS_DIRECTORY, &path), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/config/add-ons");
	// A number outside the known constants is refused, not answered with a default folder.
	EXPECT_EQ(find_directory((directory_which)12345, &path), B_BAD_VALUE);
	char buffer[B_PATH_NAME_LENGTH];
	// The C form writes to the caller's buffer and takes its size.
	ASSERT_EQ(find_directory(B_USER_DIRECTORY, -1, false, buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, "/boot/home");
}

// Repeating the call is not an error, so callers need not test for the folder first. A file in the
// way is one, whether it is the last component or an earlier one.
TEST(CreateDirectory, MakesEveryMissingFolder)
{
	std::string folder = test::MakeTempFolder("mkdir");
	EXPECT_EQ(create_directory((folder + "/a/b/c").c_str(), 0755), B_OK);
	EXPECT_EQ(create_directory((folder + "/a/b/c").c_str(), 0755), B_OK);
	test::WriteFile(folder + "/file", "");
	EXPECT_EQ(create_directory((folder + "/file/x").c_str(), 0755), B_NOT_A_DIRECTORY);
	EXPECT_EQ(create_directory((folder + "/file").c_str(), 0755), B_NOT_A_DIRECTORY);
	EXPECT_EQ(create_directory(NULL, 0755), B_BAD_VALUE);
}

TEST(BootFolder, NothingIsWrittenOutsideIt)
{
	// The host's own /boot (if any) must never see the platform's paths.
	ASSERT_EQ(create_directory("/boot/home/Logs/IM/binlog/x", 0777), B_OK);
	BFile file("/boot/home/Logs/IM/binlog/x/day", B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	// Attributes have to reach the mapped file too, not just its data.
	ASSERT_EQ(file.WriteAttr("IM:x", B_STRING_TYPE, 0, "v", 2), 2);
	struct stat info;
	// Plain stat does not map paths, so this looks at the host's real /boot, and the next check
	// finds the file in the boot folder instead.
	EXPECT_NE(stat("/boot/home/Logs", &info), 0);
	EXPECT_EQ(stat((test::BootFolder() + "/home/Logs/IM/binlog/x/day").c_str(), &info), 0);
}
