// LogViewApp's checks in this process, for what needs no alert: a message without files,
// and files that are no contact, which are passed over without a word.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Message.h>

#include <string>

#include "interface/Display.h"
#include "LogFixture.h"
#include "LogViewApp.h"
#include "TestSupport.h"

namespace {

class AppEnvironment : public testing::Environment
{
public:
	void SetUp() override { fApp = new LogViewApp(); }
	void TearDown() override { delete fApp; }

private:
	LogViewApp* fApp = NULL;
};

testing::Environment* const sApp = testing::AddGlobalTestEnvironment(new AppEnvironment());

size_t
CountWindows()
{
	return BPrivate::Display::Default().Windows().size();
}

} // namespace

TEST(LogViewAppTest, AMessageWithoutFilesDoesNothing)
{
	BMessage none(B_REFS_RECEIVED);
	be_app->RefsReceived(&none);
	BMessage notRefs(B_REFS_RECEIVED);
	notRefs.AddString("refs", "not a ref");
	be_app->RefsReceived(&notRefs);
	EXPECT_EQ(0u, CountWindows());
}

// Only the contact opens: a file of another type, one without a type and one that is gone
// are passed over, and the message's files are judged one by one.
TEST(LogViewAppTest, OnlyContactsOpen)
{
	test::PersonAttributes contact;
	contact.logFolder = "ann";
	test::MakeLogFolder("ann");
	test::PersonAttributes untyped = contact;
	untyped.type = false;
	std::string text = test::BootFolder() + "/notes.txt";
	test::WriteFile(text, "notes");

	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path :
		 {test::MakePerson("untyped", untyped), text, test::BootFolder() + "/gone",
		  test::MakePerson("Ann", contact)}) {
		entry_ref ref = test::RefFor(path);
		refs.AddRef("refs", &ref);
	}
	be_app->RefsReceived(&refs);
	std::vector<BPrivate::DisplayWindowInfo> windows = BPrivate::Display::Default().Windows();
	ASSERT_EQ(1u, windows.size());
	EXPECT_EQ("Parlora - Log Viewer: Ann (ann)", windows[0].title);
	EXPECT_EQ(40, windows[0].frame.left);
	EXPECT_EQ(40, windows[0].frame.top);
	EXPECT_EQ(600, windows[0].frame.right);
	EXPECT_EQ(400, windows[0].frame.bottom);
}
