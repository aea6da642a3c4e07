// The strings a view tree's pixels show, as the layer records them for `be-inspect texts`:
// in drawing order, where each baseline starts in window coordinates, forgotten when the
// area they stand in is drawn again.
#include <gtest/gtest.h>

#include <View.h>

#include <string>
#include <vector>

#include "Canvas.h"
#include "interface/ViewData.h"
#include "interface/ViewPrivate.h"

namespace {

// Draws its text at (5, 15) and, beyond its right edge, a string no pixel shows.
class TextView : public BView
{
public:
	TextView(BRect frame, const char* name, const char* text)
		: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fText(text)
	{
	}

	void Draw(BRect) override
	{
		DrawString(fText.c_str(), BPoint(5.7f, 15));
		DrawString("hidden", BPoint(Bounds().right + 20, 15));
	}

	std::string fText;
};

std::vector<std::string>
Texts(const BView* top)
{
	std::vector<std::string> lines;
	for (const BPrivate::TextRecord& record : BPrivate::ViewAccess::Texts(top)) {
		lines.push_back(record.view + " " + std::to_string(int(record.where.x)) + "," +
						std::to_string(int(record.where.y)) + " " + record.text);
	}
	return lines;
}

} // namespace

TEST(TextRecordTest, KeepsWhatThePixelsShowInDrawingOrder)
{
	test::Canvas canvas(200, 100);
	BView top(BRect(0, 0, 199, 99), "top", B_FOLLOW_NONE, 0);
	TextView* left = new TextView(BRect(0, 0, 99, 49), "left", "one");
	TextView* right = new TextView(BRect(100, 50, 199, 99), "right", "two");
	top.AddChild(left);
	top.AddChild(right);
	canvas.RenderAll(&top);
	EXPECT_EQ((std::vector<std::string>{"left 5,15 one", "right 105,65 two"}), Texts(&top));

	// Drawn again, a string replaces its old record; the others stay as they were.
	left->fText = "three";
	left->Invalidate();
	canvas.Update(&top);
	EXPECT_EQ((std::vector<std::string>{"right 105,65 two", "left 5,15 three"}), Texts(&top));

	// A hidden view's strings go with the area it leaves.
	right->Hide();
	canvas.Update(&top);
	EXPECT_EQ((std::vector<std::string>{"left 5,15 three"}), Texts(&top));
	canvas.RenderAll(&top);
	EXPECT_EQ((std::vector<std::string>{"left 5,15 three"}), Texts(&top));
}

// A window made smaller no longer shows the strings beyond its new edge: their records go at
// its next update, though nothing there was drawn again.
TEST(TextRecordTest, ForgetsWhatASmallerWindowNoLongerShows)
{
	test::Canvas large(200, 100);
	BView top(BRect(0, 0, 199, 99), "top", B_FOLLOW_NONE, 0);
	top.AddChild(new TextView(BRect(0, 0, 99, 49), "upper", "one"));
	top.AddChild(new TextView(BRect(0, 50, 99, 99), "lower", "two"));
	large.RenderAll(&top);
	ASSERT_EQ(2u, Texts(&top).size());

	test::Canvas small(200, 50);
	top.ResizeTo(199, 49);
	top.FindView("upper")->Invalidate(BRect(0, 0, 9, 9));
	small.Update(&top);
	EXPECT_EQ((std::vector<std::string>{"upper 5,15 one"}), Texts(&top));
}

// Entries taken away as the window shrinks (the popper's): the removed view's strings go
// with it, though no pixel of the smaller window is drawn again.
TEST(TextRecordTest, ForgetsARemovedViewBeyondTheShrunkenWindow)
{
	test::Canvas large(200, 100);
	BView top(BRect(0, 0, 199, 99), "top", B_FOLLOW_NONE, 0);
	top.AddChild(new TextView(BRect(0, 0, 99, 49), "upper", "one"));
	BView* lower = new TextView(BRect(0, 50, 99, 99), "lower", "two");
	top.AddChild(lower);
	large.RenderAll(&top);
	ASSERT_EQ(2u, Texts(&top).size());

	top.RemoveChild(lower);
	delete lower;
	test::Canvas small(200, 50);
	top.ResizeTo(199, 49);
	small.Update(&top);
	EXPECT_EQ((std::vector<std::string>{"upper 5,15 one"}), Texts(&top));
}
