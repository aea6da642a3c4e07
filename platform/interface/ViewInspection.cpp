// A window's answers to the inspection service, made in the window's thread: its view tree,
// a view's own lines (a column list's columns and rows), the strings its content shows, and
// that it drew what was pending.
#include <AppDefs.h>
#include <Message.h>
#include <String.h>
#include <View.h>

#include <stdio.h>

#include <vector>

#include "interface/InspectProtocol.h"
#include "interface/ViewData.h"
#include "interface/ViewPrivate.h"

namespace BPrivate {

namespace {

void
Answer(BMessage* request, BMessage& reply, status_t status)
{
	reply.AddInt32("error", status);
	request->SendReply(&reply);
}

} // namespace

void
AppendInspectText(BString& line, const char* text)
{
	for (const char* c = text; *c != '\0'; c++) {
		if (*c == '\n')
			line << "\\n";
		else if (*c == '\t')
			line << "\\t";
		else if (*c == '\\')
			line << "\\\\";
		else
			line << *c;
	}
}

// One line per view below the top view, two spaces per level:
// CLASS<TAB>NAME<TAB>LEFT,TOP,RIGHT,BOTTOM[<TAB>TEXT].
void
AnswerViewTree(BView* top, BMessage* request)
{
	BMessage reply(B_REPLY);
	struct Item
	{
		BView* view;
		int32 depth;
	};
	std::vector<Item> stack;
	for (int32 i = top->CountChildren() - 1; i >= 0; i--)
		stack.push_back({top->ChildAt(i), 0});
	while (!stack.empty()) {
		Item item = stack.back();
		stack.pop_back();
		BRect frame = item.view->Frame();
		BString line;
		for (int32 i = 0; i < item.depth; i++)
			line << "  ";
		line << ViewAccess::ClassName(item.view).c_str() << "\t"
			 << (item.view->Name() != NULL ? item.view->Name() : "") << "\t";
		char numbers[96];
		snprintf(numbers, sizeof(numbers), "%g,%g,%g,%g", frame.left, frame.top, frame.right,
				 frame.bottom);
		line << numbers;
		if (const char* text = ViewAccess::Text(item.view)) {
			line << "\t";
			AppendInspectText(line, text);
		}
		reply.AddString("line", line);
		for (int32 i = item.view->CountChildren() - 1; i >= 0; i--)
			stack.push_back({item.view->ChildAt(i), item.depth + 1});
	}
	Answer(request, reply, B_OK);
}

void
AnswerViewLines(BView* top, BMessage* request)
{
	BMessage reply(B_REPLY);
	BView* view = top->FindView(request->GetString("view", ""));
	if (view == NULL) {
		Answer(request, reply, B_NAME_NOT_FOUND);
		return;
	}
	status_t status = view->InspectLines(request->GetString("topic", ""), request, &reply);
	if (status != B_OK)
		reply.MakeEmpty();
	Answer(request, reply, status);
}

void
AnswerTexts(BView* top, BMessage* request)
{
	BMessage reply(B_REPLY);
	for (const TextRecord& record : ViewAccess::Texts(top)) {
		BString line;
		AppendInspectText(line, record.view.c_str());
		char where[64];
		snprintf(where, sizeof(where), "\t%g,%g\t", record.where.x, record.where.y);
		line << where;
		AppendInspectText(line, record.text.c_str());
		reply.AddString("line", line);
	}
	Answer(request, reply, B_OK);
}

void
AnswerSync(BMessage* request)
{
	BMessage reply(B_REPLY);
	Answer(request, reply, B_OK);
}

} // namespace BPrivate
