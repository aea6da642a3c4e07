// A fixture that runs the IM server and listening test clients as real processes.
#ifndef SERVER_FIXTURE_H
#define SERVER_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"

// A stream of `count` events (parlora-post --from) with "seq" and a filler of `bytes` bytes.
std::string NumberedStream(int count, size_t bytes);

class ServerFixture : public testing::Test
{
protected:
	// Every test starts with an empty settings store, even when one process runs them all.
	ServerFixture();
	virtual void TearDown();

	// Starts parlora-server, its standard error to ServerErrors(), and waits until it answers.
	void StartServer();
	std::vector<std::string> ServerErrors() const;
	void StopServer();
	// Once the server was told to stop: waits until it hands on its backlog, when it answers
	// nothing else. False when it kept answering. (A server too slow to answer in time is
	// taken as stopping.)
	bool WaitUntilStopping() const;

	// Starts a listener named `name` writing to OutPath(name) and waits until it listens.
	int StartListener(const std::string& name, const std::vector<std::string>& options = {});
	std::string OutPath(const std::string& name) const;
	std::vector<std::string> Lines(const std::string& name) const;
	// Waits until the listener has written at least `count` lines.
	// The listener's backlog after a long stop is up to the server's bound (64 MB): it takes
	// more than the usual wait to work through under load.
	bool WaitForLines(const std::string& name, size_t count,
					  std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

	// Tells a listener to stop listening or quit its manager ("stop", "quit", ...), and
	// waits until it has.
	void Control(const std::string& name, const std::string& command);

	test::RunResult Post(const std::vector<std::string>& arguments);
	// Posts NumberedStream(count, bytes) whole through parlora-post --from.
	void PostNumberedStream(int count, size_t bytes);
	test::RunResult Settings(const std::vector<std::string>& arguments);

	// A People file with the given name and "META:nickname".
	std::string MakeContact(const std::string& name, const char* nickname = NULL);

	int fServer = -1;
	std::vector<int> fProcesses;
	std::string fFolder = test::MakeTempFolder("framework");
};

#endif // SERVER_FIXTURE_H
