// 100,000 events reach two listeners with nothing lost, duplicated or reordered.
#include "ServerFixture.h"

TEST_F(ServerFixture, HundredThousandEventsReachTwoListenersInOrder)
{
	const int kCount = 100000;
	StartServer();
	StartListener("a", {"--expect", std::to_string(kCount)});
	StartListener("b", {"--expect", std::to_string(kCount), "--window"});

	std::string stream;
	for (int i = 0; i < kCount; i++) {
		// The loop index becomes seq, so the values run from 0 to 99,999 and a gap, repeat or swap
		// can show at the listeners.
		stream +=
			"{\"what\": \"IMme\", \"fields\": [{\"name\": \"im_what\", \"type\": \"LONG\", "
			"\"values\": [4]}, {\"name\": \"seq\", \"type\": \"LONG\", \"values\": [" +
			std::to_string(i) +
			"]}, {\"name\": \"message\", \"type\": \"CSTR\", \"values\": [\"hello there\"]}]}\n";
	}
	std::string path = fFolder + "/load.jsonl";
	test::WriteFile(path, stream);
	test::RunResult result = Post({"--from", path});
	ASSERT_EQ(result.status, 0) << result.err;

	for (const char* name : {"a", "b"}) {
		ASSERT_TRUE(
			test::WaitFor([&] { return Lines(name).size() >= 2; }, std::chrono::seconds(120)))
			<< name << " did not receive every event";
		EXPECT_EQ(Lines(name).at(1), "received 100000 in order") << name;
	}
}
