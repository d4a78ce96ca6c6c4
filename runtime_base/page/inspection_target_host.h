// InspectionTargetHost: a page's inspection target as an in-process client sees it: one client
// at a time attaches, sends protocol commands (JSON texts) and hears each reply, every protocol
// notification and the target's end through its InspectionClient.
//
//   base::RefPtr<runtime_base::InspectionTargetHost> host =
//       runtime_base::GetInspectionTargetHost(contents);     // null: nothing to inspect
//   if (!host->IsAttached()) host->AttachClient(&client);
//   host->DispatchCommand(&client, R"({"id":1,"method":"Page.enable"})");
//   // later, from a task: client.HandleProtocolMessage(host, R"({"error":...,"id":1})")
//   host->DetachClient(&client);
//
// The host of a page is the one agent host of the page contents' agent entry
// (inspection_agent_host.h), made on first use and kept while referenced. Where the application
// installed a relay (SetInspectionTargetRelay), each attachment is a session of the relay, which
// carries the client's commands to the page's inspection connection and its texts back; without
// one the agent host answers them. Texts are delivered in a posted task, and only while the
// client of their session is still attached. A host that goes while a client is attached tells
// it HandleTargetClosed(host, false). Main thread only.

#ifndef RUNTIME_BASE_PAGE_INSPECTION_TARGET_HOST_H_
#define RUNTIME_BASE_PAGE_INSPECTION_TARGET_HOST_H_

#include <string>
#include <string_view>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/debug_agents.h"
#include "runtime_base/page/inspection_agent_host.h"

namespace runtime_base {

class HostedPageContents;
class InspectionTargetHost;

class InspectionClient {
 public:
  virtual void HandleProtocolMessage(InspectionTargetHost* host, const std::string& message) = 0;
  // The target went (`replaced`: another client took it over).
  virtual void HandleTargetClosed(InspectionTargetHost* host, bool replaced) = 0;

 protected:
  virtual ~InspectionClient() = default;
};

// The protocol versions a client may ask for.
inline constexpr const char* kSupportedProtocolVersions[] = {"1.0", "1.1", "1.2", "1.3"};

class InspectionTargetHost final : public base::RefCountedObject {
 public:
  explicit InspectionTargetHost(base::RefPtr<InspectableAgentEntry> entry);

  void AttachClient(InspectionClient* client);
  // Nothing when `client` is not the attached one.
  void DetachClient(InspectionClient* client);
  bool IsAttached() const { return client_ != nullptr; }
  // Answers the command to `client` in a later task (a text that is no JSON object gets the
  // protocol's parse error without an id).
  void DispatchCommand(InspectionClient* client, const std::string& message);
  // Asks the page to show `client` (the attached one; any other asks nothing) the element at
  // (x, y) of its main frame: the client hears of it as the protocol's reveal request, at once
  // when its node-tree domain is on, else when the domain is next turned on. Without a relayed
  // session nothing happens.
  void InspectElementAt(InspectionClient* client, int32_t x, int32_t y);

  const base::RefPtr<InspectableAgentEntry>& entry() const { return agent_->entry(); }
  InspectionClient* client() const { return client_; }

 private:
  ~InspectionTargetHost() override;
  void Deliver(InspectionClient* client, uint64_t session, const std::string& message);

  void EndSession();

  base::RefPtr<InspectionAgentHost> agent_;
  InspectionClient* client_ = nullptr;
  // The relay's session of the attached client, 0 without one.
  uint64_t session_ = 0;
  base::WeakLinkIssuerFor<InspectionTargetHost> weak_links_{this};
};

// The relay of every target host's sessions from now on (not owned, never destroyed; null: the
// agent hosts answer). Main thread, at start-up; its sessions are handled on the main thread.
void SetInspectionTargetRelay(InspectionSessionDelegate* relay);

// The target host of `contents`' agent entry (one per entry while referenced); null for null.
base::RefPtr<InspectionTargetHost> GetInspectionTargetHost(HostedPageContents* contents);
base::RefPtr<InspectionTargetHost> GetInspectionTargetHostForEntry(
    const base::RefPtr<InspectableAgentEntry>& entry);
bool IsSupportedProtocolVersion(std::string_view version);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INSPECTION_TARGET_HOST_H_
