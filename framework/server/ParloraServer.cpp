#include "ParloraServer.h"

#include <Message.h>
#include <Roster.h>

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>

#include "Codes.h"
#include "IMDefs.h"
#include "ProtocolAddOns.h"
#include "ServerProtocol.h"

using namespace IM;

// The only codes the server passes on to its listeners: the IM events. Programs may also
// send these to the server directly rather than through kPostEvents.
static const uint32 kEventCodes[] = {kEvent, kEventNewc, kErrorReport, kSettingsChanged};
static const bigtime_t kNotifyTimeout = 1000000;
// A client that does not take its answer in this time loses it; the server goes on.
static const bigtime_t kReplyTimeout = 2000000;
// How long a stopping server keeps handing its backlog to the listeners.
static const bigtime_t kDrainTimeout = 5000000;
// Listeners one process may register (each costs the server a thread).
static const size_t kMaxListenersPerTeam = 64;
// Told by a listener whose full backlog has room again, or that is gone.
static const uint32 kListenerRoom = 'PLrm';
// Where the listeners are kept, so that a server started after this one posts to them too.
static const char* kListenersFile = "server.listeners";
static const char* kBootIdField = "boot_id";

static bool
IsEventCode(uint32 code)
{
	for (uint32 event : kEventCodes) {
		if (code == event)
			return true;
	}
	return false;
}

// B_OK when the bytes are exactly one flattened message that parses and is an IM event.
static status_t
CheckFlatEvent(const char* data, size_t size, BString* error)
{
	BMessage check;
	size_t used = 0;
	status_t status = check.Unflatten(data, size, &used);
	if (status == B_OK && used != size)
		status = B_BAD_DATA;
	if (status != B_OK) {
		*error << "not a valid message (" << strerror(status) << ")";
		return B_BAD_DATA;
	}
	if (!IsEventCode(check.what)) {
		*error << "the code " << CodeText(check.what) << " is not an IM event";
		return B_BAD_VALUE;
	}
	return B_OK;
}

// Who posted the message, as the server's lines name a client.
static BString
PosterText(const BMessage& message)
{
	team_id team = message.ReturnAddress().Team();
	if (team < 0)
		return BString("a poster that gave no address");
	return BString().SetToFormat("team %d", (int)team);
}

// Pids are reused after a reboot: listeners kept from another boot are not restored.
static BString
BootId()
{
	std::ifstream file("/proc/sys/kernel/random/boot_id");
	std::string id;
	std::getline(file, id);
	return BString(id.c_str());
}

// The event in its flattened form, when it flattens and parses back.
static status_t
FlattenEvent(const BMessage& event, FlatEvent* flat)
{
	ssize_t size = event.FlattenedSize();
	if (size <= 0)
		return size < 0 ? (status_t)size : B_BAD_DATA;
	auto buffer = std::make_shared<std::string>((size_t)size, '\0');
	status_t status = event.Flatten(buffer->data(), size);
	if (status == B_OK) {
		BMessage check;
		size_t used = 0;
		status = check.Unflatten(buffer->data(), buffer->size(), &used);
		if (status == B_OK && used != buffer->size())
			status = B_BAD_DATA;
	}
	if (status == B_OK)
		*flat = buffer;
	return status;
}

ParloraServer::ParloraServer() : BApplication(kServerSignature)
{
	// Before the first event is taken, so that none posted to this server is missed.
	_RestoreListeners();
}

ParloraServer::~ParloraServer()
{
	if (fAutoStarter.joinable())
		fAutoStarter.join();
}

void
ParloraServer::ReadyToRun()
{
	// The protocols' add-ons, which carry their icons, as the framework installs them.
	status_t installed = InstallProtocolAddOns();
	if (installed != B_OK)
		fprintf(stderr, "parlora-server: cannot install the protocol add-ons: %s\n",
				be_strerror(installed));

	std::vector<BString> signatures;
	for (const BString& client : fStore.Clients(SettingsStore::kSettings)) {
		BMessage settings;
		const char* signature;
		if (fStore.Load(SettingsStore::kSettings, client.String(), &settings) == B_OK &&
			settings.GetBool(kAutoStartSetting, false) &&
			settings.FindString(kAppSignatureSetting, &signature) == B_OK)
			signatures.push_back(BString(signature));
	}
	// Clients that start talk to the server at once: launch them outside its loop.
	if (!signatures.empty())
		fAutoStarter = std::thread(&ParloraServer::_LaunchAutoStartClients, this, signatures);
}

void
ParloraServer::_LaunchAutoStartClients(std::vector<BString> signatures)
{
	for (const BString& signature : signatures) {
		status_t status = be_roster->Launch(signature.String());
		if (status != B_OK && status != B_ALREADY_RUNNING)
			fprintf(stderr, "parlora-server: cannot start %s: %s\n", signature.String(),
					strerror(status));
	}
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
	bigtime_t deadline = system_time() + kDrainTimeout;
	for (const auto& listener : fListeners) {
		listener->Drain(deadline);
		if (listener->CountWaiting() > 0)
			listener->Abandon(B_TIMED_OUT);
	}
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
	// Clients tell the server again every few seconds that they listen: only a new one
	// costs a write of the kept list.
	bool known = std::any_of(fListeners.begin(), fListeners.end(), [&](const auto& listener) {
		return listener->Target() == target && !listener->IsGone();
	});
	status_t status = _AddListener(target, &error);
	if (status == B_OK) {
		if (!known)
			_SaveListeners();
	} else {
		fprintf(stderr, "parlora-server: team %d: listener refused: %s\n", (int)target.Team(),
				error.String());
	}
	_Reply(request, status, error);
}

status_t
ParloraServer::_AddListener(const BMessenger& target, BString* error)
{
	std::erase_if(fListeners, [](const auto& listener) { return listener->IsGone(); });
	size_t ofTeam = 0;
	for (const auto& listener : fListeners) {
		if (listener->Target() == target)
			return B_OK;
		if (listener->Target().Team() == target.Team())
			ofTeam++;
	}
	if (ofTeam >= kMaxListenersPerTeam) {
		error->SetToFormat("one process may have at most %zu listeners", kMaxListenersPerTeam);
		return B_NO_MORE_THREADS;
	}
	status_t status;
	std::unique_ptr<Listener> listener = Listener::Create(
		target, [this] { PostMessage(kListenerRoom); }, &status);
	if (listener == nullptr) {
		error->SetToFormat("cannot start its delivery: %s", strerror(status));
		return status;
	}
	fListeners.push_back(std::move(listener));
	return B_OK;
}

void
ParloraServer::_RestoreListeners()
{
	BMessage kept;
	if (fStore.LoadFile(kListenersFile, &kept) != B_OK ||
		BootId() != kept.GetString(kBootIdField, ""))
		return;
	BMessenger target;
	for (int32 i = 0; kept.FindMessenger(kTargetField, i, &target) == B_OK; i++) {
		BString error;
		// Those whose process ended meanwhile are left behind. A process that is only slow
		// is not asked anything here: it would hold up the start.
		if (kill(target.Team(), 0) == 0 && _AddListener(target, &error) != B_OK) {
			fprintf(stderr, "parlora-server: team %d: listener not restored: %s\n",
					(int)target.Team(), error.String());
		}
	}
	_SaveListeners();
}

void
ParloraServer::_SaveListeners()
{
	BMessage kept;
	kept.AddString(kBootIdField, BootId());
	for (const auto& listener : fListeners) {
		if (!listener->IsGone())
			kept.AddMessenger(kTargetField, listener->Target());
	}
	status_t status = fStore.SaveFile(kListenersFile, &kept);
	if (status != B_OK) {
		fprintf(stderr, "parlora-server: listeners: cannot keep them for the next server: %s\n",
				strerror(status));
	}
}

void
ParloraServer::_StopListening(BMessage* request)
{
	BMessenger target;
	if (request->FindMessenger(kTargetField, &target) != B_OK) {
		_Reply(request, B_BAD_VALUE, "no messenger given");
		return;
	}
	std::erase_if(fListeners, [&](const auto& listener) { return listener->Target() == target; });
	_SaveListeners();
	_Reply(request, B_OK);
	_ReleaseHeldPosters();
}

void
ParloraServer::_PostEvents(BMessage* request)
{
	type_code type;
	int32 count = 0;
	if (request->GetInfo(kEventField, &type, &count) != B_OK)
		count = 0;
	else if (type != B_MESSAGE_TYPE) {
		_Reply(request, B_BAD_TYPE, "the events are not messages");
		return;
	}

	// All or nothing: one event that does not parse refuses the whole batch.
	std::vector<FlatEvent> events;
	events.reserve(count);
	for (int32 i = 0; i < count; i++) {
		const void* data;
		ssize_t size;
		BString error;
		status_t status = request->FindData(kEventField, B_MESSAGE_TYPE, i, &data, &size);
		if (status != B_OK)
			error << "not a valid message (" << strerror(status) << ")";
		else
			status = CheckFlatEvent((const char*)data, (size_t)size, &error);
		if (status != B_OK) {
			fprintf(stderr, "parlora-server: %s: event %d refused: %s\n",
					PosterText(*request).String(), (int)i + 1, error.String());
			error << "; nothing was posted";
			BMessage reply(kReply);
			reply.AddInt32(kIndexField, i);
			_Reply(request, status, error, &reply);
			return;
		}
		events.push_back(std::make_shared<std::string>((const char*)data, (size_t)size));
	}
	_Deliver(events);
	_Accept(request);
}

void
ParloraServer::_PostEvent(BMessage* event)
{
	FlatEvent flat;
	status_t status = FlattenEvent(*event, &flat);
	if (status != B_OK) {
		BString error;
		error << "the event is not a valid message (" << strerror(status) << ")";
		fprintf(stderr, "parlora-server: %s: event refused: %s\n", PosterText(*event).String(),
				error.String());
		_Reply(event, B_BAD_DATA, error);
		return;
	}
	// A poster that does not wait for the answer cannot be held back: beyond the bound its
	// events are refused rather than queued without end.
	if (const Listener* full = _FullListener(); full != NULL && !event->IsSourceWaiting()) {
		BString error;
		error.SetToFormat("team %d is behind by the most the server holds for it: %s",
						  (int)full->Target().Team(), strerror(B_WOULD_BLOCK));
		fprintf(stderr, "parlora-server: %s: event refused: %s\n", PosterText(*event).String(),
				error.String());
		_Reply(event, B_WOULD_BLOCK, error);
		return;
	}
	_Deliver({flat});
	_Accept(event);
}

void
ParloraServer::_Deliver(const std::vector<FlatEvent>& events)
{
	if (std::erase_if(fListeners, [](const auto& listener) { return listener->IsGone(); }) > 0)
		_SaveListeners();
	for (const auto& listener : fListeners)
		listener->Enqueue(events);
}

// A poster that waits for acceptance is the one held back: it posts nothing more until a
// full backlog has room, so the server's memory stays bounded and the server itself keeps
// serving everyone else meanwhile.
void
ParloraServer::_Accept(BMessage* request)
{
	if (_FullListener() == NULL) {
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
	if (_FullListener() != NULL)
		return;
	for (const auto& request : fHeldPosters)
		_Reply(request.get(), B_OK);
	fHeldPosters.clear();
}

const Listener*
ParloraServer::_FullListener() const
{
	auto full = std::find_if(fListeners.begin(), fListeners.end(),
							 [](const auto& listener) { return listener->IsFull(); });
	return full != fListeners.end() ? full->get() : NULL;
}

// The request's client name; NULL, with the request refused, when it is not one plain file
// name (the name is a file of the settings store).
const char*
ParloraServer::_RequestedClient(BMessage* request)
{
	const char* client = NULL;
	request->FindString(kClientField, &client);
	if (SettingsStore::IsValidClientName(client))
		return client;
	_Reply(request, B_BAD_VALUE, "the client name must be one plain file name");
	return NULL;
}

void
ParloraServer::_SaveMessage(BMessage* request, SettingsStore::Kind kind, const char* field)
{
	const char* client = _RequestedClient(request);
	if (client == NULL)
		return;
	BMessage message;
	if (request->FindMessage(field, &message) != B_OK) {
		_Reply(request, B_BAD_VALUE, "nothing to store");
		return;
	}
	status_t status = fStore.Save(kind, client, &message);
	BString error;
	if (status != B_OK)
		error << "cannot store the " << field << " of " << client << ": " << strerror(status);
	_Reply(request, status, error);
}

void
ParloraServer::_LoadMessage(BMessage* request, SettingsStore::Kind kind, const char* field)
{
	const char* client = _RequestedClient(request);
	if (client == NULL)
		return;
	BMessage message;
	status_t status = fStore.Load(kind, client, &message);
	BString error;
	if (status == B_ENTRY_NOT_FOUND)
		error << "no " << field << " stored for " << client;
	else if (status != B_OK)
		error << "cannot read the " << field << " of " << client << ": " << strerror(status);
	BMessage reply(kReply);
	if (status == B_OK)
		reply.AddMessage(field, &message);
	_Reply(request, status, error, &reply);
}

void
ParloraServer::_ListClients(BMessage* request)
{
	BMessage reply(kReply);
	for (const BString& client : fStore.StoredClients())
		reply.AddString(kClientField, client);
	_Reply(request, B_OK, BString(), &reply);
}

// The template row of the setting `name`, or an error.
static status_t
FindTemplateRow(const BMessage& settingsTemplate, const char* name, BMessage* row)
{
	for (int32 i = 0; settingsTemplate.FindMessage(kTemplateRowField, i, row) == B_OK; i++) {
		const char* rowName;
		if (row->FindString(kRowNameField, &rowName) == B_OK && strcmp(rowName, name) == 0)
			return B_OK;
	}
	return B_NAME_NOT_FOUND;
}

// Adds `text` to `settings` as the setting `name` of type `type`, replacing what was there.
static status_t
SetTypedValue(BMessage* settings, const char* name, type_code type, const char* text,
			  BString* error)
{
	settings->RemoveName(name);
	switch (type) {
	case B_BOOL_TYPE:
		if (strcmp(text, "true") == 0 || strcmp(text, "false") == 0)
			return settings->AddBool(name, strcmp(text, "true") == 0);
		*error << "the setting " << name << " is a bool: give true or false";
		return B_BAD_VALUE;
	case B_STRING_TYPE:
		return settings->AddString(name, text);
	case B_INT32_TYPE: {
		char* end;
		errno = 0;
		long value = strtol(text, &end, 10);
		if (text[0] != '\0' && *end == '\0' && errno == 0 && value >= INT32_MIN &&
			value <= INT32_MAX)
			return settings->AddInt32(name, (int32)value);
		*error << "the setting " << name << " is an integer: give a number";
		return B_BAD_VALUE;
	}
	}
	*error << "the setting " << name << " has a type that cannot be set from text";
	return B_BAD_TYPE;
}

void
ParloraServer::_SetSetting(BMessage* request)
{
	const char* client = _RequestedClient(request);
	if (client == NULL)
		return;
	const char* name = NULL;
	const char* value = NULL;
	request->FindString(kNameField, &name);
	request->FindString(kValueField, &value);
	if (name == NULL || value == NULL) {
		_Reply(request, B_BAD_VALUE, "a setting's name and value are needed");
		return;
	}

	BMessage settingsTemplate;
	BMessage row;
	BString error;
	if (fStore.Load(SettingsStore::kTemplate, client, &settingsTemplate) != B_OK) {
		error << "unknown client " << client << ": it has published no settings template";
		_Reply(request, B_ENTRY_NOT_FOUND, error);
		return;
	}
	if (FindTemplateRow(settingsTemplate, name, &row) != B_OK) {
		error << client << " has no setting " << name;
		_Reply(request, B_NAME_NOT_FOUND, error);
		return;
	}

	BMessage settings;
	status_t status = fStore.Load(SettingsStore::kSettings, client, &settings);
	if (status == B_ENTRY_NOT_FOUND)
		status = B_OK;
	if (status == B_OK)
		status = SetTypedValue(&settings, name, (type_code)row.GetInt32(kRowTypeField, 0), value,
							   &error);
	if (status == B_OK) {
		status = fStore.Save(SettingsStore::kSettings, client, &settings);
		if (status != B_OK)
			error << "cannot store the settings of " << client << ": " << strerror(status);
	} else if (error.IsEmpty())
		error << "cannot read the settings of " << client << ": " << strerror(status);
	_Reply(request, status, error);
	if (status == B_OK)
		_NotifyClient(settings);
}

// Tells the client, found by its application signature, that its settings changed: where
// it listens (the popper listens through its window), in order with the events, or its
// application when it does not listen.
void
ParloraServer::_NotifyClient(const BMessage& settings)
{
	const char* signature;
	if (settings.FindString(kAppSignatureSetting, &signature) != B_OK)
		return;
	BMessenger application(signature);
	if (!application.IsValid())
		return;
	BMessage notice(kSettingsChanged);
	FlatEvent flat;
	if (FlattenEvent(notice, &flat) != B_OK)
		return;
	bool told = false;
	for (const auto& listener : fListeners) {
		if (listener->Target().Team() == application.Team())
			told = listener->Enqueue({flat}) || told;
	}
	if (!told)
		application.SendMessage(&notice, (BHandler*)NULL, kNotifyTimeout);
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
