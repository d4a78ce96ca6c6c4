/*
 * Connects an in-process client to a page's agent, either through a relay session or straight
 * through the agent host. Attaching opens a session when a relay is installed; commands then go to
 * the relay, and otherwise the agent host answers them. Both ways end in a posted Deliver, which
 * checks client and session again before the client hears the text. A process-wide map finds the
 * live host of an entry without keeping it alive.
 */
#include "runtime_base/page/inspection_target_host.h"

#include <map>
#include <memory>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace runtime_base {

namespace {

// The live host of each entry, by the entry's serial.
std::map<uint64_t, InspectionTargetHost*>& Hosts() {
  // Allocated once and never freed, so hosts destroyed late in shutdown can still use it.
  static auto* hosts = new std::map<uint64_t, InspectionTargetHost*>();
  return *hosts;
}

InspectionSessionDelegate* g_relay = nullptr;

}  // namespace

void SetInspectionTargetRelay(InspectionSessionDelegate* relay) { g_relay = relay; }

InspectionTargetHost::InspectionTargetHost(base::RefPtr<InspectableAgentEntry> entry)
    : agent_(base::MakeRefCounted<InspectionAgentHost>(std::move(entry))) {
  // A plain pointer without a reference; the destructor has to take it out again.
  Hosts()[agent_->entry()->serial()] = this;
}

InspectionTargetHost::~InspectionTargetHost() {
  auto found = Hosts().find(agent_->entry()->serial());
  // The constructor is public, so a newer host for the same entry may have taken this slot; only
  // the host's own record is removed.
  if (found != Hosts().end() && found->second == this) Hosts().erase(found);
  EndSession();
  // Cleared before the call, so a client that asks during its notice finds the host unattached.
  InspectionClient* client = client_;
  client_ = nullptr;
  if (client != nullptr) client->HandleTargetClosed(this, false);
}

void InspectionTargetHost::AttachClient(InspectionClient* client) {
  EndSession();
  client_ = client;
  // Without a relay the session stays 0, which sends commands to the agent host.
  if (client == nullptr || g_relay == nullptr) return;
  session_ = NewInspectionSessionId();
  // The relay may answer at once or from another task; the client hears each text in a task of
  // its own, while its session lasts.
  base::RefPtr<base::TaskRunner> runner = base::GetCurrentTaskRunner();
  g_relay->OpenSession(
      session_, agent_,
      [runner, target = weak_links_.GetWeakLink(), client, session = session_](std::string text) {
        runner->PostTask(KILN_FROM_HERE, base::BindOnce(&InspectionTargetHost::Deliver, target,
                                                        client, session, std::move(text)));
      });
}

void InspectionTargetHost::DetachClient(InspectionClient* client) {
  if (client_ != client) return;
  EndSession();
  client_ = nullptr;
}

void InspectionTargetHost::EndSession() {
  if (session_ == 0) return;
  const uint64_t session = session_;
  // Zeroed before the relay is called, so a nested call does not close the session twice.
  session_ = 0;
  if (g_relay != nullptr) g_relay->CloseSession(session);
}

void InspectionTargetHost::DispatchCommand(InspectionClient* client, const std::string& message) {
  if (session_ != 0) {
    // Commands from a client that is not attached are dropped without an answer.
    if (client == client_) g_relay->HandleSessionMessage(session_, message);
    return;
  }
  std::unique_ptr<base::Value> reply;
  std::unique_ptr<base::Value> command = base::ReadJson(message);
  const base::ValueDictionary* dictionary = nullptr;
  // Valid JSON that is no object, such as [1], gets the same error as unreadable text.
  if (command != nullptr && command->type() == base::Value::kDictionary) {
    dictionary = static_cast<const base::ValueDictionary*>(command.get());
    reply = agent_->HandleCommand(*dictionary);
  } else {
    reply = MakeInspectionError(-1, kInspectionParseError, kInspectionNotAnObjectMessage);
  }
  std::string text;
  if (!base::JsonWriter::WriteDefault(*reply, &text)) return;
  // Session 0 matches in Deliver only while no relay session is open.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&InspectionTargetHost::Deliver, weak_links_.GetWeakLink(),
                                     client, uint64_t{0}, std::move(text)));
}

void InspectionTargetHost::InspectElementAt(InspectionClient* client, int32_t x, int32_t y) {
  if (client == nullptr || client != client_ || session_ == 0 || g_relay == nullptr) return;
  g_relay->InspectElementAt(session_, x, y);
}

void InspectionTargetHost::Deliver(InspectionClient* client, uint64_t session,
                                   const std::string& message) {
  // A client that detached (and may be gone) since it asked hears nothing.
  if (client_ != client || client == nullptr || session != session_) return;
  // The client may release the last reference while it handles the message.
  base::RefPtr<InspectionTargetHost> keep(this);
  client->HandleProtocolMessage(this, message);
}

base::RefPtr<InspectionTargetHost> GetInspectionTargetHostForEntry(
    const base::RefPtr<InspectableAgentEntry>& entry) {
  if (entry == nullptr) return nullptr;
  auto found = Hosts().find(entry->serial());
  if (found != Hosts().end()) return base::RefPtr<InspectionTargetHost>(found->second);
  return base::MakeRefCounted<InspectionTargetHost>(entry);
}

base::RefPtr<InspectionTargetHost> GetInspectionTargetHost(HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  return GetInspectionTargetHostForEntry(contents->agent_entry());
}

bool IsSupportedProtocolVersion(std::string_view version) {
  for (const char* supported : kSupportedProtocolVersions) {
    // Exact match: "1.3" passes, "1.30" does not.
    if (version == supported) return true;
  }
  return false;
}

}  // namespace runtime_base
