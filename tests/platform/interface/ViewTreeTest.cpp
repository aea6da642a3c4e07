// The view tree without a window: resizing modes, attachment hooks, the update pass (order,
// clipping, erasing, state), exposure on resize, hit tests, coordinates and event hooks.
#include <gtest/gtest.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <View.h>

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "interface/ViewPrivate.h"
#include "TestSupport.h"

using BPrivate::ViewAccess;

// Found by GoogleTest through the argument's namespace, the global one.
std::ostream&
operator<<(std::ostream& stream, const BRect& rect)
{
	// Edges are printed in the order the constructor takes them, so a failed comparison shows text
	// such as BRect(50,20,99,59) that can be set beside the expected value.
	return stream << "BRect(" << rect.left << "," << rect.top << "," << rect.right << ","
				  << rect.bottom << ")";
}

std::ostream&
operator<<(std::ostream& stream, const BPoint& point)
{
	return stream << "BPoint(" << point.x << "," << point.y << ")";
}

namespace {

// Records its hooks in a shared log.
class LogView : public BView
{
public:
	// The log is held by reference, so it must outlive the view. The tests declare it before their
	// views, and locals are destroyed in reverse order.
	LogView(BRect frame, const char* name, std::vector<std::string>& log,
			uint32 resizingMode = B_FOLLOW_NONE, uint32 flags = B_WILL_DRAW)
		: BView(frame, name, resizingMode, flags), fLog(log)
	{
	}

	void AttachedToWindow() override { _Log("attached"); }
	void AllAttached() override { _Log("all-attached"); }
	void DetachedFromWindow() override { _Log("detached"); }
	void AllDetached() override { _Log("all-detached"); }
	void Draw(BRect updateRect) override
	{
		_Log("draw");
		// This is in the view's own coordinates: a child at (10, 10) whose dirty area is (30, 10,
		// 39, 15) in the top view records (20, 0, 29, 5).
		fUpdates.push_back(updateRect);
		// Changes that must not outlive Draw.
		SetHighColor(255, 0, 0);
		SetPenSize(3);
		// Pushed without a matching PopState, so the update pass has to drop the leftover state
		// itself. The drawing test then reads back a black high colour and a pen size of 1.
		PushState();
		// Fills the whole bounds and not just updateRect. Pixels outside the dirty area stay as
		// they were only because the pass clips the drawing.
		FillRect(Bounds());
	}
	void MouseDown(BPoint where) override
	{
		_Log("down");
		fWhere = where;
	}
	void MouseUp(BPoint where) override { _Log("up"); }
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// The length is passed on, so the entry does not depend on a terminating zero after the
		// bytes.
		_Log("key " + std::string(bytes, numBytes));
	}

	std::vector<BRect> fUpdates;
	BPoint fWhere;

private:
	// One log serves several views, so each entry starts with the view's name, as in "child
	// all-attached". That makes the order between views testable, not just the order within one.
	void _Log(const std::string& what) { fLog.push_back(std::string(Name()) + " " + what); }

	std::vector<std::string>& fLog;
};

// A window stand-in: no looper, a screen origin, a focus slot.
class FakeHost : public BPrivate::ViewHost
{
public:
	// An attached view therefore still answers NULL from Window(), so the tests judge attachment
	// by the logged hooks instead.
	BWindow* HostWindow() override { return NULL; }
	BLooper* HostLooper() override { return NULL; }
	void UpdateNeeded() override { fUpdates++; }
	BPrivate::RenderTarget* DirectTarget() override { return NULL; }
	void DirectDrawn(BRect) override {}
	// Differs from (0, 0) on both axes, and the two values differ from each other, so a conversion
	// that drops the offset or swaps the axes gives a wrong result.
	BPoint ScreenOrigin() override { return BPoint(100, 50); }
	BView* FocusView() override { return fFocus; }
	void SetFocusView(BView* view) override { fFocus = view; }
	void ViewDetached(BView* view) override
	{
		// The slot is emptied only when the leaving view holds the focus. Without this, fFocus
		// would point to a view that the test deletes after removing it.
		if (fFocus == view)
			fFocus = NULL;
	}
	void GetMouse(BPoint* where, uint32* buttons) override
	{
		*where = BPoint(110, 70);
		*buttons = B_PRIMARY_MOUSE_BUTTON;
	}

	int32 fUpdates = 0;
	BView* fFocus = NULL;
};

// The child starts at (50, 20, 99, 59) in a 200 x 100 parent that then grows by (dx, dy).
TEST(ViewTreeTest, ResizingModesFollowTheParent)
{
	// Edges are inclusive: the child is 50 x 40 pixels but its width is 49. Following the right
	// side adds dx to both edges, 50 + 20 = 70 and 99 + 20 = 119; following left and right moves
	// the right edge alone. For the centre, 21 / 2 gives 10, so 50 becomes 60, and -15 / 2 gives
	// -7, so 50 becomes 43.
	struct Case
	{
		uint32 mode;
		float dx, dy;
		BRect expected;
	} cases[] = {
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, 20, 10, BRect(50, 20, 99, 59)},
		{B_FOLLOW_NONE, 20, 10, BRect(50, 20, 99, 59)},
		{B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 20, 10, BRect(70, 30, 119, 69)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, 20, 10, BRect(50, 20, 119, 59)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 20, 10, BRect(50, 20, 99, 69)},
		{B_FOLLOW_ALL_SIDES, 20, 10, BRect(50, 20, 119, 69)},
		{B_FOLLOW_ALL_SIDES, -15, -7, BRect(50, 20, 84, 52)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, 20, 10, BRect(60, 25, 109, 64)},
		// Odd deltas: the centre moves by half, integer division toward zero.
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, 21, 11, BRect(60, 25, 109, 64)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, -15, -7, BRect(43, 17, 92, 56)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_TOP, 1, 1, BRect(50, 20, 99, 59)},
		{B_FOLLOW_RIGHT | B_FOLLOW_V_CENTER, 3, 3, BRect(53, 21, 102, 60)},
		// Edges chosen one by one: left follows the centre, right the right side.
		{_rule_(_VIEW_TOP_, _VIEW_CENTER_, _VIEW_BOTTOM_, _VIEW_RIGHT_), 21, 0,
		 BRect(60, 20, 120, 59)},
	};
	for (const Case& c : cases) {
		// The mode is a set of bit fields, hence the hexadecimal output; std::dec switches back
		// before the deltas.
		SCOPED_TRACE(testing::Message()
					 << std::hex << c.mode << std::dec << " by " << c.dx << "," << c.dy);
		// The parent has no host here, so layout has to work in a detached tree. It lives on the
		// stack while the child comes from new, because a BView deletes its remaining children
		// when it is destroyed.
		BView parent(BRect(0, 0, 199, 99), "parent", B_FOLLOW_NONE, 0);
		BView* child = new BView(BRect(50, 20, 99, 59), "child", c.mode, 0);
		parent.AddChild(child);
		parent.ResizeBy(c.dx, c.dy);
		EXPECT_EQ(child->Frame(), c.expected);
		EXPECT_EQ(parent.Bounds(), BRect(0, 0, 199 + c.dx, 99 + c.dy));
	}
}

TEST(ViewTreeTest, GrandchildrenFollowAtOnce)
{
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	BView* child = new BView(BRect(10, 10, 89, 89), "child", B_FOLLOW_ALL_SIDES, 0);
	BView* grandchild =
		new BView(BRect(0, 60, 79, 79), "grandchild", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, 0);
	parent.AddChild(child);
	child->AddChild(grandchild);
	// The parent grows by 50 and 20, and so does the child, which follows all sides. The
	// grandchild then sees the same deltas: its right edge goes from 79 to 129, and its top and
	// bottom move from 60 and 79 to 80 and 99. No message loop runs, so both levels must be laid
	// out before ResizeTo returns.
	parent.ResizeTo(149, 119);
	EXPECT_EQ(child->Frame(), BRect(10, 10, 139, 109));
	EXPECT_EQ(grandchild->Frame(), BRect(0, 80, 129, 99));
}

TEST(ViewTreeTest, TreeNavigation)
{
	std::vector<std::string> log;
	BView top(BRect(0, 0, 99, 99), "top", B_FOLLOW_NONE, 0);
	BView* a = new BView(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
	BView* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
	BView* c = new BView(BRect(0, 0, 9, 9), "c", B_FOLLOW_NONE, 0);
	top.AddChild(a);
	top.AddChild(c);
	// The second argument names the sibling to insert before, so the order becomes a, b, c
	// although b was added last.
	top.AddChild(b, c);
	BView* deep = new BView(BRect(0, 0, 1, 1), "deep", B_FOLLOW_NONE, 0);
	b->AddChild(deep);

	ASSERT_EQ(top.CountChildren(), 3);
	EXPECT_EQ(top.ChildAt(1), b);
	// With three children the last index is 2; an index past it gives NULL.
	EXPECT_EQ(top.ChildAt(3), nullptr);
	EXPECT_EQ(a->NextSibling(), b);
	EXPECT_EQ(c->NextSibling(), nullptr);
	EXPECT_EQ(c->PreviousSibling(), b);
	EXPECT_EQ(deep->Parent(), b);
	// The view found is a grandchild of top, so the search has to go below the direct children.
	EXPECT_EQ(top.FindView("deep"), deep);
	EXPECT_EQ(top.FindView("none"), nullptr);

	// A view that is not the parent refuses and leaves the tree alone, which is why the real
	// parent can still remove the child on the next line.
	EXPECT_FALSE(a->RemoveChild(deep));
	EXPECT_TRUE(b->RemoveChild(deep));
	EXPECT_EQ(deep->Parent(), nullptr);
	EXPECT_EQ(b->CountChildren(), 0);
	// Removal gives the view back to the caller. The views still in the tree are deleted along
	// with top.
	delete deep;
}

TEST(ViewTreeTest, AttachmentHooksParentFirstThenAllAttached)
{
	std::vector<std::string> log;
	FakeHost host;
	LogView top(BRect(0, 0, 99, 99), "top", log);
	LogView* child = new LogView(BRect(0, 0, 9, 9), "child", log);
	top.AddChild(child);
	ViewAccess::Attach(&top, &host);
	// AttachedToWindow runs on the way down the tree and AllAttached on the way back up, so by the
	// time a view gets the second hook its whole subtree has had the first.
	EXPECT_EQ(log, (std::vector<std::string>{"top attached", "child attached", "child all-attached",
											 "top all-attached"}));

	// Added to an attached tree: attached at once; removed: detached, not deleted.
	log.clear();
	LogView* late = new LogView(BRect(20, 20, 29, 29), "late", log);
	child->AddChild(late);
	// NULL because FakeHost has no window, not because the view is detached; the two log entries
	// show that it was attached.
	EXPECT_EQ(late->Window(), nullptr);
	EXPECT_EQ(log, (std::vector<std::string>{"late attached", "late all-attached"}));
	log.clear();
	// Takes the focus first so that the removal has something to clear: RemoveChild has to tell
	// the host through ViewDetached, which empties the slot.
	late->MakeFocus();
	EXPECT_TRUE(late->IsFocus());
	EXPECT_TRUE(child->RemoveChild(late));
	EXPECT_EQ(log, (std::vector<std::string>{"late detached", "late all-detached"}));
	EXPECT_EQ(host.fFocus, nullptr);
	delete late;

	log.clear();
	ViewAccess::Detach(&top);
	// Detaching does not reverse the order of attaching: the parent still hears first, and the
	// second round again runs from the leaf upwards.
	EXPECT_EQ(log, (std::vector<std::string>{"top detached", "child detached", "child all-detached",
											 "top all-detached"}));
}

TEST(ViewTreeTest, DrawsParentBeforeChildrenClippedToTheDirtyArea)
{
	std::vector<std::string> log;
	LogView top(BRect(0, 0, 99, 59), "top", log);
	LogView* left = new LogView(BRect(10, 10, 39, 39), "left", log);
	LogView* right = new LogView(BRect(50, 10, 79, 39), "right", log);
	// A plain BView without B_WILL_DRAW, which adds nothing to the log. The pass has to get past
	// it without disturbing the others.
	BView* silent = new BView(BRect(85, 0, 95, 10), "silent", B_FOLLOW_NONE, 0);
	top.AddChild(left);
	top.AddChild(right);
	top.AddChild(silent);
	test::Canvas canvas(100, 60);
	canvas.RenderAll(&top);
	EXPECT_EQ(log, (std::vector<std::string>{"top draw", "left draw", "right draw"}));
	EXPECT_FALSE(ViewAccess::NeedsUpdate(&top));
	// The state set in Draw is gone afterwards.
	EXPECT_EQ(top.HighColor(), make_color(0, 0, 0));
	EXPECT_EQ(top.PenSize(), 1);

	// Everything red now; make it white and dirty a piece of `left` and of the top.
	log.clear();
	left->fUpdates.clear();
	top.fUpdates.clear();
	// The rectangle is in the child's coordinates; its origin (10, 10) is added to reach those of
	// the top view.
	left->Invalidate(BRect(20, 0, 29, 5)); // window (30, 10) - (39, 15)
	top.Invalidate(BRect(0, 0, 4, 4));
	// The bounds enclose both pieces, (0, 0, 4, 4) and (30, 10, 39, 15), including the gap between
	// them. The gap itself is not dirty, as the untouched pixel at (5, 5) shows further down.
	EXPECT_EQ(ViewAccess::DirtyBounds(&top), BRect(0, 0, 39, 15));
	// A fresh canvas in a colour that no view draws, so a pixel the pass left alone can be told
	// from one painted again.
	test::Canvas second(100, 60, make_color(1, 2, 3));
	second.Update(&top);
	// The view on the right spans x from 50 to 79 and meets neither dirty piece, so its Draw must
	// not be called.
	EXPECT_EQ(log, (std::vector<std::string>{"top draw", "left draw"}));
	ASSERT_EQ(left->fUpdates.size(), 1u);
	EXPECT_EQ(left->fUpdates[0], BRect(20, 0, 29, 5));
	EXPECT_EQ(second.At(30, 10), make_color(255, 0, 0));
	EXPECT_EQ(second.At(39, 15), make_color(255, 0, 0));
	EXPECT_EQ(second.At(29, 10), make_color(1, 2, 3)) << "outside the dirty area";
	// Edges are inclusive, so (4, 4) is the last dirty pixel of the corner and (5, 5) the first
	// one outside.
	EXPECT_EQ(second.At(4, 4), make_color(255, 0, 0));
	EXPECT_EQ(second.At(5, 5), make_color(1, 2, 3));
}

TEST(ViewTreeTest, HiddenViewsAreNotDrawn)
{
	std::vector<std::string> log;
	// Flags of 0 leave out B_WILL_DRAW, so top's own Draw stays silent and an empty log really
	// says that the child was skipped.
	LogView top(BRect(0, 0, 49, 49), "top", log, B_FOLLOW_NONE, 0);
	LogView* child = new LogView(BRect(10, 10, 19, 19), "child", log);
	top.AddChild(child);
	// Hide and Show are counted: two calls to Hide and one to Show leave one Hide open, so the
	// view is still hidden.
	child->Hide();
	child->Hide();
	child->Show();
	EXPECT_TRUE(child->IsHidden());
	test::Canvas canvas(50, 50);
	canvas.RenderAll(&top);
	EXPECT_TRUE(log.empty());
	// White is the view colour of top, which is erased to it even though it has no B_WILL_DRAW. A
	// child drawn by mistake would have left red here.
	EXPECT_EQ(canvas.At(15, 15), make_color(255, 255, 255));
	child->Show();
	EXPECT_FALSE(child->IsHidden());
	// Nothing calls Invalidate here. The Show that ends the last Hide has to mark the child's area
	// dirty, or this update would draw nothing.
	canvas.Update(&top);
	EXPECT_EQ(log, std::vector<std::string>{"child draw"});
}

// Without B_FULL_UPDATE_ON_RESIZE only the uncovered strip is dirty; with it, all of it.
TEST(ViewTreeTest, ResizeRepaintsOnlyTheExposedPart)
{
	for (uint32 flags : {0u, (uint32)B_FULL_UPDATE_ON_RESIZE}) {
		BView top(BRect(0, 0, 199, 99), "top", B_FOLLOW_NONE, 0);
		BView* child = new BView(BRect(10, 10, 59, 49), "child", B_FOLLOW_NONE, flags);
		top.AddChild(child);
		test::Canvas canvas(200, 100);
		// Draws everything once, so the dirty area read after the resize comes from the resize
		// alone.
		canvas.RenderAll(&top);
		child->ResizeBy(10, 0);
		// Growing by 10 moves the right edge from 59 to 69, which uncovers columns 60 to 69. The
		// rectangles are in the coordinates of the top view.
		BRect expected = flags == 0 ? BRect(60, 10, 69, 49) : BRect(10, 10, 69, 49);
		EXPECT_EQ(ViewAccess::DirtyBounds(&top), expected) << flags;
	}
}

TEST(ViewTreeTest, FirstAddedSiblingWinsTheHitTest)
{
	BView top(BRect(0, 0, 99, 99), "top", B_FOLLOW_NONE, 0);
	BView* first = new BView(BRect(10, 10, 59, 59), "first", B_FOLLOW_NONE, 0);
	BView* second = new BView(BRect(30, 30, 79, 79), "second", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(0, 0, 9, 9), "inner", B_FOLLOW_NONE, 0);
	top.AddChild(first);
	top.AddChild(second);
	second->AddChild(inner);
	// The point lies in both frames, and the search stops at the first match in the order of the
	// child list.
	EXPECT_EQ(ViewAccess::ViewAt(&top, BPoint(40, 40)), first);
	EXPECT_EQ(ViewAccess::ViewAt(&top, BPoint(70, 70)), second);
	// Only the second view reaches x = 65. Its inner child covers (30, 30) to (39, 39) in top's
	// coordinates, so the answer is the second view itself.
	EXPECT_EQ(ViewAccess::ViewAt(&top, BPoint(65, 35)), second);
	EXPECT_EQ(ViewAccess::ViewAt(&top, BPoint(5, 5)), &top);
	// The right edge is 99 and belongs to the view, so x = 100 is already outside and finds
	// nothing.
	EXPECT_EQ(ViewAccess::ViewAt(&top, BPoint(100, 5)), nullptr);
	first->Hide();
	// A hidden view is passed over. The point is then (0, 0) within the second view, and the
	// search descends into the inner one.
	EXPECT_EQ(ViewAccess::ViewAt(&top, BPoint(30, 30)), inner);
}

TEST(ViewTreeTest, CoordinatesThroughParentsScrollingAndTheScreen)
{
	FakeHost host;
	BView top(BRect(0, 0, 199, 199), "top", B_FOLLOW_NONE, 0);
	BView* child = new BView(BRect(20, 30, 119, 129), "child", B_FOLLOW_NONE, 0);
	top.AddChild(child);
	ViewAccess::Attach(&top, &host);

	EXPECT_EQ(child->ConvertToParent(BPoint(1, 2)), BPoint(21, 32));
	EXPECT_EQ(child->ConvertFromParent(BPoint(21, 32)), BPoint(1, 2));
	// Each level adds its origin: 1 + 20 + 100 = 121 and 2 + 30 + 50 = 82.
	EXPECT_EQ(child->ConvertToScreen(BPoint(1, 2)), BPoint(121, 82));
	EXPECT_EQ(child->ConvertFromScreen(BPoint(121, 82)), BPoint(1, 2));
	EXPECT_EQ(child->ConvertToScreen(BRect(0, 0, 9, 9)), BRect(120, 80, 129, 89));

	// Scrolling moves the origin of the bounds and leaves the frame in place. Conversions must
	// then subtract that origin on the way out, 5 - 5 + 20 = 20, and add it on the way in.
	child->ScrollBy(5, 7);
	EXPECT_EQ(child->Bounds(), BRect(5, 7, 104, 106));
	EXPECT_EQ(child->Frame(), BRect(20, 30, 119, 129));
	EXPECT_EQ(child->ConvertToParent(BPoint(5, 7)), BPoint(20, 30));
	EXPECT_EQ(ViewAccess::ConvertFromWindow(child, BPoint(20, 30)), BPoint(5, 7));

	BPoint where;
	uint32 buttons = 0;
	child->GetMouse(&where, &buttons);
	// The host's pointer (110, 70) is in window coordinates.
	EXPECT_EQ(where, BPoint(110 - 20 + 5, 70 - 30 + 7));
	EXPECT_EQ(buttons, (uint32)B_PRIMARY_MOUSE_BUTTON);
	ViewAccess::Detach(&top);
}

TEST(ViewTreeTest, MessageReceivedCallsTheEventHooks)
{
	std::vector<std::string> log;
	LogView view(BRect(0, 0, 9, 9), "view", log);
	BMessage down(B_MOUSE_DOWN);
	down.AddPoint("where", BPoint(3, 4));
	down.AddInt32("buttons", 1);
	// Called directly on a view with neither host nor looper, so turning the message into a hook
	// call is shown to be the view's own work.
	view.MessageReceived(&down);
	BMessage up(B_MOUSE_UP);
	up.AddPoint("where", BPoint(3, 4));
	view.MessageReceived(&up);
	BMessage key(B_KEY_DOWN);
	key.AddString("bytes", "q");
	key.AddInt8("byte", 'q');
	view.MessageReceived(&key);
	EXPECT_EQ(log, (std::vector<std::string>{"view down", "view up", "view key q"}));
	EXPECT_EQ(view.fWhere, BPoint(3, 4));
}

TEST(ViewTreeTest, DefaultsAndPreferredSize)
{
	// The extra bits check opposite rules: those above the low 16 are dropped from the resizing
	// mode, while the additional flag bit must come back as it was given.
	BView view(BRect(5, 5, 44, 24), "view", B_FOLLOW_ALL_SIDES | 0xffff0000,
			   B_WILL_DRAW | B_FRAME_EVENTS | 0x00080000);
	EXPECT_EQ(view.ResizingMode(), (uint32)B_FOLLOW_ALL_SIDES) << "only the low 16 bits";
	EXPECT_EQ(view.Flags(), (uint32)(B_WILL_DRAW | B_FRAME_EVENTS | 0x00080000));
	EXPECT_EQ(view.HighColor(), make_color(0, 0, 0));
	EXPECT_EQ(view.LowColor(), make_color(255, 255, 255));
	EXPECT_EQ(view.ViewColor(), make_color(255, 255, 255));
	EXPECT_EQ(view.DrawingMode(), B_OP_COPY);
	EXPECT_EQ(view.PenSize(), 1);
	BFont font;
	view.GetFont(&font);
	EXPECT_EQ(font, *be_plain_font);
	float width, height;
	view.GetPreferredSize(&width, &height);
	// The preferred size defaults to the current one, measured as the distance between edges: 44 -
	// 5 = 39 and 24 - 5 = 19.
	EXPECT_EQ(width, 39);
	EXPECT_EQ(height, 19);
	EXPECT_EQ(ViewAccess::ClassName(&view), "BView");
	EXPECT_EQ(ViewAccess::Text(&view), nullptr);
}

TEST(ViewTreeTest, SetFontCopiesOnlyWhatTheMaskNames)
{
	BView view(BRect(0, 0, 9, 9), "view", B_FOLLOW_NONE, 0);
	BFont big(be_bold_font);
	big.SetSize(18);
	// The mask names the size alone, so 18 is taken over while the family and style of the bold
	// font are not.
	view.SetFont(&big, B_FONT_SIZE);
	BFont font;
	view.GetFont(&font);
	EXPECT_EQ(font.Size(), 18);
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	// Still the style the view had before, not that of the bold font.
	EXPECT_STREQ(style, "Book");
	// Without a mask the whole font is copied, so the comparison below covers every property.
	view.SetFont(&big);
	view.GetFont(&font);
	EXPECT_EQ(font, big);
}

// Outside Draw, drawing goes straight into the window's buffer, clipped to the view.
TEST(ViewTreeTest, DrawingOutsideDrawReachesTheWindowAtOnce)
{
	class DirectHost : public FakeHost
	{
	public:
		// The host keeps its own copy of the target. The test reads the result through the canvas,
		// so the copy has to refer to the same pixels.
		DirectHost(const BPrivate::RenderTarget& target) : fTarget(target) {}
		BPrivate::RenderTarget* DirectTarget() override { return &fTarget; }
		void DirectDrawn(BRect rect) override { fDrawn = rect; }

		BPrivate::RenderTarget fTarget;
		BRect fDrawn;
	};
	test::Canvas canvas(40, 40);
	DirectHost host(canvas.Target());
	BView top(BRect(0, 0, 39, 39), "top", B_FOLLOW_NONE, 0);
	BView* child = new BView(BRect(10, 10, 19, 19), "child", B_FOLLOW_NONE, 0);
	top.AddChild(child);
	ViewAccess::Attach(&top, &host);

	// In window coordinates this is (5, 5, 14, 14). Clipped to the child's frame it becomes (10,
	// 10, 14, 14), which is also the rectangle DirectDrawn has to report.
	child->FillRect(BRect(-5, -5, 4, 4));
	EXPECT_EQ(canvas.At(10, 10), make_color(0, 0, 0));
	EXPECT_EQ(canvas.At(14, 14), make_color(0, 0, 0));
	EXPECT_EQ(canvas.At(9, 9), make_color(1, 2, 3)) << "outside the view";
	EXPECT_EQ(host.fDrawn, BRect(10, 10, 14, 14));
	ViewAccess::Detach(&top);
}

// What a window does with frame events: hands them to the view's hooks.
class FrameLooper : public BLooper
{
public:
	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		// The cast gives NULL for a handler that is not a view, and such messages take the
		// looper's normal path.
		BView* view = dynamic_cast<BView*>(handler);
		if (view != NULL && (message->what == B_VIEW_RESIZED || message->what == B_VIEW_MOVED))
			ViewAccess::FrameEvent(view, message);
		else
			BLooper::DispatchMessage(message, handler);
	}
};

class LooperHost : public FakeHost
{
public:
	LooperHost(BLooper* looper) : fLooper(looper) {}
	BLooper* HostLooper() override { return fLooper; }

private:
	BLooper* fLooper;
};

class FrameView : public BView
{
public:
	// Following all sides makes a resize of the parent change this view's size too.
	FrameView(BRect frame, uint32 flags) : BView(frame, "frame", B_FOLLOW_ALL_SIDES, flags) {}
	void FrameResized(float width, float height) override
	{
		fWidth = width;
		fHeight = height;
		// Counted after the sizes are stored: the test waits for this count and reads the sizes
		// next, so they must be in place by then.
		fResized++;
	}
	void FrameMoved(BPoint where) override
	{
		fLeft = where.x;
		fMoved++;
	}

	// Atomic because the looper's thread runs the hooks while the test's thread polls the values.
	std::atomic<int32> fResized{0};
	std::atomic<int32> fMoved{0};
	std::atomic<float> fWidth{0}, fHeight{0}, fLeft{0};
};

// FrameResized and FrameMoved come only with B_FRAME_EVENTS, later, as messages.
TEST(ViewTreeTest, FrameEventsOnlyWithTheFlagAndLater)
{
	FrameLooper* looper = new FrameLooper;
	looper->Run();
	LooperHost host(looper);
	BView top(BRect(0, 0, 99, 99), "top", B_FOLLOW_NONE, 0);
	FrameView* framed = new FrameView(BRect(10, 10, 49, 49), B_FRAME_EVENTS);
	FrameView* plain = new FrameView(BRect(50, 10, 89, 49), 0);
	top.AddChild(framed);
	top.AddChild(plain);

	// Holding the lock keeps the looper's thread from dispatching, so the check right after
	// ResizeBy cannot race with the event it has queued.
	ASSERT_TRUE(looper->Lock());
	ViewAccess::Attach(&top, &host);
	top.ResizeBy(10, 5);
	EXPECT_EQ(framed->fResized, 0) << "not from within ResizeBy";
	framed->MoveBy(3, 0);
	looper->Unlock();

	ASSERT_TRUE(test::WaitFor([&] { return framed->fResized == 1 && framed->fMoved == 1; }));
	// The view was 39 wide and 39 high by its edges; growing by 10 and 5 gives 49 and 44. The move
	// by 3 takes its left edge from 10 to 13.
	EXPECT_EQ(framed->fWidth, 49);
	EXPECT_EQ(framed->fHeight, 44);
	EXPECT_EQ(framed->fLeft, 13);

	ASSERT_TRUE(looper->Lock());
	// Posted after the framed view's events, so it would have come by now.
	EXPECT_EQ(plain->fResized, 0);
	EXPECT_EQ(plain->fMoved, 0);
	// Detached under the lock and before Quit, which destroys the looper that the host still hands
	// out.
	ViewAccess::Detach(&top);
	looper->Quit();
}

} // namespace
