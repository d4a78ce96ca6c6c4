// StyleSheet: the script-facing object of one style sheet. It points at a ParsedStyleSheet that
// several sheet objects may share and adds what belongs to its owner: the owner node or import
// rule, the disabled flag, the title, the media queries and the cache of rule objects. Every
// change of rules goes through WillMutateRules, which copies a shared parsed sheet first
// (copy-on-write, pointing the cached rule objects at the copy's rules), and DidMutateRules,
// which tells the document's style engine.
//
//   StyleSheet* sheet = StyleSheet::CreateWithOwnerNode(parsed, style_element);
//   uint32_t at = sheet->InsertRule(text, 0, &errors);   // code 1, 2, 9 or 10 on failure
//   RuleWrapper* rule = sheet->RuleAt(at);               // the same object on every call
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_STYLE_SHEET_H_
#define ENGINE_CSS_CSSOM_STYLE_SHEET_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

using runtime_base::GcTracer;

class BindingErrorState;
class Document;
class MediaList;
class Node;
class ParsedMediaQueryList;
class ParsedStyleSheet;
class RuleWrapper;
class StyleSheetRuleList;

// What a sheet object asks of its owner node while the sheet's imports load. The owner's class
// (above this layer) hands its table to the sheet object it makes.
struct StyleSheetOwnerCalls {
  // Whether the owner's sheet has finished loading; an owner that answers yes ends the load it
  // counted for the sheet.
  bool (*sheet_loaded)(Node& owner);
  // The sheet and every sheet it imports have arrived; `load_error` when an import failed.
  void (*notify_loaded_sheet)(Node& owner, bool load_error);
  // An import began downloading after the sheet had finished loading.
  void (*start_loading_dynamic_sheet)(Node& owner);
};

class StyleSheet final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static StyleSheet* CreateWithOwnerRule(ParsedStyleSheet* contents, RuleWrapper* owner_rule);
  static StyleSheet* CreateWithOwnerNode(ParsedStyleSheet* contents, Node* owner_node);
  static StyleSheet* CreateInline(ParsedStyleSheet* contents, Node* owner_node, uint32_t line,
                                  uint32_t column);
  // An inline sheet of `owner_node` over contents another element's sheet already shows (they
  // carry ParsedStyleSheet::kTextCached, so an edit through either sheet copies them first).
  static StyleSheet* CreateForElementOverContents(ParsedStyleSheet* contents, Node* owner_node,
                                                  uint32_t line, uint32_t column);
  StyleSheet(ParsedStyleSheet* contents, Node* owner_node, RuleWrapper* owner_rule, bool inline_);
  ~StyleSheet() override;
  StyleSheet(const StyleSheet&) = delete;
  StyleSheet& operator=(const StyleSheet&) = delete;

  ParsedStyleSheet* contents() const { return contents_; }
  Node* owner_node() const { return owner_node_; }
  RuleWrapper* owner_rule() const { return owner_rule_; }
  bool is_inline() const { return inline_; }
  // Where an inline sheet's text starts in its document (0, 0 for other sheets).
  uint32_t start_line() const { return start_line_; }
  uint32_t start_column() const { return start_column_; }
  bool disabled() const { return disabled_; }
  const RefString& title() const { return title_; }
  void set_title(const RefString& title) { title_ = title; }
  RefString Type() const;
  RefString Href() const;
  StyleSheet* ParentStyleSheet() const;
  Document* OwnerDocument() const;
  // Null while the sheet has no media queries; else the media list, made on first use.
  MediaList* Media();
  ParsedMediaQueryList* media_queries() const { return media_queries_; }

  uint32_t RuleCount() const;
  // The rule object at `index`, made on first request and kept; null past the end.
  RuleWrapper* RuleAt(uint32_t index);
  StyleSheetRuleList* CssRules();
  // Whether scripts of the owner document may read the rules: always for an inline sheet, a
  // sheet without a base URL or one without an owner document; else when the document may
  // request the sheet's base URL (its own origin) or may access the origin the sheet's download
  // allowed (SetAllowedRuleAccessOrigin). The rule lists read as null otherwise, so a sheet
  // fetched from another origin does not show its text to the page.
  bool CanAccessRules() const;
  // A further origin whose documents may read the rules (null: none).
  void SetAllowedRuleAccessOrigin(base::RefPtr<runtime_base::SecurityOrigin> origin) {
    allowed_origin_ = std::move(origin);
  }

  // The index the rule went in at, 0 after an error.
  uint32_t InsertRule(const RefString& text, uint32_t index, BindingErrorState* errors);
  void DeleteRule(uint32_t index, BindingErrorState* errors);
  // The legacy form: "selector { declarations }" inserted at `index`; always -1.
  int32_t AddRule(const RefString& selector, const RefString& declarations, int32_t index,
                  BindingErrorState* errors);

  // Takes over the counted list (null allowed).
  void SetMediaQueries(ParsedMediaQueryList* queries);
  void SetDisabled(bool disabled);
  // Unregisters the sheet from its rules' clients, then forgets the owner node.
  void ClearOwnerNode();

  // The owner's calls (null: the owner is told nothing of loads).
  const StyleSheetOwnerCalls* owner_calls() const { return owner_calls_; }
  void set_owner_calls(const StyleSheetOwnerCalls* calls) { owner_calls_ = calls; }
  // Whether the owner reported the sheet loaded; moves the sheet between its rules' loading and
  // completed clients.
  bool load_completed() const { return load_completed_; }
  void SetLoadCompleted(bool completed);

  // Detaches and forgets the rule objects handed out, before the rules are replaced wholesale.
  void DropRuleObjects();
  // Brackets every change of this sheet's rules (or of a rule inside it).
  void WillMutateRules();
  void DidMutateRules();
  // Tells the style engine that what the sheet applies to changed (media, disabled).
  void DidMutate();

  void Trace(GcTracer* tracer) const override;

 private:
  ParsedStyleSheet* contents_;
  bool inline_;
  bool disabled_ = false;
  bool load_completed_ = false;
  const StyleSheetOwnerCalls* owner_calls_ = nullptr;
  RefString title_;
  ParsedMediaQueryList* media_queries_ = nullptr;  // counted
  Node* owner_node_;
  RuleWrapper* owner_rule_;
  uint32_t start_line_ = 0;
  uint32_t start_column_ = 0;
  MediaList* media_list_ = nullptr;
  GcHeapVector<RuleWrapper*> rule_cache_;
  StyleSheetRuleList* rule_list_ = nullptr;
  base::RefPtr<runtime_base::SecurityOrigin> allowed_origin_;
};

// The cssRules list of a style sheet object.
class StyleSheetRuleList final : public CssRuleList {
 public:
  explicit StyleSheetRuleList(StyleSheet* sheet) : sheet_(sheet) {}
  uint32_t Length() const override { return sheet_->RuleCount(); }
  RuleWrapper* Item(uint32_t index) const override { return sheet_->RuleAt(index); }
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(sheet_); }

 private:
  StyleSheet* sheet_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_STYLE_SHEET_H_
