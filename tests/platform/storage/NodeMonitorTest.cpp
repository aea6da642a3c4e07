// Node monitoring: the messages a watched folder and file give, and a folder whose end ends
// its watch.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Looper.h>
#include <Message.h>
#include <NodeMonitor.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "storage/NodePaths.h"
#include "TestSupport.h"

namespace {

// Keeps every B_NODE_MONITOR message it is sent.
class Collector : public BLooper
{
public:
	Collector() : BLooper("collector") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_NODE_MONITOR) {
			BLooper::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
	}

	// Waits for a message with the opcode (and name, when given); false when none came.
	bool WaitFor(int32 opcode, const char* name = NULL, BMessage* found = NULL)
	{
		return test::WaitFor(
			[&] {
				std::lock_guard<std::mutex> lock(fLock);
				for (const BMessage& message : fMessages) {
					if (message.GetInt32("opcode", 0) == opcode &&
						(name == NULL || strcmp(message.GetString("name", ""), name) == 0)) {
						if (found != NULL)
							*found = message;
						return true;
					}
				}
				return false;
			},
			std::chrono::seconds(10));
	}

	size_t Count(int32 opcode)
	{
		std::lock_guard<std::mutex> lock(fLock);
		size_t count = 0;
		for (const BMessage& message : fMessages)
			count += message.GetInt32("opcode", 0) == opcode;
		return count;
	}

	void Forget()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.clear();
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

struct Watching : ::testing::Test
{
	void SetUp() override
	{
		collector = new Collector;
		collector->Run();
		folder = test::MakeTempFolder("monitor");
	}
	void TearDown() override
	{
		stop_watching(BMessenger(collector));
		collector->Lock();
		collector->Quit();
	}

	Collector* collector;
	std::string folder;
};

} // namespace

TEST_F(Watching, FolderEntriesAndFileGrowth)
{
	BDirectory dir(folder.c_str());
	node_ref dirNode;
	ASSERT_EQ(dir.GetNodeRef(&dirNode), B_OK);
	ASSERT_EQ(watch_node(&dirNode, B_WATCH_DIRECTORY, BMessenger(collector)), B_OK);

	std::string day = folder + "/20261220.binlog";
	BFile file(day.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMessage created;
	ASSERT_TRUE(collector->WaitFor(B_ENTRY_CREATED, "20261220.binlog", &created));
	node_ref fileNode;
	ASSERT_EQ(file.GetNodeRef(&fileNode), B_OK);
	EXPECT_EQ(created.GetInt64("node", 0), int64(fileNode.node));
	EXPECT_EQ(created.GetInt64("directory", 0), int64(dirNode.node));
	EXPECT_EQ(created.GetInt32("device", 0), int32(dirNode.device));

	// Growth is a stat change of the file's node, for a watcher of its stat.
	ASSERT_EQ(watch_node(&fileNode, B_WATCH_STAT, BMessenger(collector)), B_OK);
	ASSERT_EQ(file.Write("record", 6), 6);
	BMessage changed;
	ASSERT_TRUE(collector->WaitFor(B_STAT_CHANGED, NULL, &changed));
	EXPECT_EQ(changed.GetInt64("node", 0), int64(fileNode.node));

	std::string renamed = folder + "/20261220.torn-1.binlog";
	ASSERT_EQ(rename(day.c_str(), renamed.c_str()), 0);
	BMessage moved;
	ASSERT_TRUE(collector->WaitFor(B_ENTRY_MOVED, "20261220.torn-1.binlog", &moved));
	EXPECT_STREQ(moved.GetString("from name", ""), "20261220.binlog");
	EXPECT_EQ(moved.GetInt64("node", 0), int64(fileNode.node));

	ASSERT_EQ(unlink(renamed.c_str()), 0);
	EXPECT_TRUE(collector->WaitFor(B_ENTRY_REMOVED, "20261220.torn-1.binlog"));
}

TEST_F(Watching, StoppedWatchSaysNothingMore)
{
	BDirectory dir(folder.c_str());
	node_ref dirNode;
	ASSERT_EQ(dir.GetNodeRef(&dirNode), B_OK);
	ASSERT_EQ(watch_node(&dirNode, B_WATCH_DIRECTORY, BMessenger(collector)), B_OK);
	test::WriteFile(folder + "/a", "");
	ASSERT_TRUE(collector->WaitFor(B_ENTRY_CREATED, "a"));

	ASSERT_EQ(watch_node(&dirNode, B_STOP_WATCHING, BMessenger(collector)), B_OK);
	test::WriteFile(folder + "/b", "");
	// A second watched folder shows that the thread went on and "b" was never sent.
	std::string other = test::MakeTempFolder("other");
	BDirectory otherDir(other.c_str());
	node_ref otherNode;
	ASSERT_EQ(otherDir.GetNodeRef(&otherNode), B_OK);
	ASSERT_EQ(watch_node(&otherNode, B_WATCH_DIRECTORY, BMessenger(collector)), B_OK);
	test::WriteFile(other + "/c", "");
	ASSERT_TRUE(collector->WaitFor(B_ENTRY_CREATED, "c"));
	EXPECT_EQ(collector->Count(B_ENTRY_CREATED), 2u);
}

TEST_F(Watching, RemovedFolderEndsItsWatch)
{
	std::string watched = folder + "/contact";
	ASSERT_EQ(mkdir(watched.c_str(), 0700), 0);
	BDirectory dir(watched.c_str());
	node_ref dirNode;
	ASSERT_EQ(dir.GetNodeRef(&dirNode), B_OK);
	dir.Unset();
	ASSERT_EQ(watch_node(&dirNode, B_WATCH_NAME | B_WATCH_DIRECTORY, BMessenger(collector)), B_OK);
	ASSERT_EQ(rmdir(watched.c_str()), 0);
	BMessage removed;
	ASSERT_TRUE(collector->WaitFor(B_ENTRY_REMOVED, NULL, &removed));
	EXPECT_EQ(removed.GetInt64("node", 0), int64(dirNode.node));

	// The watch is gone with its folder, and a node that is gone cannot be watched again.
	EXPECT_TRUE(test::WaitFor([&] {
		return watch_node(&dirNode, B_STOP_WATCHING, BMessenger(collector)) == B_BAD_VALUE;
	}));
	EXPECT_EQ(watch_node(&dirNode, B_WATCH_DIRECTORY, BMessenger(collector)), B_ENTRY_NOT_FOUND);
}

// Makes `count` empty files named `prefix`N in folder, asks each for its node_ref and gives
// their paths.
static std::vector<std::string>
AskNodesOf(const std::string& folder, const char* prefix, size_t count)
{
	std::vector<std::string> paths;
	for (size_t i = 0; i < count; i++) {
		std::string path = folder + "/" + prefix + std::to_string(i);
		int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
		EXPECT_GE(fd, 0) << path;
		close(fd);
		node_ref node;
		EXPECT_EQ(BNode(path.c_str()).GetNodeRef(&node), B_OK) << path;
		paths.push_back(path);
	}
	return paths;
}

// A program that runs for months asks for ever more nodes: the paths the process keeps stay
// bounded, while a node it watches stays watchable however long ago it was asked for.
TEST_F(Watching, KeptNodePathsStayBoundedAndAWatchedNodeStaysWatchable)
{
	BDirectory dir(folder.c_str());
	node_ref dirNode;
	ASSERT_EQ(dir.GetNodeRef(&dirNode), B_OK);
	ASSERT_EQ(watch_node(&dirNode, B_WATCH_DIRECTORY, BMessenger(collector)), B_OK);

	std::string many = test::MakeTempFolder("many");
	AskNodesOf(many, "n", 2 * BPrivate::kMaxNodePaths);
	EXPECT_LE(BPrivate::RememberedNodePathCount(), BPrivate::kMaxNodePaths);

	// The old watch tells on, and can be changed.
	test::WriteFile(folder + "/a", "");
	ASSERT_TRUE(collector->WaitFor(B_ENTRY_CREATED, "a"));
	ASSERT_EQ(watch_node(&dirNode, B_WATCH_DIRECTORY | B_WATCH_STAT, BMessenger(collector)), B_OK);
	test::WriteFile(folder + "/b", "");
	EXPECT_TRUE(collector->WaitFor(B_ENTRY_CREATED, "b"));
}

// The paths that no longer lead to their node (moved away, so that the kernel cannot give
// their numbers to new files) are the first to go.
TEST_F(Watching, MovedNodesMakeRoomBeforeOldOnes)
{
	BDirectory dir(folder.c_str());
	node_ref dirNode;
	ASSERT_EQ(dir.GetNodeRef(&dirNode), B_OK);

	std::string many = test::MakeTempFolder("many");
	for (const std::string& path : AskNodesOf(many, "moved", BPrivate::kMaxNodePaths / 2))
		ASSERT_EQ(rename(path.c_str(), (path + ".away").c_str()), 0);
	AskNodesOf(many, "kept", BPrivate::kMaxNodePaths / 8 * 5);
	EXPECT_LE(BPrivate::RememberedNodePathCount(), BPrivate::kMaxNodePaths);

	ASSERT_EQ(watch_node(&dirNode, B_WATCH_DIRECTORY, BMessenger(collector)), B_OK);
	test::WriteFile(folder + "/a", "");
	EXPECT_TRUE(collector->WaitFor(B_ENTRY_CREATED, "a"));
}

TEST(NodeMonitor, BadArguments)
{
	node_ref unknown(1, 1);
	EXPECT_EQ(watch_node(NULL, B_WATCH_ALL, BMessenger()), B_BAD_VALUE);
	EXPECT_EQ(watch_node(&unknown, B_WATCH_ALL, BMessenger()), B_BAD_VALUE);
	BEntry entry(test::MakeTempFolder("entry").c_str());
	node_ref node;
	ASSERT_EQ(entry.GetNodeRef(&node), B_OK);
	EXPECT_EQ(node_ref(), node_ref(-1, -1));
	EXPECT_NE(node, node_ref());
}
