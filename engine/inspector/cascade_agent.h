// CascadeAgent: serves the style domain for one inspected page. It names nodes by the ids the
// node-tree agent hands out, through a NodeIdResolver that agent supplies.
//
//   CascadeAgent agent(&node_ids, &frames);
//   connection.AddAgent(&agent);       // or WireCascadeDispatcher(router, &agent) alone
//
// Enabled, it tracks the style sheets of the inspected document (each with an id, announced as
// added and, when gone from the document, removed). It answers where a node's style comes from
// (its matched rules, inline and attribute styles, the rules of its pseudo-elements, what its
// ancestors contribute and the keyframes of its animations) and its computed values; every other
// operation answers "not available". Main thread.

#ifndef ENGINE_INSPECTOR_CASCADE_AGENT_H_
#define ENGINE_INSPECTOR_CASCADE_AGENT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/tasks/task_runner.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/inspector/cascade_bindings.h"
#include "engine/inspector/edited_text_store.h"
#include "engine/inspector/node_tree_agent.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/style_computations.h"
#include "engine/inspector/tracked_style_sheet.h"

namespace engine {

class ResourceTrafficAgent;

class ContentLoadBarrier;
class Document;
class EditHistory;
class PropertySetDeclaration;
class StyleEdit;
class InProcessFrame;
class InspectedFrames;
class MatchedRuleRecorder;
class Node;
class StyleSheet;

// The node ids of the node-tree agent: the node an id names (null when none) and the id of a
// node (0 when it has none).
class NodeIdResolver {
 public:
  virtual ~NodeIdResolver() = default;
  virtual Node* NodeForId(int32_t id) = 0;
  virtual int32_t IdForNode(Node* node) = 0;
  // Whether the node-tree domain is enabled (the style domain needs its ids).
  virtual bool IsTreeEnabled() { return true; }
  // The node-tree agent's edit history, which records the style edits too (null: they are made
  // but not recorded).
  virtual EditHistory* EditHistoryForEdits() { return nullptr; }
};

class Element;
class LayoutNode;
class ParsedMediaQueryList;
class RuleWrapper;
class StyleRuleWrapper;
class TrackedInlineStyle;

class Selector;

// The origin word of a sheet: ownerless for a sheet without owner node or URL, document-owned for
// a sheet the document itself owns, regular for every other sheet (a style element's, a linked
// one, one with a URL).
const char* ClassifySheetOrigin(StyleSheet* sheet);

// Glyphs drawn per font: (1 for a downloaded font else 0, family name) to glyph count.
using FontUsageMap = std::map<std::pair<int32_t, std::string>, uint32_t>;
// Adds the glyphs of a text layout node's boxes to `usage` by font; other nodes add nothing.
void TallyFontUsage(LayoutNode* layout, FontUsageMap* usage);

// A list of computed value texts, one per snapshot property, as a key of the values already
// reported.
struct ComputedValueKey {
  std::vector<RefString> texts;
  bool operator==(const ComputedValueKey& other) const {
    return StringListEqual(texts, other.texts);
  }
};
struct ComputedValueKeyHash {
  size_t operator()(const ComputedValueKey& key) const { return StringListHash(key.texts); }
};

// Whether the complex selector's subject compound names the pseudo-element of that kind (the
// style engine's kinds 1 to 15).
bool SelectorTargetsPseudoElement(const Selector* complex, int32_t pseudo_kind);

// The offsets in `sheet`'s text of a protocol range: an error for a negative line or column, a
// position outside the text, or an end before the start.
ResponseStatus ConvertEditRange(TrackedSheet* sheet, const CascadeSourceRange& range,
                                SourceOffsetRange* out);

// The declaration of `declarations` (not empty) that decides `property`: the first important one
// that sets it, else the first that sets it, else the first of all.
PropertySetDeclaration* PickEffectiveDeclaration(
    int32_t property, const std::vector<PropertySetDeclaration*>& declarations);

class CascadeAgent final : public ProtocolAgent,
                           public CascadeBackend,
                           public NodeTreeListener,
                           public SheetContentSource,
                           public TrackedSheetListener {
 public:
  // `frames` (may be null: no document to track) gives the inspected document. Sheets that
  // arrive later are announced from a task posted to `runner` (the current thread's when null).
  explicit CascadeAgent(NodeIdResolver* node_ids, InspectedFrames* frames = nullptr,
                        base::RefPtr<base::TaskRunner> runner = nullptr);
  ~CascadeAgent() override;

  // Enabling waits for `barrier` (may be null: enabling completes at once), which must outlive
  // the agent or be replaced first.
  void SetContentLoadBarrier(ContentLoadBarrier* barrier);

  // Restored with the domain enabled, the agent activates at once (without waiting for the
  // barrier) and records rule use again when it did before.
  void Restore() override;

  // The selector matcher's question: whether the client forces pseudo-class `kind` on the
  // element. Sets `*forced` when it does; never clears it.
  void IsPseudoClassForced(const Element* element, uint32_t kind, bool* forced);
  // A root frame's new load drops every sheet and inline style binding and the forced states;
  // other frames are ignored.
  void ResetForRootFrame(InProcessFrame* frame);

  // A node the client lost: its inline style's id is forgotten (asked again, it gets a new one).
  void OnNodeRemoved(Node* node) override;
  // A new document in the page's root frame drops the texts edits left.
  void OnDocumentAdded(Document* document) override;
  // A document left the page: the removal of each of its sheets is announced.
  void OnDocumentRemoved(Document* document) override;
  // An element's attributes (or its inline style) changed: its tracked style attribute reads its
  // text again before it is next described.
  void OnAttributeModified(Element* element) override;

  // The content `url` was loaded with for `document`: the traffic agent's answer when one is
  // set (it asks the document's fetcher, which is DownloadedSheetText, then its own records),
  // else DownloadedSheetText.
  bool FetchResourceContent(Document* document, const RefString& url, RefString* content,
                            bool* base64) override;
  // The text one of the inspected document's sheets (or the sheets they import) was loaded with
  // from `url`; never Base64.
  bool DownloadedSheetText(Document* document, const RefString& url, RefString* content,
                           bool* base64);
  // The traffic agent whose copies of loaded resources give sheet texts (null: none).
  void SetTrafficAgent(ResourceTrafficAgent* agent) { traffic_agent_ = agent; }

  // The tracked form of the sheet a rule belongs to. Rules of the default sheet reach the agent
  // without a sheet: each is given the agent's one fallback sheet over the default sheet, so they
  // all share one tracked sheet. Null for a null rule (or when there is no default sheet).
  TrackedStyleSheet* TrackedSheetForRule(RuleWrapper* rule);
  // The tracked sheet, or else the tracked inline style, of an id; an error for an unknown id.
  ResponseStatus FindSheetById(const RefString& id, TrackedSheet** out);

  // The texts edits gave the page's sheets.
  EditedTextStore* edited_texts() { return &edited_texts_; }

  // A sheet imported into one of the document's sheets arrived: while enabled, the document's
  // sheets are read again in a task of their own and the new ones announced.
  void OnImportedSheetLoaded(Document* document);
  // The page's media query results changed (first) or a web font arrived (second): the pending
  // documents' sheets are read again, then the tool is told with the domain's signal.
  void FlushThenNotifyA();
  void FlushThenNotifyB();

  // Refused while the node-tree domain is off. Otherwise marks the agent enabled, then, once the
  // content load barrier reports the page's contents loaded (possibly at once), announces every
  // sheet of the document and answers.
  void Enable(std::unique_ptr<EnableCallback> callback) override;
  // Forgets the tracked sheets and forced states (restyling what they forced) and drops an
  // enabling still waiting; fails when not enabled.
  ResponseStatus Disable() override;

  // Forces the named pseudo-classes (hover, focus, active, visited, focus-within; other names
  // are ignored) on an element, replacing what was forced on it; the element's document restyles
  // when that changes. An empty list forces nothing.
  ResponseStatus SetForcedStates(int32_t node_id,
                                 std::unique_ptr<std::vector<RefString>> forced_states) override;

  // Where an element's style comes from: the author rules the style engine matches for it, in
  // cascade order, each once at its last place with the indexes of the selectors that match; its
  // inline style and the style of its presentation attributes (when it has them); the rules of
  // each pseudo-element kind that has any; one entry per ancestor element, nearest first, with
  // its matched rules and its inline style when not empty; and the keyframes rules its
  // animations name. For a pseudo-element node, only the rules matched for it. Rules of the
  // default sheet are left out (they belong to no sheet the client knows).
  ResponseStatus CollectNodeMatches(
      int32_t node_id, std::unique_ptr<CascadeDeclaration>* out_inline_declaration,
      std::unique_ptr<CascadeDeclaration>* out_attribute_declaration,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleMatch>>>* out_matched_rules,
      std::unique_ptr<std::vector<std::unique_ptr<CascadePseudoElementMatches>>>*
          out_pseudo_element_matches,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeInheritedEntry>>>* out_inherited,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeKeyframesRule>>>* out_keyframes_rules)
      override;

  // An element's inline style and the style of its presentation attributes; fails for nodes that
  // take no inline style.
  ResponseStatus CollectNodeInlineDeclarations(
      int32_t node_id, std::unique_ptr<CascadeDeclaration>* out_inline_declaration,
      std::unique_ptr<CascadeDeclaration>* out_attribute_declaration) override;

  // The media lists of every tracked sheet: its own, then those of its media and import rules.
  ResponseStatus ListMediaEntries(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeMediaEntry>>>* out_media_entries) override;

  // Rule use: starting hands one matched rule recorder to the style engine of every inspected
  // frame's document and restyles them at once, so every rule their elements use now is recorded
  // (starting again keeps the recorder and only restyles). Taking answers the rules first used
  // since the last take, per tracked sheet, with their places in the sheet's text; stopping takes,
  // then drops the recorder. Both fail while nothing records. The recording flag is kept in the
  // agent's state while recording: a restored connection records again (without restyling);
  // stopping clears it, so a restored connection after a stop does not.
  ResponseStatus StartRuleUsageTracking() override;
  ResponseStatus StopRuleUsageTracking(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>* out_rule_usage) override;
  ResponseStatus TakeRuleUsage(std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>*
                                   out_usage_since_last_take) override;

  // The fonts the text of a node, its children and their children is drawn with, each with its
  // glyph count.
  ResponseStatus ListNodeFontUsage(
      int32_t node_id,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeFontUsage>>>* out_fonts) override;
  // The colours behind the element's own text, bottom up (the view's base colour first in a main
  // frame), blended as painted; a transparent child frame adds its owners' colours until one is
  // opaque. No answer without a box or text; an error without a view.
  ResponseStatus ListBackdropColors(
      int32_t node_id, std::unique_ptr<std::vector<RefString>>* out_backdrop_colors) override;
  // Every laid-out node the node-tree client knows (shadow trees and child frames' documents
  // included) with its box, its text and text boxes, and the index of its values of the named
  // properties; equal value lists share one index.
  ResponseStatus CaptureLayoutSnapshot(
      std::unique_ptr<std::vector<RefString>> property_names,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeLayoutEntry>>>* out_layout_entries,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeComputedStyle>>>* out_computed_styles)
      override;

  // Edits of sheet texts (cascade_agent_edits.cc). Each is an undoable edit kept in the node-tree
  // agent's history; the sheet-changed notification of a command's own edit is not sent.
  ResponseStatus ReadSheetText(const RefString& sheet_id, RefString* out_text) override;
  // Replaces a sheet's (or a style attribute's) whole text; a sheet without text is refused.
  ResponseStatus ReplaceSheetText(const RefString& sheet_id, const RefString& text,
                                  std::optional<RefString>* out_source_map_url) override;
  ResponseStatus EditRuleSelectors(
      const RefString& sheet_id, std::unique_ptr<CascadeSourceRange> range,
      const RefString& selector_text,
      std::unique_ptr<CascadeSelectorList>* out_selector_list) override;
  ResponseStatus EditKeyframeKey(const RefString& sheet_id,
                                 std::unique_ptr<CascadeSourceRange> range,
                                 const RefString& key_text,
                                 std::unique_ptr<CascadeTextSpan>* out_key_text) override;
  ResponseStatus EditDeclarationTexts(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeTextEdit>>> edits,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeDeclaration>>>* out_declarations) override;
  ResponseStatus EditMediaText(const RefString& sheet_id, std::unique_ptr<CascadeSourceRange> range,
                               const RefString& text,
                               std::unique_ptr<CascadeMediaEntry>* out_media) override;

  // The class names the style rules of a sheet's text select on.
  ResponseStatus ListSheetClassNames(
      const RefString& sheet_id, std::unique_ptr<std::vector<RefString>>* out_class_names) override;
  // The sheet of a frame's document that the tool adds rules to, made on first request.
  ResponseStatus GetFrameEditingSheet(const RefString& frame_id, RefString* out_sheet_id) override;
  // Adds a style rule at an empty range of a sheet's text (into a media rule when the range
  // lies in its body).
  ResponseStatus InsertRule(const RefString& sheet_id, const RefString& rule_text,
                            std::unique_ptr<CascadeSourceRange> location,
                            std::unique_ptr<CascadeRule>* out_rule) override;

  // Gives a property of an element a new value by rewriting the declaration that decides it now
  // (or appending one to the first declaration block that can take it), as one recorded edit.
  ResponseStatus SetNodePropertyValue(int32_t node_id, const RefString& property_name,
                                      const RefString& value) override;
  ResponseStatus OverrideEffectiveValue(int32_t node_id, const RefString& name,
                                        const RefString& value);
  // The declaration objects that may decide a property of the element: its style attribute's,
  // then those of the page's matched rules from the most specific (rules of the default sheets and
  // of imported sheets are left out). A pseudo-element's are its originating element's.
  std::vector<PropertySetDeclaration*> CollectApplicableDeclarations(Element* element);

  // The commands' steps under their own names.
  ResponseStatus CreateAgentSheet(const RefString& frame_id, RefString* out_sheet_id);
  ResponseStatus InsertRuleText(const RefString& sheet_id, const RefString& rule_text,
                                const CascadeSourceRange& location,
                                std::unique_ptr<CascadeRule>* out_rule);
  // Replaces the declarations at `range` of a sheet (or an element's whole style attribute) as
  // one recorded edit, and hands back the changed declaration object.
  ResponseStatus ApplyDeclarationText(TrackedSheet* sheet, SourceOffsetRange range,
                                      const RefString& text, PropertySetDeclaration** out_style);
  ResponseStatus ReplaceRuleSelector(const RefString& sheet_id, const CascadeSourceRange& range,
                                     const RefString& text,
                                     std::unique_ptr<CascadeSelectorList>* out);
  ResponseStatus ReplaceKeyframeKey(const RefString& sheet_id, const CascadeSourceRange& range,
                                    const RefString& text, std::unique_ptr<CascadeTextSpan>* out);
  ResponseStatus ReplaceMediaText(const RefString& sheet_id, const CascadeSourceRange& range,
                                  const RefString& text, std::unique_ptr<CascadeMediaEntry>* out);
  // A batch of declaration texts: all are applied and recorded, in order, or none (the earlier
  // ones are undone when one fails).
  ResponseStatus ReplaceDeclarationTexts(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeTextEdit>>> edits,
      std::unique_ptr<std::vector<std::unique_ptr<CascadeDeclaration>>>* out);
  // Makes the edits of a batch without performing any; an unknown sheet names its position.
  ResponseStatus PrepareDeclarationEdits(const std::vector<std::unique_ptr<CascadeTextEdit>>& edits,
                                         std::vector<StyleEdit*>* out);

  // A tracked sheet's text changed through an edit: announced unless a command's own edit.
  void OnSheetTextChanged(TrackedSheet* sheet) override;
  // The weak handle the edits find the agent (and through it their sheets) by.
  std::weak_ptr<CascadeAgent*> weak_self() const { return self_; }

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
  // The steps of enabling once the barrier let it go: join the hook set and announce the sheets.
  void ActivateAfterEnable();
  static void CompleteEnable(std::weak_ptr<CascadeAgent*> weak,
                             std::unique_ptr<EnableCallback> callback);
  // Drops every forced state and restyles the documents of the elements it was forced on.
  void DropForcedPseudoClasses();
  Document* InspectedDocument() const;
  // The documents of every inspected frame, root first.
  std::vector<Document*> FrameDocuments() const;
  // The tracked form of a sheet, made (with its text read from the document) on first use.
  TrackedStyleSheet* TrackSheet(StyleSheet* sheet, bool* made = nullptr);
  // Tracks the current sheets of every inspected frame's document (and forgets those of documents
  // no frame shows): new ones are announced as added, ones no longer in their document as removed.
  void UpdateDocumentSheets();
  // Reads the document's sheets again and reconciles them with those last announced for it: a
  // sheet that stays (wherever it moved) sends nothing; one that left is removed and forgotten, so
  // if it comes back it is added under a new id.
  void RefreshDocumentSheets(Document* document);
  void ReconcileDocumentSheets(Document* document, const std::vector<StyleSheet*>& current);
  // Refreshes the documents whose sheets changed since (those of frames still shown).
  void FlushPendingDocuments();
  // The sheets last announced for the document, in document order.
  const std::vector<StyleSheet*>& AnnouncedSheets(Document* document) const;
  void ForgetSessionData();
  // Makes (on) or drops (off) the recorder and hands it (or null) to every frame's document.
  void SetRuleUsageRecording(bool on);
  // The rule-use records of what the recorder saw since the last take.
  ResponseStatus CollectRuleUsage(
      std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleUsage>>>* out);
  // The tracked form of an element's style attribute, made on first use; null for elements that
  // take no inline style.
  TrackedInlineStyle* InlineStyleTrackerFor(Element* element);
  // The author rules of the element's document that style `pseudo_kind` of the element (0: the
  // element itself), each once, in cascade order.
  std::vector<std::pair<StyleSheet*, StyleRuleWrapper*>> MatchedRulesFor(Element* element,
                                                                         int32_t pseudo_kind);
  std::unique_ptr<std::vector<std::unique_ptr<CascadeRuleMatch>>> MakeRuleMatchList(
      const std::vector<std::pair<StyleSheet*, StyleRuleWrapper*>>& rules, Element* element,
      int32_t pseudo_kind);
  std::unique_ptr<CascadeRule> MakeRuleRecord(StyleSheet* sheet, StyleRuleWrapper* rule);
  std::unique_ptr<std::vector<std::unique_ptr<CascadeKeyframesRule>>> CollectElementKeyframes(
      Element* element);

  // The layout snapshot (cascade_agent_layout.cc).
  using SnapshotPropertyList = std::vector<std::pair<RefString, int32_t>>;
  using SnapshotEntryList = std::vector<std::unique_ptr<CascadeLayoutEntry>>;
  using SnapshotStyleList = std::vector<std::unique_ptr<CascadeComputedStyle>>;
  using ComputedValueMap = std::unordered_map<ComputedValueKey, int32_t, ComputedValueKeyHash>;
  void WalkLayoutTree(Node* start, SnapshotEntryList* entries,
                      const SnapshotPropertyList& properties, ComputedValueMap* map,
                      SnapshotStyleList* styles);
  // The index of the node's values of the properties: a new set when no node had these values
  // yet; -1 when every value is empty.
  int32_t InternComputedValues(Node* node, const SnapshotPropertyList& properties,
                               ComputedValueMap* map, SnapshotStyleList* styles);

  // Media records (cascade_agent_media.cc).
  using MediaEntryList = std::vector<std::unique_ptr<CascadeMediaEntry>>;
  // One media list: its text, where it comes from (`kind`, a MediaSourceKind), and each query that
  // has numeric feature values with those values and whether it holds now. `sheet` is the sheet
  // that holds the list (may be null), `rule` the media or import rule it belongs to (null for a
  // sheet's own list).
  std::unique_ptr<CascadeMediaEntry> MakeMediaRecord(const ParsedMediaQueryList& list, int32_t kind,
                                                     const RefString& source_url, StyleSheet* sheet,
                                                     RuleWrapper* rule);
  // Appends the record of a sheet's own media list when it has queries.
  void AddSheetMedia(StyleSheet* sheet, MediaEntryList* out);
  // Appends the record of a media or import rule's list when it has queries.
  void AddRuleMedia(RuleWrapper* rule, MediaEntryList* out);
  // The media conditions around a rule, innermost first: its own (a media or import rule's), the
  // enclosing media rules outward, its sheet's own media, then the import rule that brought the
  // sheet in and that rule's conditions in turn.
  std::unique_ptr<MediaEntryList> CollectEnclosingMedia(RuleWrapper* rule);

  // A tracked style sheet (not an inline style) by id; the not-found error otherwise.
  ResponseStatus FindStyleSheetById(const RefString& id, TrackedStyleSheet** out);
  // Records a performed edit in the node-tree agent's history (when there is one).
  void RecordEdit(StyleEdit* edit);
  // A rule part edit of the style sheet with id `sheet_id`: performed and recorded; answers the
  // changed rule through `*rule`.
  ResponseStatus ApplyRulePartEdit(const RefString& sheet_id, const CascadeSourceRange& range,
                                   int32_t kind, const RefString& text, RuleWrapper** rule);

  // Raised while a command performs its own edits, whose sheet-changed notifications the client
  // does not need.
  int32_t style_edit_nesting_ = 0;
  class StyleEditNesting {
   public:
    explicit StyleEditNesting(CascadeAgent* agent) : agent_(agent) {
      ++agent_->style_edit_nesting_;
    }
    ~StyleEditNesting() { --agent_->style_edit_nesting_; }
    StyleEditNesting(const StyleEditNesting&) = delete;
    StyleEditNesting& operator=(const StyleEditNesting&) = delete;

   private:
    CascadeAgent* agent_;
  };

  NodeIdResolver* node_ids_;
  InspectedFrames* frames_;
  base::RefPtr<base::TaskRunner> runner_;
  // Cleared when the agent dies, so a posted refresh finds it gone.
  std::shared_ptr<CascadeAgent*> self_;
  bool refresh_posted_ = false;
  std::unique_ptr<CascadeNotifier> notifier_;
  EditedTextStore edited_texts_;
  // Set while rule use is recorded; the inspected document's style engine holds the same one.
  GcRootHandle<MatchedRuleRecorder> rule_recorder_;
  std::unordered_map<StyleSheet*, std::unique_ptr<TrackedStyleSheet>> tracked_;
  std::unordered_map<Element*, std::unique_ptr<TrackedInlineStyle>> inline_styles_;
  // The sheets announced to the client for each document, in document order.
  std::unordered_map<Document*, std::vector<StyleSheet*>> document_sheets_;
  // Documents whose sheets must be read again.
  std::unordered_set<Document*> pending_documents_;
  // Made on first use for the default sheet's rules.
  GcRootHandle<StyleSheet> fallback_default_sheet_;
  ContentLoadBarrier* barrier_ = nullptr;
  ResourceTrafficAgent* traffic_agent_ = nullptr;
  int32_t barrier_client_id_ = 0;
  // Forced pseudo-classes by node id.
  std::unordered_map<int32_t, ForcedPseudoClassFlags> forced_pseudo_classes_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CASCADE_AGENT_H_
