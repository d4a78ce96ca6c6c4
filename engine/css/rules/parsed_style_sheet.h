// ParsedStyleSheet: the parsed rules of one style sheet text: its import rules, then its
// namespace rules, then every other top-level rule (the order of the sheet's rule indexes), the
// namespace declarations, the parser context it was parsed with and a few flags. A sheet
// imported through an import rule has that rule as its owner, so imported sheets form a tree.
//
//   ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, url, context);
//   sheet->ParseText(text);                          // bad rules are dropped, never fatal
//   StyleRule* rule = sheet->RuleAt(0);
//   ParsedStyleSheet* copy = ParsedStyleSheet::CopyConstruct(*sheet);   // copy-on-write
//
// Collected; main thread.

#ifndef ENGINE_CSS_RULES_PARSED_STYLE_SHEET_H_
#define ENGINE_CSS_RULES_PARSED_STYLE_SHEET_H_

#include <stdint.h>

#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/style_namespace_map.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class StyleParserContext;
class StyleSheet;
class StyleSheetResource;

class ParsedStyleSheet {
 public:
  static constexpr uint8_t kFirstRuleValid = 0x01;
  static constexpr uint8_t kLoadError = 0x02;
  static constexpr uint8_t kMutable = 0x04;
  static constexpr uint8_t kHasFontFaceRule = 0x08;
  static constexpr uint8_t kHasViewportRule = 0x10;
  static constexpr uint8_t kHasMediaQueries = 0x20;
  static constexpr uint8_t kSingleOwnerDocument = 0x40;
  static constexpr uint8_t kTextCached = 0x80;

  // An empty sheet (flags: first rule valid, single owner document).
  static ParsedStyleSheet* Create(StyleRuleImport* owner_rule, const RefString& url,
                                  const StyleParserContext* context);
  // A copy for copy-on-write: copies of the namespace and other rules; the import rules are
  // copied too, sharing their imported sheets, so walks over imports see every one.
  static ParsedStyleSheet* CopyConstruct(const ParsedStyleSheet& other);
  ParsedStyleSheet(StyleRuleImport* owner_rule, const RefString& url,
                   const StyleParserContext* context);

  // Parses `text` into this sheet (rules are appended after any already there); with
  // `defer_declarations` most style rules parse their blocks on first use.
  void ParseText(const RefString& text, bool defer_declarations = false);
  // Appends a rule the sheet parser produced: imports, namespaces (recording the declaration)
  // and others to their own vectors.
  void ParserAppendRule(StyleRule* rule);
  // Inserts at a rule index, keeping imports first and namespaces before other rules; false
  // (sheet unchanged) when the order forbids it. `index` must be at most RuleCount().
  [[nodiscard]] bool WrapperInsertRule(StyleRule* rule, uint32_t index);
  // Removes the rule at `index` (< RuleCount()); false when it is a namespace rule while other
  // rules exist.
  [[nodiscard]] bool WrapperDeleteRule(uint32_t index);
  void ClearRules();

  uint32_t RuleCount() const {
    return import_rules_.size() + namespace_rules_.size() + child_rules_.size();
  }
  StyleRule* RuleAt(uint32_t index) const;
  const GcHeapVector<StyleRuleImport*>& import_rules() const { return import_rules_; }
  const GcHeapVector<StyleRuleNamespace*>& namespace_rules() const { return namespace_rules_; }
  const StyleRuleVector& child_rules() const { return child_rules_; }
  const StyleNamespaceMap& namespaces() const { return namespaces_; }
  const StyleParserContext* context() const { return context_; }
  const RefString& url() const { return url_; }
  StyleRuleImport* owner_rule() const { return owner_rule_; }
  // The sheet of the owner rule, or null at the root.
  ParsedStyleSheet* ParentSheet() const;
  // The document whose node holds this sheet (weak: cleared when the document dies).
  void set_owner_document(Document* document);
  // The owner document of the root sheet (reached through owner import rules) when the root
  // belongs to a single document (flag 0x40), else null.
  Document* SingleOwnerDocument() const;

  uint8_t flags() const { return flags_; }
  void SetFlag(uint8_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
  // Sets the media-queries flag here and on every sheet up the import chain.
  void SetHasMediaQueries();
  // The sheet at the top of the import chain (this sheet when it has no owner rule).
  ParsedStyleSheet* RootSheet();
  // The owner rule dropped this sheet for a newer one.
  void DetachOwnerRule() { owner_rule_ = nullptr; }

  // --- Imported sheets ---
  // Parses a finished download's text into this sheet, and keeps the text.
  void ParseResourceText(const StyleSheetResource& resource);
  // The downloaded text the rules were parsed from; null for sheets not parsed from a download.
  const RefString& downloaded_text() const { return downloaded_text_; }
  // An import of this sheet finished: an error records the load failure here and up the import
  // chain; the rules indexed for the root sheet are dropped and the document's scopes marked
  // dirty, so the next style update sees the imported rules.
  void OnImportFinished(const StyleSheetResource& resource);
  // Whether an import of this sheet, or of a sheet it imports, is still downloading.
  bool IsLoadingImports() const;
  // Once no import of the whole chain is loading: tells the document that its sheets changed,
  // and asks the owner node of each of the root's loading clients whether its sheet has loaded;
  // each that has moves to the completed clients and its owner hears of it (with whether an
  // import failed).
  void NotifyLoadCompleted();
  // An import began downloading: when this is the root sheet and none of its clients is loading
  // any more, the completed clients go back to loading and their owners are told.
  void NotifyImportStarted();

  // --- Clients: the sheet objects showing these rules ---
  // What a sheet asks of its clients, whose class (StyleSheet) lies above the rules. The object
  // model installs the calls as it makes a sheet object, so they are there before a sheet has a
  // client; it also defines RegisterClient, UnregisterClient and SetClientLoadCompleted
  // (engine/css/cssom/style_sheet.cc), which only sheet objects call.
  struct ClientCalls {
    Document* (*owner_document)(const StyleSheet& client);
    // The loading clients of a root sheet whose load completed: each whose owner node says its
    // sheet has loaded moves to the completed clients, and its owner hears of it.
    void (*notify_loaded)(const GcHeapVector<StyleSheet*>& loading, bool load_error);
    // The completed clients of a root sheet that began an import: each goes back to loading and
    // its owner is told.
    void (*notify_import_started)(const GcHeapVector<StyleSheet*>& completed);
    void (*trace)(GcTracer* tracer, const GcHeapVector<StyleSheet*>& clients);
  };
  static void SetClientCalls(const ClientCalls* calls);
  // A sheet object with an owner document starts as a loading client; one of another document
  // than the clients so far clears the single-owner flag. Nothing for a sheet without document.
  void RegisterClient(StyleSheet* sheet);
  // Removes the sheet from both client sets; the last client with a document leaving sets the
  // single-owner flag again.
  void UnregisterClient(StyleSheet* sheet);
  // Moves a registered client between the loading and completed sets.
  void SetClientLoadCompleted(StyleSheet* sheet, bool completed);
  // The owner document of the first loading client, else of the first completed one, else null.
  Document* ClientDocument() const;
  // True while no client of the root sheet is loading.
  bool LoadCompleted() const;
  const GcHeapVector<StyleSheet*>& loading_clients() const { return loading_clients_; }
  const GcHeapVector<StyleSheet*>& completed_clients() const { return completed_clients_; }
  uint32_t EstimatedSizeInBytes() const;

  void Trace(GcTracer* tracer) const;

 private:
  StyleRuleImport* owner_rule_;
  RefString url_;
  RefString downloaded_text_;
  GcHeapVector<StyleRuleImport*> import_rules_;
  GcHeapVector<StyleRuleNamespace*> namespace_rules_;
  StyleRuleVector child_rules_;
  StyleNamespaceMap namespaces_;
  uint8_t flags_ = kFirstRuleValid | kSingleOwnerDocument;
  const StyleParserContext* context_;
  Document* owner_document_ = nullptr;  // weak
  GcHeapVector<StyleSheet*> loading_clients_;
  GcHeapVector<StyleSheet*> completed_clients_;
};

// Whether a declaration of the rules, or of the rules of a media block among them, holds a
// resource whose load failed (an image that gave no content, a font source that failed). A style
// rule still waiting for its deferred block has parsed no value yet, so it answers false.
bool HasFailedResourceInRules(const StyleRuleVector& rules);

}  // namespace engine

#endif  // ENGINE_CSS_RULES_PARSED_STYLE_SHEET_H_
