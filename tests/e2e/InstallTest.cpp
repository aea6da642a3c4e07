// The installed tree: `cmake --install` into a temporary prefix, then the programs run from
// there as a user's desktop would start them.
#include <gtest/gtest.h>

#include <Path.h>
#include <Roster.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* kViewerSignature = "application/x-vnd.Quendra.skimbrel";

// Every file the install puts into the prefix, besides what the desktop's tools build from
// them (the shared MIME database, the desktop entries' cache).
const std::set<std::string> kInstalledFiles = {
	"bin/IM_Flarecast",
	"bin/addattr",
	"bin/be-addon",
	"bin/be-gallery",
	"bin/be-inspect",
	"bin/be-mime",
	"bin/be-msg",
	"bin/be-open",
	"bin/be-person",
	"bin/be-rescomp",
	"bin/catattr",
	"bin/faceter",
	"bin/listattr",
	"bin/parlora-log",
	"bin/parlora-post",
	"bin/parlora-server",
	"bin/parlora-settings",
	"bin/quillet",
	"bin/rmattr",
	"bin/skimbrel",
	BE_AUTOSTART_DIR "/parlora-server.desktop",
	BE_INSTALL_LIBDIR "/parlora/add-ons/Tracker/skimbrel.so",
	"share/applications/skimbrel.desktop",
	"share/icons/hicolor/16x16/apps/IM_Flarecast.png",
	"share/icons/hicolor/16x16/apps/faceter.png",
	"share/icons/hicolor/16x16/apps/quillet.png",
	"share/icons/hicolor/16x16/apps/skimbrel.png",
	"share/icons/hicolor/32x32/apps/IM_Flarecast.png",
	"share/icons/hicolor/32x32/apps/faceter.png",
	"share/icons/hicolor/32x32/apps/quillet.png",
	"share/icons/hicolor/32x32/apps/skimbrel.png",
	"share/mime/packages/parlora.xml",
};

// `cmake --install` into the prefix. The component keeps the build folder's own
// install_manifest.txt, which a user's uninstall reads, as it was; its own manifest and
// folder record are shared by every test process, so the install holds a lock and, given
// `record`, copies them there before another install writes them anew.
test::RunResult
Install(const std::string& prefix, const std::string& record = "")
{
	std::string lockPath = BE_BUILD_DIR "/install-test.lock";
	int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (lock >= 0)
		flock(lock, LOCK_EX);
	test::RunResult installed = test::Run({BE_CMAKE_COMMAND, "--install", BE_BUILD_DIR, "--prefix",
										   prefix, "--component", "parlora"});
	if (!record.empty()) {
		for (const char* name : {"install_manifest_parlora.txt", "install_folders_parlora.txt"})
			fs::copy_file(std::string(BE_BUILD_DIR "/") + name, record + "/" + name);
	}
	if (lock >= 0)
		close(lock);
	return installed;
}

class InstallTest : public testing::Test
{
protected:
	// One install for the whole suite.
	static void SetUpTestSuite()
	{
		// A build that puts the autostart entry outside the prefix would change the
		// desktop of whoever runs the tests.
		if (BE_AUTOSTART_DIR[0] == '/')
			return;
		sPrefix = new std::string(test::MakeTempFolder("prefix"));
		test::RunResult installed = Install(*sPrefix);
		sInstallStatus = installed.status;
		sInstallOutput = new std::string(installed.out + installed.err);
	}

	static void TearDownTestSuite()
	{
		delete sPrefix;
		delete sInstallOutput;
	}

	void SetUp() override
	{
		if (sPrefix == NULL)
			GTEST_SKIP() << "BE_AUTOSTART_DIR is outside the prefix: " BE_AUTOSTART_DIR;
		ASSERT_EQ(sInstallStatus, 0) << *sInstallOutput;
		fPath = getenv("PATH");
	}

	void TearDown() override
	{
		setenv("BE_BOOT", test::BootFolder().c_str(), 1);
		if (!fPath.empty())
			setenv("PATH", fPath.c_str(), 1);
		unsetenv("XDG_DATA_HOME");
		unsetenv("XDG_DATA_DIRS");
		// A program the server started is no child of the test: ended by its team, first.
		for (team_id team : fLaunched) {
			kill(team, SIGTERM);
			test::WaitFor([team] { return kill(team, 0) != 0; }, std::chrono::seconds(10));
		}
		for (int pid : fProcesses)
			test::Stop(pid);
	}

	static std::string Installed(const std::string& path) { return *sPrefix + "/" + path; }

	// A boot folder of the test's own, as a new user's would be.
	void UseFreshBootFolder()
	{
		std::string boot = test::MakeTempFolder("boot");
		setenv("BE_BOOT", boot.c_str(), 1);
		fBoot = boot;
	}

	int Start(const char* program)
	{
		fProcesses.push_back(test::Spawn({Installed(std::string("bin/") + program)}));
		return fProcesses.back();
	}

	static std::string* sPrefix;
	static std::string* sInstallOutput;
	static int sInstallStatus;
	std::string fBoot;
	std::string fPath;
	std::vector<int> fProcesses;
	std::vector<team_id> fLaunched;
};

std::string* InstallTest::sPrefix = NULL;
std::string* InstallTest::sInstallOutput = NULL;
int InstallTest::sInstallStatus = -1;

bool
IsRunning(const char* signature)
{
	return be_roster->IsRunning(signature);
}

// The processes of the program, registered or not, and how each is: "none" when there is
// none.
std::string
ProcessesOf(const std::string& program)
{
	std::string found;
	for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
		int pid = atoi(entry.path().filename().c_str());
		if (pid > 0 && test::ReadFile(entry.path().string() + "/comm") == program + "\n")
			found += std::to_string(pid) + " " + test::DescribeProcess(pid) + "; ";
	}
	return found.empty() ? "none" : found;
}

} // namespace

TEST_F(InstallTest, InstallsTheProgramsToolsAndDesktopFilesOnly)
{
	std::set<std::string> files;
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(*sPrefix)) {
		std::string path = fs::relative(entry.path(), *sPrefix).string();
		bool built =
			(path.rfind("share/mime/", 0) == 0 && path.rfind("share/mime/packages/", 0) != 0) ||
			path == "share/applications/mimeinfo.cache";
		if (!entry.is_directory() && !built)
			files.insert(path);
	}
	// Nothing of the tests (be-test-*, *Test) or the benchmarks is among them, and every
	// program has its manual page.
	std::set<std::string> expected = kInstalledFiles;
	for (const std::string& file : kInstalledFiles) {
		if (file.rfind("bin/", 0) == 0)
			expected.insert("share/man/man1/" + file.substr(4) + ".1");
	}
	EXPECT_EQ(files, expected);
}

// Each manual page is one that groff reads without a warning, and it shows the program's
// own usage.
TEST_F(InstallTest, ManualPagesAreValidAndShowTheUsage)
{
	if (access("/usr/bin/groff", X_OK) != 0)
		GTEST_SKIP() << "groff is not installed";
	for (const std::string& file : kInstalledFiles) {
		if (file.rfind("bin/", 0) != 0)
			continue;
		std::string program = file.substr(4);
		std::string page = Installed("share/man/man1/" + program + ".1");
		SCOPED_TRACE(page);
		test::RunResult checked =
			test::Run({"/usr/bin/groff", "-ww", "-man", "-Tutf8", "-z", page});
		EXPECT_EQ(checked.status, 0) << checked.err;
		EXPECT_EQ(checked.out + checked.err, "");
		test::RunResult shown = test::Run({"/usr/bin/groff", "-man", "-Tascii", "-P-cbou", page});
		std::string usage = test::Run({Installed(file), "--help"}).out;
		std::string firstLine = usage.substr(0, usage.find('\n'));
		EXPECT_NE(shown.out.find(firstLine), std::string::npos) << firstLine << "\n" << shown.out;
	}
}

TEST_F(InstallTest, DesktopEntriesAreValidAndNameInstalledPrograms)
{
	int entries = 0;
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(*sPrefix)) {
		if (entry.path().extension() != ".desktop")
			continue;
		entries++;
		SCOPED_TRACE(entry.path().string());
		test::RunResult valid = test::Run({"/usr/bin/desktop-file-validate", entry.path()});
		EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
		EXPECT_EQ(valid.out + valid.err, "");
		// The command a desktop runs is one of the installed programs.
		std::ifstream file(entry.path());
		std::string line, exec;
		while (std::getline(file, line)) {
			if (line.rfind("Exec=", 0) == 0)
				exec = line.substr(5, line.find(' ') - 5);
		}
		EXPECT_TRUE(fs::exists(Installed("bin/" + exec))) << "Exec=" << exec;
	}
	EXPECT_GT(entries, 0);
}

TEST_F(InstallTest, ToolsRunFromThePrefix)
{
	for (const char* tool : {"addattr", "catattr", "listattr", "rmattr", "be-person", "be-mime",
							 "be-msg", "be-inspect", "be-rescomp", "be-open", "be-addon",
							 "parlora-post", "parlora-settings", "parlora-server", "parlora-log"}) {
		test::RunResult version = test::Run({Installed(std::string("bin/") + tool), "--version"});
		EXPECT_EQ(version.status, 0) << tool << ": " << version.err;
		EXPECT_EQ(version.out,
				  std::string(tool) + " (Parlora desktop tools) " BE_PROJECT_VERSION "\n");
	}

	UseFreshBootFolder();
	std::string person = fBoot + "/Ada";
	test::RunResult made =
		test::Run({Installed("bin/be-person"), "--name", "Ada Lovelace", "--nickname", "ada",
				   "--connections", "jabber:ada@example.org", person});
	ASSERT_EQ(made.status, 0) << made.err;
	test::RunResult name = test::Run({Installed("bin/catattr"), "META:name", person});
	EXPECT_EQ(name.status, 0) << name.err;
	EXPECT_NE(name.out.find("Ada Lovelace"), std::string::npos) << name.out;
	test::RunResult faceter = test::Run({Installed("bin/faceter")});
	EXPECT_NE(faceter.status, 127) << "faceter did not start from the prefix";
	EXPECT_NE(faceter.out, "");
}

// The People file's type as the Linux desktop reads it, and the installed package that names
// the type.
TEST_F(InstallTest, PeopleFileCarriesItsFreedesktopType)
{
	UseFreshBootFolder();
	std::string person = fBoot + "/Ada";
	test::RunResult made = test::Run({Installed("bin/be-person"), "--name", "Ada", person});
	ASSERT_EQ(made.status, 0) << made.err;
	char type[64];
	ssize_t size = getxattr(person.c_str(), "user.mime_type", type, sizeof(type));
	ASSERT_GT(size, 0) << "no user.mime_type";
	EXPECT_EQ(std::string(type, size), "application/x-person");
	// GLib's file information shows it.
	test::RunResult info = test::Run({"/usr/bin/gio", "info", "-a", "xattr::mime_type", person});
	EXPECT_NE(info.out.find("xattr::mime_type: application/x-person\n"), std::string::npos)
		<< info.out << info.err;

	// update-mime-database ran on the prefix's package at install time.
	std::string described = test::ReadFile(Installed("share/mime/application/x-person.xml"));
	EXPECT_NE(described.find("<comment>People file</comment>"), std::string::npos) << described;
}

// After one start by hand each client's "auto_start" is on, so the server that a desktop starts
// at login brings them up again from the prefix.
TEST_F(InstallTest, ServerStartsTheClientsAtTheNextLogin)
{
	struct Client
	{
		const char* program;
		const char* name; // in the settings store
		const char* signature;
	};
	const Client clients[] = {
		{"quillet", "quillet", "application/x-vnd.Quendra.quillet"},
		{"IM_Flarecast", "Flarecast", "application/x-vnd.quendra.IM_Flarecast"},
	};
	UseFreshBootFolder();
	int server = Start("parlora-server");
	std::vector<int> started;
	for (const Client& client : clients)
		started.push_back(Start(client.program));
	for (const Client& client : clients) {
		std::string settings;
		ASSERT_TRUE(test::WaitFor([&] {
			settings = test::Run({Installed("bin/parlora-settings"), "get", client.name}).out;
			return settings.find("auto_start=true") != std::string::npos;
		})) << client.program
			<< " never stored its settings: " << settings;
	}

	// The session ends...
	for (int pid : started)
		test::Stop(pid);
	test::Stop(server);
	fProcesses.clear();
	for (const Client& client : clients)
		ASSERT_TRUE(test::WaitFor([&] { return !IsRunning(client.signature); }));

	// ...and at the next login only the server is started.
	Start("parlora-server");
	for (const Client& client : clients) {
		SCOPED_TRACE(client.program);
		ASSERT_TRUE(test::WaitFor([&] { return IsRunning(client.signature); }))
			<< "the server did not start it; its processes: " << ProcessesOf(client.program);
		app_info info;
		ASSERT_EQ(be_roster->GetAppInfo(client.signature, &info), B_OK);
		fLaunched.push_back(info.team);
		BPath path(&info.ref);
		EXPECT_EQ(std::string(path.Path()),
				  fs::canonical(Installed(std::string("bin/") + client.program)).string());
	}
}

// The desktop offers the viewer for People files, and its entry's command, run as a desktop
// runs it, opens the contact's log window; so does the file manager's add-on. The install
// registered the viewer in this test's own boot folder, as it does in the installing user's.
// The uninstall takes back all the install did: its files, the caches and folders it made
// and the applications' registrations in the user's MIME database; what was there before
// stays.
TEST_F(InstallTest, UninstallLeavesNothingTheInstallMade)
{
	UseFreshBootFolder();
	std::string folder = test::MakeTempFolder("uninstall");
	std::string prefix = folder + "/prefix";
	fs::create_directories(prefix + "/share/doc");
	test::WriteFile(prefix + "/share/doc/keep.txt", "the user's own\n");
	test::RunResult installed = Install(prefix, folder);
	ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
	std::string database = fBoot + "/home/config/settings/beos_mime/application";
	ASSERT_TRUE(fs::exists(database + "/x-vnd.quendra.skimbrel"));
	char preferred[256];
	std::string person = database + "/x-person";
	ASSERT_GT(getxattr(person.c_str(), "user.be.META:PREF_APP", preferred, sizeof(preferred)), 0);
	ASSERT_TRUE(fs::exists(prefix + "/share/mime/mime.cache"));

	test::RunResult removed =
		test::Run({BE_CMAKE_COMMAND, "-DMANIFEST=" + folder + "/install_manifest_parlora.txt", "-P",
				   BE_SOURCE_DIR "/cmake/Uninstall.cmake"});
	ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
	std::vector<std::string> left;
	for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix))
		left.push_back(fs::relative(entry.path(), prefix).string());
	std::sort(left.begin(), left.end());
	EXPECT_EQ(left, (std::vector<std::string>{"share", "share/doc", "share/doc/keep.txt"}));
	for (const char* app :
		 {"x-vnd.quendra.skimbrel", "x-vnd.quendra.quillet", "x-vnd.quendra.im_flarecast",
		  "x-vnd.quendra.faceter", "x-vnd.parlora-server"})
		EXPECT_FALSE(fs::exists(database + "/" + app)) << app;
	EXPECT_LT(getxattr(person.c_str(), "user.be.META:PREF_APP", preferred, sizeof(preferred)), 0);
}

TEST_F(InstallTest, ViewerOpensPeopleFilesFromTheDesktop)
{
	std::string share = Installed("share");
	setenv("XDG_DATA_HOME", share.c_str(), 1);
	setenv("XDG_DATA_DIRS", "/usr/share", 1);
	setenv("PATH", (Installed("bin") + ":" + fPath).c_str(), 1);
	test::RunResult offered =
		test::Run({"/usr/bin/xdg-mime", "query", "default", "application/x-person"});
	EXPECT_EQ(offered.out, "skimbrel.desktop\n") << offered.err;

	std::string folder = test::MakeTempFolder("people");
	std::vector<std::string> people;
	for (const char* name : {"Ada", "Bob"}) {
		std::string person = folder + "/" + name;
		ASSERT_EQ(test::Run({Installed("bin/be-person"), "--name", name, "--connections",
							 std::string("jabber:") + name + "@example.org", person})
					  .status,
				  0);
		ASSERT_EQ(test::Run({Installed("bin/addattr"), "IM:binarylog", name, person}).status, 0);
		people.push_back(person);
	}
	auto logWindows = [this]() {
		test::RunResult windows = test::Run({Installed("bin/be-inspect"), "windows"});
		size_t count = 0;
		for (const std::string& line : test::Lines(windows.out))
			count += line.find(std::string("\t") + kViewerSignature + "\tParlora - Log Viewer") !=
					 std::string::npos;
		return count;
	};

	// The entry's command with its %F, as a desktop runs it.
	std::ifstream entry(Installed("share/applications/skimbrel.desktop"));
	std::string line;
	std::vector<std::string> command;
	while (std::getline(entry, line)) {
		if (line.rfind("Exec=", 0) != 0)
			continue;
		std::istringstream words(line.substr(5));
		for (std::string word; words >> word;) {
			if (word == "%F")
				command.push_back(people[0]);
			else
				command.push_back(command.empty() ? Installed("bin/" + word) : word);
		}
	}
	ASSERT_FALSE(command.empty()) << "no Exec line";
	test::RunResult opened = test::Run(command);
	ASSERT_EQ(opened.status, 0) << opened.err;
	ASSERT_TRUE(test::WaitFor([&] { return logWindows() == 1; })) << "no log window for Ada";
	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(kViewerSignature, &info), B_OK);
	fLaunched.push_back(info.team);
	BPath viewer(&info.ref);
	EXPECT_EQ(std::string(viewer.Path()), fs::canonical(Installed("bin/skimbrel")).string());

	// The file manager's add-on hands the second contact to the running viewer.
	test::RunResult added =
		test::Run({Installed("bin/be-addon"),
				   Installed(BE_INSTALL_LIBDIR "/parlora/add-ons/Tracker/skimbrel.so"), people[1]});
	ASSERT_EQ(added.status, 0) << added.err;
	EXPECT_TRUE(test::WaitFor([&] { return logWindows() == 2; })) << "no log window for Bob";
}
