// StyleRule: one rule of a parsed style sheet, a collected record whose first word carries its
// type in bits 0..4 (kRuleType* of style_ids.h), and its kinds: style, import, media, font-face,
// page, keyframes, keyframe, namespace, supports and viewport rules (a charset rule is built by
// the parser but never kept). Copy, Trace and the destructors dispatch on that type.
//
//   StyleRuleStyle* rule = CreateStyleRule(std::move(selectors), properties);
//   StyleRule* copy = StyleRule::Copy(*rule);        // a deep copy for copy-on-write
//   GroupRule::InsertChild(media_rule, 0, rule);
//
// Selector arrays and media query lists are not collected: a rule owns its array and holds a
// counted reference to its media list, both released by the rule's destructor when the collector
// sweeps it. Everything here belongs to the main thread's heap.

#ifndef ENGINE_CSS_RULES_STYLE_RULE_H_
#define ENGINE_CSS_RULES_STYLE_RULE_H_

#include <stdint.h>

#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/style_sheet_resource.h"
#include "engine/css/selectors/selector.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class DeferredPropertySet;
class ParsedStyleSheet;
class PropertySet;

class StyleRule {
 public:
  int32_t type() const { return static_cast<int32_t>(header_ & 0x1F); }

  // A new rule of the same type with copies of the contents (a style rule's selectors and
  // declarations, a group's children, a keyframes rule's keyframes), or null for the types that
  // are not copied (charset, import, keyframe).
  static StyleRule* Copy(const StyleRule& rule);
  // Traces the collected members of the rule's kind.
  void Trace(GcTracer* tracer) const;

 protected:
  explicit StyleRule(int32_t type) : header_(static_cast<uint32_t>(type) & 0x1F) {}

  uint32_t header_;
};

// A vector of child rules (media and supports blocks, keyframes).
using StyleRuleVector = GcHeapVector<StyleRule*>;
// The keys of one keyframe, as fractions 0..1.
using KeyframeKeyList = BufferVector<double>;

class StyleRuleCharset : public StyleRule {
 public:
  StyleRuleCharset() : StyleRule(kRuleTypeCharset) {}
  void Trace(GcTracer*) const {}
};

// Selectors and declarations. The declarations are either there from the start or kept as a
// token copy of their block (a sheet parsed with deferral) until first asked for.
class StyleRuleStyle : public StyleRule {
 public:
  StyleRuleStyle(SelectorList selectors, const PropertySet* properties);

  const SelectorList& selectors() const { return selectors_; }
  // Replaces the selectors (the old list is released).
  void ReplaceSelectors(SelectorList selectors) { selectors_ = std::move(selectors); }
  // The declarations; a deferred block is parsed here once, the rule keeps the result and drops
  // the token copy.
  const PropertySet* properties() const;
  // Replaces the declarations (a mutable copy for script edits, say); a waiting deferred block
  // is dropped.
  void set_properties(const PropertySet* properties);
  // Whether the rule was built with its declarations (a rule parsed late keeps false).
  bool parsed_eagerly() const { return parsed_ != 0; }
  bool HasDeferredProperties() const { return deferred_ != nullptr; }
  // The waiting token copy, or null once parsed (or never deferred).
  const DeferredPropertySet* deferred_properties() const { return deferred_; }
  void Trace(GcTracer* tracer) const;

 private:
  SelectorList selectors_;
  mutable const PropertySet* properties_;
  mutable DeferredPropertySet* deferred_ = nullptr;
  uint32_t parsed_ = 1;
  friend StyleRuleStyle* CreateStyleRuleWithDeferredProperties(SelectorList selectors,
                                                               DeferredPropertySet* deferred);
};

class StyleRuleImport;
class StyleSheetResource;

// The import rule's side of its download: told by the resource when it finishes, and forwards
// that to the rule. Created with the rule, which it points back at.
class ImportRuleLoader final : public StyleSheetResourceClient {
 public:
  explicit ImportRuleLoader(StyleRuleImport* rule) : rule_(rule) {}
  void OnSheetFinished(const RefString& url, const runtime_base::ParsedUrl& base_url,
                       int32_t referrer_policy, const RefString& charset,
                       StyleSheetResource* resource) override;
  const char* DebugName() const override { return "ImportRuleLoader"; }
  StyleRuleImport* rule() const { return rule_; }
  void Trace(GcTracer* tracer) const;

 private:
  StyleRuleImport* rule_;
};

// "@import url(...) media;". Appended to a sheet, the rule asks the document's style-sheet
// fetcher for the imported sheet (RequestSheet); when the download finishes the text is parsed
// into a new sheet the rule owns. A download that ends in an error gives an empty sheet, and the
// parent sheet records the failure. Imports of a sheet already on the chain above are refused.
// The bounds of a document's imports: a sheet at most this many imports below the document's
// own sheet loads (a deeper import is refused), and the import rules of all the document's
// sheets together ask for at most this many sheets over its life (later ones are refused). A
// refused import loads nothing, and the rest of its sheet applies; the first refusal under
// each bound is reported on the document's console with the URL it refused.
inline constexpr uint32_t kMaxImportDepth = 16;
inline constexpr uint32_t kMaxImportRequestsPerDocument = 1024;

class StyleRuleImport : public StyleRule {
 public:
  StyleRuleImport(const RefString& href, ParsedMediaQueryList* media);
  ~StyleRuleImport();

  const RefString& href() const { return href_; }
  const ParsedMediaQueryList* media() const { return media_; }
  ParsedStyleSheet* parent_sheet() const { return parent_sheet_; }
  void set_parent_sheet(ParsedStyleSheet* sheet) { parent_sheet_ = sheet; }
  ParsedStyleSheet* imported_sheet() const { return imported_sheet_; }
  void set_imported_sheet(ParsedStyleSheet* sheet) { imported_sheet_ = sheet; }
  bool loading() const { return loading_; }
  StyleSheetResource* pending_resource() const { return pending_resource_; }
  ImportRuleLoader* loader() const { return loader_; }
  // A new import rule of the same text and media whose imported sheet is this rule's (shared).
  StyleRuleImport* CopySharingSheet() const;

  // Starts the download of the imported sheet: nothing without a parent sheet, a document with
  // a loader, when the URL names a sheet of the import chain (a cycle), or past the import
  // bounds above.
  void RequestSheet();
  // Builds the imported sheet from the finished `resource` and tells the parent sheet.
  void OnSheetLoaded(const RefString& url, const runtime_base::ParsedUrl& base_url,
                     int32_t referrer_policy, const RefString& charset,
                     StyleSheetResource* resource);
  // Stops a pending download from telling the rule (removed from its sheet, or dead).
  void CancelLoad();
  // Run when the collector finds the rule dead.
  void PreFinalize() { CancelLoad(); }
  void Trace(GcTracer* tracer) const;

 private:
  ParsedStyleSheet* parent_sheet_ = nullptr;
  ImportRuleLoader* loader_ = nullptr;
  RefString href_;
  ParsedMediaQueryList* media_;  // counted
  ParsedStyleSheet* imported_sheet_ = nullptr;
  StyleSheetResource* pending_resource_ = nullptr;
  bool loading_ = false;
};

// The child list shared by media and supports rules.
class GroupRule : public StyleRule {
 public:
  const StyleRuleVector& children() const { return children_; }
  // Inserts `child` before `index` (which may equal the count); a larger index is a fatal trap.
  static void InsertChild(GroupRule* group, uint32_t index, StyleRule* child);
  // Removes child `index` (below the count), moving the later ones down.
  static void RemoveChild(GroupRule* group, uint32_t index);
  // `copy`'s children become copies of `source`'s (null where a child is not copied).
  static void CopyChildren(GroupRule* copy, const GroupRule& source);
  void Trace(GcTracer* tracer) const;

 protected:
  GroupRule(int32_t type, StyleRuleVector* children);
  StyleRuleVector children_;
};

class StyleRuleMedia : public GroupRule {
 public:
  StyleRuleMedia(ParsedMediaQueryList* media, StyleRuleVector* children);
  ~StyleRuleMedia();
  const ParsedMediaQueryList* media() const { return media_; }
  void Trace(GcTracer* tracer) const { GroupRule::Trace(tracer); }

 private:
  ParsedMediaQueryList* media_;  // counted
};

class StyleRuleSupports : public GroupRule {
 public:
  StyleRuleSupports(const RefString& condition, bool supported, StyleRuleVector* children);
  const RefString& condition_text() const { return condition_; }
  bool supported() const { return supported_; }
  void Trace(GcTracer* tracer) const { GroupRule::Trace(tracer); }

 private:
  RefString condition_;
  bool supported_;
};

// The rules that hold only declarations: font-face (type 4) and viewport (type 10).
class StyleRuleDeclarations : public StyleRule {
 public:
  StyleRuleDeclarations(int32_t type, const PropertySet* properties)
      : StyleRule(type), properties_(properties) {}
  const PropertySet* properties() const { return properties_; }
  // Replaces the declarations (a mutable copy for script edits, say).
  void set_properties(const PropertySet* properties);
  void Trace(GcTracer* tracer) const;

 private:
  const PropertySet* properties_;
};

class StyleRulePage : public StyleRule {
 public:
  StyleRulePage(SelectorList selector, const PropertySet* properties)
      : StyleRule(kRuleTypePage), properties_(properties), selector_(std::move(selector)) {}
  const PropertySet* properties() const { return properties_; }
  // Replaces the declarations (a mutable copy for script edits, say).
  void set_properties(const PropertySet* properties);
  const SelectorList& selector() const { return selector_; }
  // Replaces the page selector (the old list is released).
  void ReplaceSelector(SelectorList selector) { selector_ = std::move(selector); }
  void Trace(GcTracer* tracer) const;

 private:
  const PropertySet* properties_;
  SelectorList selector_;
};

// One keyframe: its keys (fractions 0..1) and declarations.
class StyleRuleKeyframe : public StyleRule {
 public:
  StyleRuleKeyframe(KeyframeKeyList keys, const PropertySet* properties)
      : StyleRule(kRuleTypeKeyframe), properties_(properties), keys_(std::move(keys)) {}
  const PropertySet* properties() const { return properties_; }
  const KeyframeKeyList& keys() const { return keys_; }
  // Replaces the keys (a non-empty list of fractions 0..1).
  void set_keys(KeyframeKeyList keys) { keys_ = std::move(keys); }
  // Replaces the declarations (a mutable copy for script edits, say).
  void set_properties(const PropertySet* properties);
  // A keyframe of the same keys and a mutable copy of the declarations.
  StyleRuleKeyframe* DeepCopy() const;
  void Trace(GcTracer* tracer) const;

 private:
  const PropertySet* properties_;
  KeyframeKeyList keys_;
};

class StyleRuleKeyframes : public StyleRule {
 public:
  explicit StyleRuleKeyframes(bool prefixed);
  const StyleRuleVector& keyframes() const { return keyframes_; }
  void AppendKeyframe(StyleRuleKeyframe* keyframe);
  // Removes keyframe `index` (below the count); later ones move down.
  void RemoveKeyframe(uint32_t index) { keyframes_.RemoveAt(index); }
  // Counts a change of the keyframes (modulo 2^31; the prefixed bit stays).
  void IncrementVersion() { version_ = (version_ & 0x80000000u) | ((version_ + 1) & 0x7FFFFFFF); }
  const InternedString& name() const { return name_; }
  void set_name(const InternedString& name) { name_ = name; }
  bool prefixed() const { return (version_ >> 31) != 0; }
  uint32_t version() const { return version_ & 0x7FFFFFFF; }
  // Starts the count at `version` (its low 31 bits), so that tests reach the wrap.
  void SetVersionForTesting(uint32_t version) {
    version_ = (version_ & 0x80000000u) | (version & 0x7FFFFFFF);
  }
  void Trace(GcTracer* tracer) const;

 private:
  friend class StyleRule;
  StyleRuleVector keyframes_;
  InternedString name_;
  uint32_t version_;
};

class StyleRuleNamespace : public StyleRule {
 public:
  StyleRuleNamespace(const InternedString& prefix, const InternedString& uri)
      : StyleRule(kRuleTypeNamespace), prefix_(prefix), uri_(uri) {}
  const InternedString& prefix() const { return prefix_; }
  const InternedString& uri() const { return uri_; }
  void Trace(GcTracer*) const {}

 private:
  InternedString prefix_;
  InternedString uri_;
};

// The builders of each rule kind, as the sheet parser, rule copies and tests make them.
StyleRuleCharset* CreateCharsetRule();
StyleRuleNamespace* CreateNamespaceRule(const InternedString& prefix, const InternedString& uri);
// Takes the children over (`children` is left empty) and adds a reference to `media`.
StyleRuleMedia* CreateMediaRule(ParsedMediaQueryList* media, StyleRuleVector* children);
StyleRuleSupports* CreateSupportsRule(const RefString& condition, bool supported,
                                      StyleRuleVector* children);
StyleRuleDeclarations* CreateViewportRule(const PropertySet* properties);
StyleRuleKeyframes* CreateKeyframesRule(bool prefixed);
StyleRuleKeyframe* CreateKeyframeRule(KeyframeKeyList keys, const PropertySet* properties);
// A null `media` stands for the empty list (which matches every medium).
StyleRuleImport* CreateImportRule(const RefString& href, ParsedMediaQueryList* media);
StyleRuleDeclarations* CreateFontFaceRule(const PropertySet* properties);
StyleRulePage* CreatePageRule(SelectorList selector, const PropertySet* properties);
StyleRuleStyle* CreateStyleRule(SelectorList selectors, const PropertySet* properties);
// A rule whose block is parsed on the first call of properties().
StyleRuleStyle* CreateStyleRuleWithDeferredProperties(SelectorList selectors,
                                                      DeferredPropertySet* deferred);

}  // namespace engine

#endif  // ENGINE_CSS_RULES_STYLE_RULE_H_
