/*
 * Runs the IM server, its listeners and the command-line tools as separate processes and checks
 * them through exit statuses and the files they write. A test starts the server first, then
 * listeners, each with its own .out file; events go in through parlora-post, and the listeners'
 * lines are polled until the expected number has arrived. Started processes are remembered in
 * fServer and fProcesses, which is how TearDown() finds them again, even after a failed assertion.
 */
#include "ServerFixture.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <TypeConstants.h>

#include <filesystem>
#include <sstream>

#include "ServerLink.h"
#include "ServerProtocol.h"

ServerFixture::ServerFixture()
{
	std::filesystem::remove_all(test::BootFolder() + "/home/config/settings/parlora");
}

void
ServerFixture::TearDown()
{
	// Listeners go before the server. StopServer() runs even when fServer is -1, since a client
	// may have started a server that would otherwise live on into the next test.
	for (int pid : fProcesses)
		test::Stop(pid);
	StopServer();
}

void
ServerFixture::StartServer()
{
	// The pid is stored before the wait, so TearDown() can stop the server even if it does not
	// come up in time.
	fServer = test::Spawn({"parlora-server"}, fFolder + "/server.err");
	ASSERT_TRUE(test::WaitFor([] {
		BMessenger server;
		return IM::GetServer(&server, false) == B_OK;
	})) << "parlora-server did not come up";
}

void
ServerFixture::StopServer()
{
	if (fServer >= 0) {
		test::Stop(fServer);
		fServer = -1;
		return;
	}
	// One that a client started is not our child: ask it to quit.
	BMessenger server;
	if (IM::GetServer(&server, false) != B_OK)
		return;
	server.SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(test::WaitFor([] {
		BMessenger server;
		return IM::GetServer(&server, false) != B_OK;
	})) << "the server did not quit";
}

bool
ServerFixture::WaitUntilStopping() const
{
	return test::WaitFor([] {
		BMessenger server;
		BMessage request(IM::kListClients), reply;
		// Stopping shows either as no server to be found or as a request that fails; the two
		// timeouts are in microseconds, one second each for delivery and reply.
		return IM::GetServer(&server, false) != B_OK ||
			   server.SendMessage(&request, &reply, 1000000, 1000000) != B_OK;
	});
}

std::vector<std::string>
ServerFixture::ServerErrors() const
{
	return test::Lines(test::ReadFile(fFolder + "/server.err"));
}

std::string
ServerFixture::OutPath(const std::string& name) const
{
	return fFolder + "/" + name + ".out";
}

std::vector<std::string>
ServerFixture::Lines(const std::string& name) const
{
	std::vector<std::string> lines;
	std::istringstream content(test::ReadFile(OutPath(name)));
	for (std::string line; std::getline(content, line);)
		lines.push_back(line);
	return lines;
}

bool
ServerFixture::WaitForLines(const std::string& name, size_t count,
							std::chrono::milliseconds timeout) const
{
	return test::WaitFor([&] { return Lines(name).size() >= count; }, timeout);
}

int
ServerFixture::StartListener(const std::string& name, const std::vector<std::string>& options)
{
	std::vector<std::string> argv = {"parlora-test-listener", "--name", name, "--out",
									 OutPath(name)};
	argv.insert(argv.end(), options.begin(), options.end());
	int pid = test::Spawn(argv);
	fProcesses.push_back(pid);
	EXPECT_TRUE(WaitForLines(name, 1)) << name << " never started";
	EXPECT_EQ(Lines(name).at(0), "listening");
	return pid;
}

void
ServerFixture::Control(const std::string& name, const std::string& command)
{
	// Counted before posting: the answer could arrive before a later count, and the wait would
	// then be for a line that does not come.
	size_t before = Lines(name).size();
	test::RunResult result = Post(
		{"raw", "--what", "IMme", "--string", "name=" + name, "--string", "command=" + command});
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(WaitForLines(name, before + 1));
	ASSERT_EQ(Lines(name).back(), command + " done");
}

test::RunResult
ServerFixture::Post(const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = {"parlora-post"};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return test::Run(argv);
}

void
ServerFixture::PostNumberedStream(int count, size_t bytes)
{
	std::string path = fFolder + "/numbered.jsonl";
	test::WriteFile(path, NumberedStream(count, bytes));
	test::RunResult posted = Post({"--from", path});
	ASSERT_EQ(posted.status, 0) << posted.err;
}

test::RunResult
ServerFixture::Settings(const std::vector<std::string>& arguments)
{
	std::vector<std::string> argv = {"parlora-settings"};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return test::Run(argv);
}

std::string
ServerFixture::MakeContact(const std::string& name, const char* nickname)
{
	std::string path = fFolder + "/" + name;
	test::WriteFile(path, "");
	BNode node(path.c_str());
	// The size includes the terminating NUL: "Carol" is stored as 6 bytes.
	node.WriteAttr("META:name", B_STRING_TYPE, 0, name.c_str(), name.size() + 1);
	if (nickname != NULL)
		node.WriteAttr("META:nickname", B_STRING_TYPE, 0, nickname, strlen(nickname) + 1);
	return path;
}

std::string
NumberedStream(int count, size_t bytes)
{
	// Each line carries this filler on top of its JSON, so 2000 events with 1024 bytes each make
	// more than 2 MB in all.
	std::string filler(bytes, 'f');
	std::string stream;
	for (int seq = 0; seq < count; seq++) {
		stream += "{\"what\": \"IMme\", \"fields\": [{\"name\": \"seq\", \"type\": \"LONG\", "
				  "\"values\": [" +
				  std::to_string(seq) +
				  "]}, {\"name\": \"filler\", \"type\": \"CSTR\", \"values\": [\"" + filler +
				  "\"]}]}\n";
	}
	return stream;
}
