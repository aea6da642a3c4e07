// A window's answers to the inspection tool about its views: a view's own lines (a column
// list's columns and rows) and the strings its content shows.
#include <AppDefs.h>
#include <Message.h>
#include <String.h>
#include <View.h>

#include <stdio.h>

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

} // namespace BPrivate
