// BClipboard: what one clipboard object commits another one (of this process or of another
// one of the session) reads, and the calls that need the lock.
#include <gtest/gtest.h>

#include <Clipboard.h>
#include <TypeConstants.h>

#include <string.h>

#include <string>
#include <thread>

#include "TestSupport.h"

namespace {

void
PutText(BClipboard& clipboard, const std::string& text)
{
	ASSERT_TRUE(clipboard.Lock());
	ASSERT_EQ(clipboard.Clear(), B_OK);
	clipboard.Data()->AddData("text/plain", B_MIME_TYPE, text.data(), text.size());
	ASSERT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
}

std::string
TextOf(BClipboard& clipboard)
{
	std::string text;
	clipboard.Lock();
	const void* data;
	ssize_t size;
	if (clipboard.Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
		text.assign((const char*)data, size);
	clipboard.Unlock();
	return text;
}

} // namespace

TEST(Clipboard, CommittedTextIsSharedBySession)
{
	ASSERT_NE(be_clipboard, nullptr);
	EXPECT_STREQ(be_clipboard->Name(), "system");

	std::string text = "2026-12-20\tAnn\tgrüße\nzwei\n";
	PutText(*be_clipboard, text);
	BClipboard other("system");
	EXPECT_EQ(TextOf(other), text);
	// Another application of the session sees it too.
	test::RunResult shown = test::Run({"be-inspect", "clipboard"});
	EXPECT_EQ(shown.status, 0) << shown.err;
	EXPECT_EQ(shown.out, text);

	// A clipboard of another name is another clipboard.
	BClipboard named("notes");
	EXPECT_EQ(TextOf(named), "");
	PutText(named, "kept apart");
	EXPECT_EQ(TextOf(other), text);

	// An empty clipboard prints nothing.
	PutText(*be_clipboard, "");
	shown = test::Run({"be-inspect", "clipboard"});
	EXPECT_EQ(shown.status, 0);
	EXPECT_EQ(shown.out, "");
}

TEST(Clipboard, ChangesNeedTheLock)
{
	BClipboard clipboard("locking");
	EXPECT_FALSE(clipboard.IsLocked());
	EXPECT_EQ(clipboard.Clear(), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Commit(), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Revert(), B_NOT_ALLOWED);

	ASSERT_TRUE(clipboard.Lock());
	EXPECT_TRUE(clipboard.IsLocked());
	bool lockedElsewhere = true;
	std::thread([&] { lockedElsewhere = clipboard.IsLocked(); }).join();
	EXPECT_FALSE(lockedElsewhere);
	// Revert forgets what was not committed.
	clipboard.Data()->AddString("note", "uncommitted");
	EXPECT_EQ(clipboard.Revert(), B_OK);
	EXPECT_FALSE(clipboard.Data()->HasString("note"));
	clipboard.Unlock();
	EXPECT_FALSE(clipboard.IsLocked());
}
