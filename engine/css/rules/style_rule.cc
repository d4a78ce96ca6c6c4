/*
 * Builds, copies, traces and releases the rule records of a parsed style sheet. The Create
 * functions allocate each record on the collected heap, and StyleRule::Copy and StyleRule::Trace
 * pick the concrete kind from the type in the header, so a new kind has to be considered in both
 * switches. Copying a group goes down through GroupRule::CopyChildren and back into
 * StyleRule::Copy. Setters that replace a declaration set call HeapWriteBarrier after the store,
 * while media query lists stay outside the collector and are balanced by hand with AddReference
 * and Release.
 */
#include "engine/css/rules/style_rule.h"

#include "base/check/check.h"
#include "engine/css/rules/deferred_property_set.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

namespace {

// A rule without declarations stays without them; otherwise the copy is a mutable set, whatever
// kind the source was.
const PropertySet* CopyProperties(const PropertySet* source) {
  return source == nullptr ? nullptr : MutablePropertySet::CreateCopy(*source);
}

// Keeps order and duplicates: keys {0, 0.5} give a separate list {0, 0.5}, which DeepCopy moves
// into the new keyframe.
KeyframeKeyList CopyKeys(const KeyframeKeyList& keys) {
  KeyframeKeyList copy;
  for (uint32_t i = 0; i < keys.size(); ++i) copy.Append(keys[i]);
  return copy;
}

}  // namespace

StyleRuleCharset* CreateCharsetRule() { return MakeGarbageCollected<StyleRuleCharset>(); }

StyleRuleStyle* CreateStyleRule(SelectorList selectors, const PropertySet* properties) {
  return MakeGarbageCollected<StyleRuleStyle>(std::move(selectors), properties);
}

StyleRuleStyle::StyleRuleStyle(SelectorList selectors, const PropertySet* properties)
    : StyleRule(kRuleTypeStyle), selectors_(std::move(selectors)), properties_(properties) {}

StyleRuleStyle* CreateStyleRuleWithDeferredProperties(SelectorList selectors,
                                                      DeferredPropertySet* deferred) {
  // The rule is built with null declarations and then switched to the deferred state. The
  // constructor leaves parsed_ at 1, so it has to be cleared here for parsed_eagerly() to answer
  // false.
  StyleRuleStyle* rule = CreateStyleRule(std::move(selectors), nullptr);
  rule->deferred_ = deferred;
  rule->parsed_ = 0;
  HeapWriteBarrier(rule, deferred);
  return rule;
}

const PropertySet* StyleRuleStyle::properties() const {
  // Const for callers, yet the first call changes the mutable members. Clearing deferred_ is what
  // makes the parse happen once: later calls, even after a null result, return properties_
  // directly.
  if (deferred_ != nullptr) {
    properties_ = deferred_->Parse();
    deferred_ = nullptr;
    HeapWriteBarrier(this, properties_);
  }
  return properties_;
}

void StyleRuleStyle::set_properties(const PropertySet* properties) {
  // A block left waiting here would be parsed by the next properties() call and overwrite the set
  // stored below.
  deferred_ = nullptr;
  properties_ = properties;
  HeapWriteBarrier(this, properties_);
}

void StyleRuleStyle::Trace(GcTracer* tracer) const {
  // At most one of the two is set: the deferred builder starts with null properties_, and both
  // places that store properties_ clear deferred_.
  tracer->TraceMember(properties_);
  tracer->TraceMember(deferred_);
}

StyleRuleImport* CreateImportRule(const RefString& href, ParsedMediaQueryList* media) {
  return MakeGarbageCollected<StyleRuleImport>(href, media);
}

StyleRuleImport::StyleRuleImport(const RefString& href, ParsedMediaQueryList* media)
    : StyleRule(kRuleTypeImport), href_(href), media_(media) {
  // Gets PreFinalize called once the rule is found dead, so that a pending download is cancelled
  // before it can report to the rule.
  RegisterPreFinalizer(this);
  {
    // No collection while the rule is half built.
    GcNoCollectionScope no_collection;
    // The rule and its loader point at each other and both trace that pointer, so whoever keeps
    // the loader alive keeps the rule alive too.
    loader_ = MakeGarbageCollected<ImportRuleLoader>(this);
  }
  // Either branch leaves the rule holding exactly one reference, its own new list's or one added
  // to the caller's, and the destructor gives back exactly one. The caller still has to release
  // its own.
  if (media_ == nullptr) {
    media_ = ParsedMediaQueryList::Create();
  } else {
    ParsedMediaQueryList::AddReference(media_);
  }
}

StyleRuleImport::~StyleRuleImport() { ParsedMediaQueryList::Release(media_); }

StyleRuleImport* StyleRuleImport::CopySharingSheet() const {
  // The copy gets a loader of its own and a further reference to the same media list. It starts
  // with no parent sheet and no pending download; those are not carried over.
  StyleRuleImport* copy = CreateImportRule(href_, media_);
  copy->imported_sheet_ = imported_sheet_;
  return copy;
}

void StyleRuleImport::Trace(GcTracer* tracer) const {
  // media_ is left out because it is counted, not collected.
  tracer->TraceMember(parent_sheet_);
  tracer->TraceMember(loader_);
  tracer->TraceMember(imported_sheet_);
  tracer->TraceMember(pending_resource_);
}

void ImportRuleLoader::Trace(GcTracer* tracer) const { tracer->TraceMember(rule_); }

GroupRule::GroupRule(int32_t type, StyleRuleVector* children) : StyleRule(type) {
  // Swapping moves the children without copying them and leaves the caller's vector empty. A null
  // vector gives an empty group, which StyleRule::Copy relies on before it calls CopyChildren.
  if (children != nullptr) children_.Swap(*children);
}

void GroupRule::InsertChild(GroupRule* group, uint32_t index, StyleRule* child) {
  group->children_.Insert(index, child);
}

void GroupRule::RemoveChild(GroupRule* group, uint32_t index) { group->children_.RemoveAt(index); }

void GroupRule::CopyChildren(GroupRule* copy, const GroupRule& source) {
  // The children are appended, so `copy` has to start empty. A null entry is kept as a
  // placeholder, which leaves every child at the same index as in the source.
  copy->children_.ReserveCapacity(source.children_.size());
  for (const StyleRule* child : source.children_) {
    copy->children_.Append(child == nullptr ? nullptr : StyleRule::Copy(*child));
  }
}

void GroupRule::Trace(GcTracer* tracer) const { TraceVectorMember(children_, tracer); }

StyleRuleMedia* CreateMediaRule(ParsedMediaQueryList* media, StyleRuleVector* children) {
  return MakeGarbageCollected<StyleRuleMedia>(media, children);
}

StyleRuleMedia::StyleRuleMedia(ParsedMediaQueryList* media, StyleRuleVector* children)
    : GroupRule(kRuleTypeMedia, children), media_(media) {
  // Paired with the Release in the destructor; the creator's own reference is not taken over.
  ParsedMediaQueryList::AddReference(media_);
}

StyleRuleMedia::~StyleRuleMedia() { ParsedMediaQueryList::Release(media_); }

StyleRuleSupports* CreateSupportsRule(const RefString& condition, bool supported,
                                      StyleRuleVector* children) {
  return MakeGarbageCollected<StyleRuleSupports>(condition, supported, children);
}

StyleRuleSupports::StyleRuleSupports(const RefString& condition, bool supported,
                                     StyleRuleVector* children)
    : GroupRule(kRuleTypeSupports, children), condition_(condition), supported_(supported) {}

StyleRuleDeclarations* CreateFontFaceRule(const PropertySet* properties) {
  return MakeGarbageCollected<StyleRuleDeclarations>(kRuleTypeFontFace, properties);
}

StyleRuleDeclarations* CreateViewportRule(const PropertySet* properties) {
  return MakeGarbageCollected<StyleRuleDeclarations>(kRuleTypeViewport, properties);
}

void StyleRuleDeclarations::set_properties(const PropertySet* properties) {
  properties_ = properties;
  HeapWriteBarrier(this, properties_);
}

void StyleRuleDeclarations::Trace(GcTracer* tracer) const { tracer->TraceMember(properties_); }

StyleRulePage* CreatePageRule(SelectorList selector, const PropertySet* properties) {
  return MakeGarbageCollected<StyleRulePage>(std::move(selector), properties);
}

void StyleRulePage::set_properties(const PropertySet* properties) {
  properties_ = properties;
  HeapWriteBarrier(this, properties_);
}

void StyleRulePage::Trace(GcTracer* tracer) const { tracer->TraceMember(properties_); }

StyleRuleKeyframe* CreateKeyframeRule(KeyframeKeyList keys, const PropertySet* properties) {
  return MakeGarbageCollected<StyleRuleKeyframe>(std::move(keys), properties);
}

StyleRuleKeyframe* StyleRuleKeyframe::DeepCopy() const {
  return CreateKeyframeRule(CopyKeys(keys_), CopyProperties(properties_));
}

void StyleRuleKeyframe::set_properties(const PropertySet* properties) {
  properties_ = properties;
  HeapWriteBarrier(this, properties_);
}

void StyleRuleKeyframe::Trace(GcTracer* tracer) const { tracer->TraceMember(properties_); }

StyleRuleKeyframes* CreateKeyframesRule(bool prefixed) {
  return MakeGarbageCollected<StyleRuleKeyframes>(prefixed);
}

// The top bit of version_ holds the prefixed mark and the low 31 bits the change count, so a
// prefixed rule starts at 0x80000000 with version() 0.
StyleRuleKeyframes::StyleRuleKeyframes(bool prefixed)
    : StyleRule(kRuleTypeKeyframes), version_(prefixed ? 0x80000000u : 0) {}

void StyleRuleKeyframes::AppendKeyframe(StyleRuleKeyframe* keyframe) {
  keyframes_.Append(keyframe);
}

void StyleRuleKeyframes::Trace(GcTracer* tracer) const { TraceVectorMember(keyframes_, tracer); }

StyleRuleNamespace* CreateNamespaceRule(const InternedString& prefix, const InternedString& uri) {
  return MakeGarbageCollected<StyleRuleNamespace>(prefix, uri);
}

StyleRule* StyleRule::Copy(const StyleRule& rule) {
  switch (rule.type()) {
    case kRuleTypeStyle: {
      const auto& style = static_cast<const StyleRuleStyle&>(rule);
      // Asking for properties() parses a waiting block, so the copy is never deferred and its
      // parsed_eagerly() is true even where the source's is false.
      return CreateStyleRule(style.selectors().Copy(), CopyProperties(style.properties()));
    }
    case kRuleTypeMedia: {
      const auto& media = static_cast<const StyleRuleMedia&>(rule);
      ParsedMediaQueryList* list =
          media.media() == nullptr ? nullptr : ParsedMediaQueryList::Copy(*media.media());
      StyleRuleMedia* copy = CreateMediaRule(list, nullptr);
      // The copied list comes with one reference and the new rule adds a second; dropping the
      // first here leaves the rule as the only owner.
      ParsedMediaQueryList::Release(list);
      GroupRule::CopyChildren(copy, media);
      return copy;
    }
    case kRuleTypeFontFace:
    case kRuleTypeViewport: {
      const auto& declarations = static_cast<const StyleRuleDeclarations&>(rule);
      const PropertySet* properties = CopyProperties(declarations.properties());
      return rule.type() == kRuleTypeFontFace ? CreateFontFaceRule(properties)
                                              : CreateViewportRule(properties);
    }
    case kRuleTypePage: {
      const auto& page = static_cast<const StyleRulePage&>(rule);
      return CreatePageRule(page.selector().Copy(), CopyProperties(page.properties()));
    }
    case kRuleTypeKeyframes: {
      // Note: the keyframes are copied too, so that a script's change to one sheet's keyframe
      // never shows through another sheet that shared the parse.
      const auto& keyframes = static_cast<const StyleRuleKeyframes&>(rule);
      // The argument does not matter, since the next line overwrites version_ with both the
      // prefixed bit and the count of the source.
      StyleRuleKeyframes* copy = CreateKeyframesRule(false);
      copy->version_ = keyframes.version_;
      copy->name_ = keyframes.name_;
      copy->keyframes_.ReserveCapacity(keyframes.keyframes_.size());
      for (const StyleRule* keyframe : keyframes.keyframes_) {
        // StyleRule::Copy returns null for a keyframe, so DeepCopy is called directly. The cast
        // holds because AppendKeyframe takes nothing but keyframes.
        copy->keyframes_.Append(static_cast<const StyleRuleKeyframe*>(keyframe)->DeepCopy());
      }
      return copy;
    }
    case kRuleTypeNamespace: {
      const auto& ns = static_cast<const StyleRuleNamespace&>(rule);
      return CreateNamespaceRule(ns.prefix(), ns.uri());
    }
    case kRuleTypeSupports: {
      const auto& supports = static_cast<const StyleRuleSupports&>(rule);
      // The result of the condition is carried over with its text and not evaluated again.
      StyleRuleSupports* copy =
          CreateSupportsRule(supports.condition_text(), supports.supported(), nullptr);
      GroupRule::CopyChildren(copy, supports);
      return copy;
    }
    default:
      return nullptr;
  }
}

void StyleRule::Trace(GcTracer* tracer) const {
  // Trace is not virtual: each kind hides this one with its own, and the cast selects it. Without
  // the cast the call would come back here and recurse without end.
  switch (type()) {
    case kRuleTypeStyle:
      static_cast<const StyleRuleStyle*>(this)->Trace(tracer);
      return;
    case kRuleTypeImport:
      static_cast<const StyleRuleImport*>(this)->Trace(tracer);
      return;
    // Neither kind adds a collected member to the child list, so the group's Trace covers both.
    case kRuleTypeMedia:
    case kRuleTypeSupports:
      static_cast<const GroupRule*>(this)->Trace(tracer);
      return;
    case kRuleTypeFontFace:
    case kRuleTypeViewport:
      static_cast<const StyleRuleDeclarations*>(this)->Trace(tracer);
      return;
    case kRuleTypePage:
      static_cast<const StyleRulePage*>(this)->Trace(tracer);
      return;
    case kRuleTypeKeyframes:
      static_cast<const StyleRuleKeyframes*>(this)->Trace(tracer);
      return;
    case kRuleTypeKeyframe:
      static_cast<const StyleRuleKeyframe*>(this)->Trace(tracer);
      return;
    // Charset and namespace rules end here, having no collected members.
    default:
      return;
  }
}

}  // namespace engine
