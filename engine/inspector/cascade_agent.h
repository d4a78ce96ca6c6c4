// CascadeAgent: serves the style domain for one inspected page. It names nodes by the ids the
// node-tree agent hands out, through a NodeIdResolver that agent supplies.
//
//   CascadeAgent agent(&node_ids, &frames);
//   connection.AddAgent(&agent);       // or WireCascadeDispatcher(router, &agent) alone
//
// Enabled, it tracks the style sheets of the inspected document (each with an id, announced as
// added and, when gone from the document, removed). It answers a node's matched rules and its
// computed values; every other operation answers "not available". Main thread.

#ifndef ENGINE_INSPECTOR_CASCADE_AGENT_H_
#define ENGINE_INSPECTOR_CASCADE_AGENT_H_

#include <stdint.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/inspector/cascade_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class Document;
class InspectedFrames;
class Node;
class StyleSheet;
class TrackedStyleSheet;

// The node ids of the node-tree agent: the node an id names (null when none) and the id of a
// node (0 when it has none).
class NodeIdResolver {
 public:
  virtual ~NodeIdResolver() = default;
  virtual Node* NodeForId(int32_t id) = 0;
  virtual int32_t IdForNode(Node* node) = 0;
};

class CascadeAgent final : public ProtocolAgent, public CascadeBackend {
 public:
  // `frames` (may be null: no document to track) gives the inspected document.
  explicit CascadeAgent(NodeIdResolver* node_ids, InspectedFrames* frames = nullptr);
  ~CascadeAgent() override;

  void Restore() override;

  // Marks the agent enabled and announces every sheet of the document, then answers.
  void Enable(std::unique_ptr<EnableCallback> callback) override;
  // Forgets the tracked sheets; fails when not enabled.
  ResponseStatus Disable() override;

  // The author rules the style engine matches for an element, in cascade order, each once at its
  // last place, with the indexes of the selectors that match. Rules of the default sheet are left
  // out (they belong to no sheet the client knows).
  ResponseStatus CollectNodeMatches(
      int32_t node_id, std::unique_ptr<CascadeDeclaration>* out_inline_declaration,
      std::unique_ptr<CascadeDeclaration>* out_attribute_declaration,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleMatch>>>* out_matched_rules,
      std::unique_ptr<std::vector<std::unique_ptr<CascadePseudoElementMatches>>>*
          out_pseudo_element_matches,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeInheritedEntry>>>* out_inherited,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeKeyframesRule>>>* out_keyframes_rules)
      override;

  // Every enabled, assignable longhand in id order, then the custom properties of the node's
  // computed style.
  ResponseStatus ListNodeComputedValues(
      int32_t node_id,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeNameValue>>>* out_values) override;

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override;

 private:
  bool IsEnabled() const;
  Document* InspectedDocument() const;
  // The tracked form of a sheet, made (with its text read from the document) on first use.
  TrackedStyleSheet* TrackSheet(StyleSheet* sheet, bool* made = nullptr);
  // Tracks the document's current sheets: new ones are announced as added, ones no longer in the
  // document as removed.
  void UpdateDocumentSheets();
  void ForgetSheets();

  NodeIdResolver* node_ids_;
  InspectedFrames* frames_;
  std::unique_ptr<CascadeNotifier> notifier_;
  std::unordered_map<StyleSheet*, std::unique_ptr<TrackedStyleSheet>> tracked_;
  // The sheets announced to the client, in document order.
  std::vector<StyleSheet*> announced_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CASCADE_AGENT_H_
