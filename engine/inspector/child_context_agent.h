// ChildContextAgent: serves the ChildContext domain, through which a tool reaches the child
// execution contexts (dedicated workers) that the documents of the inspected page start. Enabled,
// it reports every live child of the page as attached, then each child that starts or ends, and
// relays the messages a child sends; the tool's messages for an attached child are posted to it.
// It also keeps the identifier of the running trace capture, which the trace capture agent hands
// it, and passes it on to the attached children so that they record under the same capture.
//
//   ChildContextAgent children;
//   connection.AddAgent(&children);
//   ... ChildContext.setEnabled {enabled: true, holdNewChildren: false} ...
//   engine::ChildContextStarted(&child);   // the engine's hook: an attached notification
//
// Children reach the agent through the hooks below, which whatever starts a child context calls:
// a started child is live until its end hook, and the agents of the page its document belongs to
// hear of it. A child and its target must outlive the end hook. Main thread only.

#ifndef ENGINE_INSPECTOR_CHILD_CONTEXT_AGENT_H_
#define ENGINE_INSPECTOR_CHILD_CONTEXT_AGENT_H_

#include <stddef.h>

#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/child_context_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class Document;
class InProcessFrame;

// What the inspector asks of a running child: to take a protocol message from the tool, and to
// record its traces under a capture identifier.
class ChildContextTarget {
 public:
  virtual ~ChildContextTarget() = default;
  virtual void PostInspectionMessage(const RefString& text) = 0;
  virtual void SetTraceCaptureId(const RefString& capture_id) = 0;
};

// One child context: its id text (unique while it lives), its script's URL, the document that
// started it, and its target (null once the child can take nothing more).
struct ChildContext {
  RefString id;
  RefString url;
  Document* document = nullptr;
  ChildContextTarget* target = nullptr;
};

// The kind text every child is described with.
inline constexpr char kChildContextKindText[] = "worker";

class ChildContextAgent : public ProtocolAgent, public ChildContextBackend {
 public:
  ChildContextAgent();
  ~ChildContextAgent() override;

  // ProtocolAgent: the children recorded in the state are reported gone (this connection never
  // saw them attach), then the domain is enabled again when the state says so.
  void Restore() override;

  // ChildContextBackend.
  ResponseStatus SetEnabled(bool enabled, bool hold_new_children) override;
  ResponseStatus SendMessage(const RefString& child_id, const RefString& text) override;

  // The identifier new and existing children record their traces under (null: none runs). A
  // non-empty one is handed to every attached child.
  virtual void SetCaptureId(const RefString& id);
  const RefString& capture_id() const { return capture_id_; }

  // The engine's hooks (reached while enabled). A child of the page started: it is attached and
  // reported; the answer tells whether it waits for the tool before running its script.
  bool OnChildStarted(ChildContext* child);
  void OnChildEnded(ChildContext* child);
  void OnChildMessage(ChildContext* child, const RefString& text);
  // The page's root frame committed a new document: every attached child is reported gone and
  // forgotten.
  void OnRootDocumentCommitted();

  bool enabled() const { return GetAgentStateBoolean(kEnabledStateKey); }
  size_t attached_count() const { return attached_.size(); }

  // The child's protocol record: its id, the kind text and its URL as title and as URL.
  static std::unique_ptr<ChildContextDescriptor> BuildDescriptor(const ChildContext& child);

 protected:
  void WireDomain(ProtocolRouter* router) override;
  // Turns the domain off and lets the notifier go: the agent leaves the connection.
  ResponseStatus DisableDomain() override;

 private:
  static constexpr char kEnabledStateKey[] = "enabled";
  static constexpr char kHoldStateKey[] = "holdNewChildren";
  static constexpr char kAttachedStateKey[] = "attachedChildren";

  // Whether the child's document belongs to the page this agent inspects.
  bool IsChildOfInspectedPage(const ChildContext& child) const;
  void AttachChild(ChildContext* child, bool held);
  ChildContext* FindAttached(const RefString& child_id) const;
  // Reports every attached child gone and forgets them.
  void DetachAll();
  ProtocolObject* AttachedIdsInState(bool create);

  // The attached children, in attach order (a page starts few).
  std::vector<ChildContext*> attached_;
  RefString capture_id_;
  std::unique_ptr<ChildContextNotifier> notifier_;
};

// The engine's hooks, called by whatever runs child contexts. A started child is live until its
// end; the enabled child-context agents of its document's page hear of each. The start hook
// answers whether any of them wants the child to wait for the tool.
bool ChildContextStarted(ChildContext* child);
void ChildContextEnded(ChildContext* child);
void ChildContextMessage(ChildContext* child, const RefString& text);
// The live children, in start order.
const std::vector<ChildContext*>& LiveChildContexts();

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CHILD_CONTEXT_AGENT_H_
