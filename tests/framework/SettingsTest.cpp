// Templates and settings kept by the server: the library calls, parlora-settings, the
// 'IMs0' notice and auto-start.
#include <Message.h>

#include <ClientSettings.h>

#include <stdlib.h>

#include "ServerFixture.h"

static const char* kListenerSignature = "application/x-vnd.Parlora-test-listener";

// Leaves "default" to the caller, because its field type varies from row to row.
static BMessage
Row(const char* name, const char* description, type_code type)
{
	BMessage row;
	row.AddString("name", name);
	row.AddString("description", description);
	row.AddInt32("type", (int32)type);
	return row;
}

// The template of a client, in the form the programs publish it.
static BMessage
MakeTemplate()
{
	BMessage settingsTemplate('IMst');
	BMessage autoStart = Row("auto_start", "Auto-start", B_BOOL_TYPE);
	autoStart.AddBool("default", true);
	BMessage signature = Row("app_sig", "Application signature", B_STRING_TYPE);
	// The default is a bool although the row's type is string; the template table in
	// RoundTripThroughTheLibrary therefore shows "true" for it.
	signature.AddBool("default", true);
	BMessage text = Row("msg_text", "Message received text", B_STRING_TYPE);
	text.AddString("default", "$nickname$ says $shortmsg$");
	BMessage count = Row("lines", "Lines", B_INT32_TYPE);
	count.AddInt32("default", 3);
	settingsTemplate.AddMessage("setting", &autoStart);
	settingsTemplate.AddMessage("setting", &signature);
	settingsTemplate.AddMessage("setting", &text);
	settingsTemplate.AddMessage("setting", &count);
	return settingsTemplate;
}

class SettingsTest : public ServerFixture
{
protected:
	void SetUp() override { StartServer(); }

	// Publishes the template and stores settings that name the test listener.
	void PublishClient(const char* client, bool autoStart)
	{
		// The template goes first, then the values. A failed assertion here returns from this
		// helper and not from the calling test.
		BMessage settingsTemplate = MakeTemplate();
		ASSERT_EQ(im_save_client_template(client, &settingsTemplate), B_OK);
		BMessage settings;
		settings.AddBool("auto_start", autoStart);
		settings.AddString("app_sig", kListenerSignature);
		ASSERT_EQ(im_save_client_settings(client, &settings), B_OK);
	}
};

TEST_F(SettingsTest, RoundTripThroughTheLibrary)
{
	BMessage settingsTemplate = MakeTemplate();
	ASSERT_EQ(im_save_client_template("quillet", &settingsTemplate), B_OK);

	// Values never stored are absent.
	BMessage settings('junk');
	// Filled beforehand so that IsEmpty() proves a failed load clears the caller's message instead
	// of leaving old content in it.
	settings.AddString("left", "over");
	EXPECT_EQ(im_load_client_settings("quillet", &settings), B_ENTRY_NOT_FOUND);
	EXPECT_TRUE(settings.IsEmpty());

	BMessage stored;
	stored.AddBool("auto_start", false);
	stored.AddString("app_sig", "application/x-vnd.Quendra.quillet");
	stored.AddString("msg_text", "line one\nline two");
	ASSERT_EQ(im_save_client_settings("quillet", &stored), B_OK);

	BMessage loaded;
	ASSERT_EQ(im_load_client_settings("quillet", &loaded), B_OK);
	EXPECT_FALSE(loaded.GetBool("auto_start", true));
	EXPECT_STREQ(loaded.GetString("app_sig", ""), "application/x-vnd.Quendra.quillet");
	EXPECT_STREQ(loaded.GetString("msg_text", ""), "line one\nline two");

	// Kept in the user's settings folder, and across a restart of the server.
	EXPECT_FALSE(
		test::ReadFile(test::BootFolder() + "/home/config/settings/parlora/quillet.settings")
			.empty());
	// The new server process has none of the old one's memory, so the values it returns must come
	// from disk.
	StopServer();
	StartServer();
	BMessage again;
	ASSERT_EQ(im_load_client_settings("quillet", &again), B_OK);
	EXPECT_STREQ(again.GetString("msg_text", ""), "line one\nline two");

	test::RunResult shown = Settings({"template", "quillet"});
	EXPECT_EQ(shown.status, 0) << shown.err;
	EXPECT_EQ(shown.out, "NAME\tTYPE\tDEFAULT\tDESCRIPTION\n"
						 "auto_start\tbool\ttrue\tAuto-start\n"
						 "app_sig\tstring\ttrue\tApplication signature\n"
						 "msg_text\tstring\t$nickname$ says $shortmsg$\tMessage received text\n"
						 "lines\tint32\t3\tLines\n");
	shown = Settings({"get", "quillet"});
	EXPECT_EQ(shown.status, 0) << shown.err;
	// Lists stored values and not defaults: "lines" has the default 3 but was not stored, so it is
	// absent. The newline inside msg_text is printed as a backslash and an n, which keeps one
	// setting on one line.
	EXPECT_EQ(shown.out, "auto_start=false\n"
						 "app_sig=application/x-vnd.Quendra.quillet\n"
						 "msg_text=line one\\nline two\n");
}

// A template and its values come from any client: nothing in them may retitle or clear
// the terminal, or fake a line of the table.
TEST_F(SettingsTest, ToolShowsWhatClientsStoredEscaped)
{
	const std::string hostile = "a\x1b]0;owned\x07\tb\nc=d\r\x7f\xc2\x9b\xff\\\"\xc3\xa9";
	const std::string escaped = "a\\033]0;owned\\a\\tb\\nc=d\\r\\177\\u009b\\377\\\\\\\"\xc3\xa9";
	BMessage settingsTemplate('IMst');
	BMessage row = Row(hostile.c_str(), hostile.c_str(), B_STRING_TYPE);
	row.AddString("default", hostile.c_str());
	settingsTemplate.AddMessage("setting", &row);
	ASSERT_EQ(im_save_client_template("hostile", &settingsTemplate), B_OK);
	BMessage settings;
	settings.AddString(hostile.c_str(), hostile.c_str());
	ASSERT_EQ(im_save_client_settings("hostile", &settings), B_OK);

	const struct
	{
		const char* command;
		std::string out;
	} cases[] = {
		{"template", "NAME\tTYPE\tDEFAULT\tDESCRIPTION\n" + escaped + "\tstring\t" + escaped +
						 "\t" + escaped + "\n"},
		{"get", escaped + "=" + escaped + "\n"},
	};
	for (const auto& c : cases) {
		test::RunResult shown = Settings({c.command, "hostile"});
		EXPECT_EQ(shown.status, 0) << shown.err;
		EXPECT_EQ(shown.out, c.out) << c.command;
	}
}

// Client names become file names: only one plain component is taken.
TEST_F(SettingsTest, ClientNamesThatAreNotPlainFileNamesAreRefused)
{
	BMessage settings;
	settings.AddBool("auto_start", true);
	for (const char* name : {"", ".", "..", "../escape", "a/b", "/abs"}) {
		EXPECT_EQ(im_save_client_settings(name, &settings), B_BAD_VALUE) << name;
		BMessage loaded;
		EXPECT_EQ(im_load_client_settings(name, &loaded), B_BAD_VALUE) << name;
		test::RunResult result = Settings({"get", name});
		EXPECT_EQ(result.status, 1) << name;
		EXPECT_NE(result.err.find("one plain file name"), std::string::npos) << result.err;
	}
	EXPECT_EQ(im_save_client_settings(NULL, &settings), B_BAD_VALUE);
	// A leading dot alone is no reason to refuse; "." and ".." are refused because they name
	// folders.
	EXPECT_EQ(im_save_client_settings(".hidden", &settings), B_OK);
}

TEST_F(SettingsTest, SetTypesTheValueAndTellsTheClient)
{
	PublishClient("Flarecast", false);
	StartListener("client");

	struct Case
	{
		const char* name;
		const char* value;
		const char* shown;
	} cases[] = {
		{"auto_start", "true", "auto_start=true"},
		{"msg_text", "$nickname$: $message$", "msg_text=$nickname$: $message$"},
		{"lines", "-7", "lines=-7"},
	};
	// Starts at 1 for the "listening" line and is raised before each wait, so the three cases wait
	// for 2, 3 and 4 lines.
	size_t notices = 1;
	for (const Case& c : cases) {
		test::RunResult result = Settings({"set", "Flarecast", c.name, c.value});
		ASSERT_EQ(result.status, 0) << result.err;
		ASSERT_TRUE(WaitForLines("client", ++notices)) << c.name;
		EXPECT_EQ(Lines("client").back(), "IMs0");
		test::RunResult shown = Settings({"get", "Flarecast"});
		// The newline in the search text rules out a longer value: "lines=-7" must not match
		// "lines=-70".
		EXPECT_NE(shown.out.find(std::string(c.shown) + "\n"), std::string::npos) << shown.out;
	}
	BMessage loaded;
	ASSERT_EQ(im_load_client_settings("Flarecast", &loaded), B_OK);
	// The fallbacks differ from the expected values, so a value stored under the wrong type, or
	// not at all, fails here.
	EXPECT_TRUE(loaded.GetBool("auto_start", false));
	EXPECT_EQ(loaded.GetInt32("lines", 0), -7);

	struct Refused
	{
		std::vector<std::string> arguments;
		// 2 marks a command line of the wrong shape, 1 a well-formed one whose client, setting or
		// value is refused.
		int status;
		const char* error;
	} refused[] = {
		{{"set", "nobody", "auto_start", "true"},
		 1,
		 "unknown client nobody: it has published no settings template; stored clients: "
		 "Flarecast\n"},
		{{"get", "nobody"}, 1, "unknown client nobody"},
		{{"template", "nobody"}, 1, "; stored clients: Flarecast\n"},
		{{"set", "Flarecast", "volume", "3"}, 1, "Flarecast has no setting volume"},
		{{"set", "Flarecast", "auto_start", "yes"}, 1, "give true or false"},
		{{"set", "Flarecast", "lines", "3x"}, 1, "give a number"},
		{{"set", "Flarecast", "lines"}, 2, "usage:"},
		{{"list", "Flarecast"}, 2, "usage:"},
		{{"frobnicate"}, 2, "usage:"},
	};
	for (const Refused& r : refused) {
		test::RunResult result = Settings(r.arguments);
		EXPECT_EQ(result.status, r.status) << r.error;
		EXPECT_NE(result.err.find(r.error), std::string::npos) << result.err;
	}
	// A refused value changes nothing and tells the client nothing.
	ASSERT_EQ(im_load_client_settings("Flarecast", &loaded), B_OK);
	// Still true from the first loop, although "yes" was tried on it since; the notice count
	// likewise stays at 4.
	EXPECT_TRUE(loaded.GetBool("auto_start", false));
	EXPECT_EQ(Lines("client").size(), notices);
}

TEST_F(SettingsTest, ListNamesTheStoredClients)
{
	test::RunResult none = Settings({"list"});
	ASSERT_EQ(none.status, 0) << none.err;
	EXPECT_EQ(none.out, "");
	// With an empty store the message ends differently from the "stored clients:" list, so this
	// has to run before the first save.
	test::RunResult unknown = Settings({"get", "nobody"});
	EXPECT_NE(unknown.err.find("; no client has stored settings\n"), std::string::npos)
		<< unknown.err;

	// A template alone, settings alone and both: each client once, in order.
	BMessage settingsTemplate = MakeTemplate();
	// Saved as popper, logger, archive and listed as archive, logger, popper: the order is by
	// name, not by time. PublishClient() gives logger both a template and settings, yet it appears
	// once.
	ASSERT_EQ(im_save_client_template("popper", &settingsTemplate), B_OK);
	PublishClient("logger", false);
	BMessage settings;
	settings.AddBool("auto_start", false);
	ASSERT_EQ(im_save_client_settings("archive", &settings), B_OK);
	test::RunResult listed = Settings({"list"});
	ASSERT_EQ(listed.status, 0) << listed.err;
	EXPECT_EQ(listed.out, "archive\nlogger\npopper\n");
}

// A client that listens through a window gets the notice there, as the popper does.
TEST_F(SettingsTest, SetTellsAWindowThatListens)
{
	PublishClient("Flarecast", false);
	StartListener("client", {"--window"});
	test::RunResult result = Settings({"set", "Flarecast", "msg_text", "new"});
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(WaitForLines("client", 2));
	EXPECT_EQ(Lines("client").back(), "IMs0");
}

TEST_F(SettingsTest, ServerStartLaunchesAutoStartClients)
{
	// The roster knows the listener from its first run.
	StartListener("first");
	// Stopped here and taken off the list, so TearDown() does not signal a process id that is no
	// longer this listener's.
	test::Stop(fProcesses.back());
	fProcesses.pop_back();

	PublishClient("starter", true);
	// Names the same application as starter, so the two differ just in name and the auto_start
	// flag.
	PublishClient("sleeper", false);
	StopServer();

	// The launched client gets no --out from the test, so its output path travels in the
	// environment the server is spawned with. It must be set before StartServer(); unsetting it
	// afterwards leaves the running server's copy alone.
	setenv("PARLORA_TEST_LISTENER_OUT", OutPath("started").c_str(), 1);
	StartServer();
	unsetenv("PARLORA_TEST_LISTENER_OUT");
	ASSERT_TRUE(WaitForLines("started", 1)) << "the auto-start client was not launched";
	// It listens: end it through an event.
	test::RunResult result =
		Post({"raw", "--what", "IMme", "--string", "name=listener", "--string", "command=exit"});
	ASSERT_EQ(result.status, 0) << result.err;
	// The server launched this listener, so its pid is not in fProcesses and TearDown() would not
	// stop it; "exit done" shows that the event reached it.
	ASSERT_TRUE(WaitForLines("started", 2));
	// Only the client whose "auto_start" is true was started.
	EXPECT_EQ(Lines("started"), (std::vector<std::string>{"listening", "exit done"}));
}

TEST(SettingsToolTest, ServerNotRunning)
{
	test::RunResult result = test::Run({"parlora-settings", "get", "quillet"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("the IM server is not running"), std::string::npos) << result.err;
}
