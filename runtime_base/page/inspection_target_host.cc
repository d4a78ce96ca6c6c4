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
  static auto* hosts = new std::map<uint64_t, InspectionTargetHost*>();
  return *hosts;
}

}  // namespace

InspectionTargetHost::InspectionTargetHost(base::RefPtr<InspectableAgentEntry> entry)
    : agent_(base::MakeRefCounted<InspectionAgentHost>(std::move(entry))) {
  Hosts()[agent_->entry()->serial()] = this;
}

InspectionTargetHost::~InspectionTargetHost() {
  auto found = Hosts().find(agent_->entry()->serial());
  if (found != Hosts().end() && found->second == this) Hosts().erase(found);
  InspectionClient* client = client_;
  client_ = nullptr;
  if (client != nullptr) client->HandleTargetClosed(this, false);
}

void InspectionTargetHost::AttachClient(InspectionClient* client) { client_ = client; }

void InspectionTargetHost::DetachClient(InspectionClient* client) {
  if (client_ == client) client_ = nullptr;
}

void InspectionTargetHost::DispatchCommand(InspectionClient* client, const std::string& message) {
  std::unique_ptr<base::Value> reply;
  std::unique_ptr<base::Value> command = base::ReadJson(message);
  const base::ValueDictionary* dictionary = nullptr;
  if (command != nullptr && command->type() == base::Value::kDictionary) {
    dictionary = static_cast<const base::ValueDictionary*>(command.get());
    reply = agent_->HandleCommand(*dictionary);
  } else {
    reply = MakeInspectionError(-1, kInspectionParseError, "Message must be a JSON object");
  }
  std::string text;
  if (!base::JsonWriter::WriteDefault(*reply, &text)) return;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&InspectionTargetHost::Deliver, weak_links_.GetWeakLink(),
                                     client, std::move(text)));
}

void InspectionTargetHost::Deliver(InspectionClient* client, const std::string& message) {
  // A client that detached (and may be gone) since it asked hears nothing.
  if (client_ != client || client == nullptr) return;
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
    if (version == supported) return true;
  }
  return false;
}

}  // namespace runtime_base
