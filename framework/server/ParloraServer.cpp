#include "ParloraServer.h"

#include <Message.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "EventIntake.h"
#include "IMDefs.h"
#include "ProtocolAddOns.h"
#include "ServerProtocol.h"

using namespace IM;

// A client that does not take its answer in this time loses it; the server goes on.
static const bigtime_t kReplyTimeout = 2000000;
// How long a stopping server keeps handing its backlog to the listeners.
static const bigtime_t kDrainTimeout = 5000000;
// Told by a listener whose full backlog has room again, or that is gone.
static const uint32 kListenerRoom = 'PLrm';

// Who posted the message, as the server's lines name a client.
static BString
PosterText(const BMessage& message)
{
	team_id team = message.ReturnAddress().Team();
	if (team < 0)
		return BString("a poster that gave no address");
	return BString().SetToFormat("team %d", (int)team);
}

ParloraServer::ParloraServer()
	: BApplication(kServerSignature), fListeners(fStore, [this] { PostMessage(kListenerRoom); })
{
	// Before the first event is taken, so that none posted to this server is missed.
	fListeners.Restore();
}

void
ParloraServer::ReadyToRun()
{
	// The protocols' add-ons, which carry their icons, as the framework installs them.
	status_t installed = InstallProtocolAddOns();
	if (installed != B_OK)
		fprintf(stderr, "parlora-server: cannot install the protocol add-ons: %s\n",
				be_strerror(installed));
	fAutoStarter.Start(fStore);
}

void
ParloraServer::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kStartListening:
		_StartListening(message);
		return;
	case kStopListening:
		_StopListening(message);
		return;
	case kPostEvents:
		_PostEvents(message);
		return;
	case kSaveTemplate:
		_SaveMessage(message, SettingsStore::kTemplate, kTemplateField);
		return;
	case kLoadTemplate:
		_LoadMessage(message, SettingsStore::kTemplate, kTemplateField);
		return;
	case kSaveSettings:
		_SaveMessage(message, SettingsStore::kSettings, kSettingsField);
		return;
	case kLoadSettings:
		_LoadMessage(message, SettingsStore::kSettings, kSettingsField);
		return;
	case kSetSetting:
		_SetSetting(message);
		return;
	case kListClients:
		_ListClients(message);
		return;
	case kAcknowledge:
		_Acknowledge(message);
		return;
	case kListenerRoom:
		_ReleaseHeldPosters();
		return;
	}
	if (IsEventCode(message->what)) {
		_PostEvent(message);
		return;
	}
	BApplication::MessageReceived(message);
}

bool
ParloraServer::QuitRequested()
{
	fListeners.Drain(system_time() + kDrainTimeout);
	// What they posted is delivered, or said to be lost above.
	for (const auto& request : fHeldPosters)
		_Reply(request.get(), B_OK);
	fHeldPosters.clear();
	return BApplication::QuitRequested();
}

void
ParloraServer::_StartListening(BMessage* request)
{
	BMessenger target;
	if (request->FindMessenger(kTargetField, &target) != B_OK || !target.IsValid()) {
		_Reply(request, B_BAD_VALUE, "no valid messenger to post the events to");
		return;
	}
	BString error;
	status_t status = fListeners.Add(target, request->GetString(kClientField, NULL), &error);
	if (status != B_OK) {
		fprintf(stderr, "parlora-server: team %d: listener refused: %s\n", (int)target.Team(),
				error.String());
	}
	_Reply(request, status, error);
}

void
ParloraServer::_StopListening(BMessage* request)
{
	BMessenger target;
	if (request->FindMessenger(kTargetField, &target) != B_OK) {
		_Reply(request, B_BAD_VALUE, "no messenger given");
		return;
	}
	fListeners.Remove(target, request->GetBool(kKeepField, false));
	_Reply(request, B_OK);
	_ReleaseHeldPosters();
}

void
ParloraServer::_PostEvents(BMessage* request)
{
	std::vector<BMessage> events;
	int32 refused;
	BString error;
	status_t status = ReadPostedEvents(*request, &events, &refused, &error);
	if (status != B_OK && refused < 0) {
		_Reply(request, status, error);
		return;
	}
	// All or nothing: one event that does not parse refuses the whole batch.
	if (status != B_OK) {
		fprintf(stderr, "parlora-server: %s: event %d refused: %s\n", PosterText(*request).String(),
				(int)refused + 1, error.String());
		error << "; nothing was posted";
		BMessage reply(kReply);
		reply.AddInt32(kIndexField, refused);
		_Reply(request, status, error, &reply);
		return;
	}
	_Deliver(request, events);
}

void
ParloraServer::_PostEvent(BMessage* event)
{
	// It is flattened once, with its serial, when it is handed on.
	ssize_t size = event->FlattenedSize();
	if (size <= 0) {
		status_t status = size < 0 ? (status_t)size : B_BAD_DATA;
		BString error;
		error << "the event is not a valid message (" << strerror(status) << ")";
		fprintf(stderr, "parlora-server: %s: event refused: %s\n", PosterText(*event).String(),
				error.String());
		_Reply(event, B_BAD_DATA, error);
		return;
	}
	// A poster that does not wait for the answer cannot be held back: beyond the bound its
	// events are refused rather than queued without end.
	if (const Listener* full = fListeners.FullListener();
		full != NULL && !event->IsSourceWaiting()) {
		BString error;
		error.SetToFormat("team %d is behind by the most the server holds for it: %s",
						  (int)full->Target().Team(), strerror(B_WOULD_BLOCK));
		fprintf(stderr, "parlora-server: %s: event refused: %s\n", PosterText(*event).String(),
				error.String());
		_Reply(event, B_WOULD_BLOCK, error);
		return;
	}
	std::vector<BMessage> events(1);
	events[0] = *event;
	_Deliver(event, events);
}

void
ParloraServer::_Deliver(BMessage* request, std::vector<BMessage>& events)
{
	BString error;
	status_t status = fListeners.Deliver(events, &error);
	if (status != B_OK) {
		fprintf(stderr, "parlora-server: %s: %zu events refused: %s\n",
				PosterText(*request).String(), events.size(), error.String());
		_Reply(request, status, error << "; nothing was posted");
		return;
	}
	_Accept(request);
}

void
ParloraServer::_Acknowledge(BMessage* request)
{
	BMessenger target;
	int64 serial;
	if (request->FindMessenger(kTargetField, &target) == B_OK &&
		request->FindInt64(kHandledField, &serial) == B_OK) {
		fListeners.Acknowledge(target, serial);
		_ReleaseHeldPosters();
	}
}

// A poster that waits for acceptance is the one held back: it posts nothing more until a
// full backlog has room, so the server's memory stays bounded and the server itself keeps
// serving everyone else meanwhile.
void
ParloraServer::_Accept(BMessage* request)
{
	if (fListeners.FullListener() == NULL) {
		_ReleaseHeldPosters();
		_Reply(request, B_OK);
		return;
	}
	if (!request->IsSourceWaiting() && request->what != kPostEvents)
		return;
	fHeldPosters.emplace_back(DetachCurrentMessage());
}

void
ParloraServer::_ReleaseHeldPosters()
{
	if (fListeners.FullListener() != NULL)
		return;
	for (const auto& request : fHeldPosters)
		_Reply(request.get(), B_OK);
	fHeldPosters.clear();
}

void
ParloraServer::_Reply(BMessage* request, status_t result, const BString& error, BMessage* reply)
{
	// Errors always go back to the sender; acceptance only to those who wait for it or
	// stream events and count the answers.
	if (result == B_OK && !request->IsSourceWaiting() && request->what != kPostEvents)
		return;
	// A sender that gave no address to answer to cannot be told; a refused event of its own
	// was said on standard error already.
	if (request->ReturnAddress().Team() < 0)
		return;
	BMessage answer(kReply);
	if (reply == NULL)
		reply = &answer;
	reply->AddInt32(kResultField, result);
	if (result != B_OK && !error.IsEmpty())
		reply->AddString(kErrorField, error);
	team_id team = request->ReturnAddress().Team();
	bool deaf = fDeafTeams.count(team) > 0;
	status_t status = request->SendReply(reply, (BHandler*)NULL, deaf ? 0 : kReplyTimeout);
	if (status == B_OK)
		fDeafTeams.erase(team);
	else if (!deaf) {
		if (status == B_TIMED_OUT || status == B_WOULD_BLOCK)
			fDeafTeams.insert(team);
		fprintf(stderr, "parlora-server: team %d: answer not sent%s: %s\n", (int)team,
				fDeafTeams.count(team) > 0 ? ", nor any more until it takes one" : "",
				strerror(status));
	}
}
