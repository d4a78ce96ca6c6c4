// KeyframesRuleWrapper and KeyframeRuleWrapper: the objects of a keyframes rule and of one of its
// keyframes. The keyframes object gives its children as objects (made on first request and kept,
// one per keyframe), appends a keyframe from text, and finds or deletes one by its key text, the
// last of equal keys winning; every change counts a new version of the parsed keyframes and runs
// inside the owning sheet's mutation protocol. A keyframe object reads and sets its key text.
//
//   auto* keyframes = static_cast<KeyframesRuleWrapper*>(sheet->RuleAt(0));
//   keyframes->AppendRule(StyleText("50% { opacity: 0.5 }"));
//   KeyframeRuleWrapper* half = keyframes->FindRule(StyleText("50%"));
//   half->SetKeyText(StyleText("from, 60%"), &errors);   // code 10 for a text that is no key list
//
// Collected; main thread.

#ifndef ENGINE_CSS_CSSOM_KEYFRAMES_RULE_WRAPPER_H_
#define ENGINE_CSS_CSSOM_KEYFRAMES_RULE_WRAPPER_H_

#include <stdint.h>

#include "engine/css/cssom/rule_wrapper.h"

namespace engine {

class KeyframeRuleWrapper;
class KeyframesRuleList;
class RuleStyleDeclaration;

class KeyframesRuleWrapper final : public RuleWrapper {
 public:
  explicit KeyframesRuleWrapper(StyleRuleKeyframes* rule);
  StyleRuleKeyframes* keyframes() const { return static_cast<StyleRuleKeyframes*>(rule()); }
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  RefString CssText() const override;

  RefString Name() const { return keyframes()->name().string(); }
  uint32_t Length() const { return keyframes()->keyframes().size(); }
  // The keyframe's object, made on first request; null past the end.
  KeyframeRuleWrapper* Item(uint32_t index);
  KeyframesRuleList* CssRules();
  // Appends the one keyframe of `text`; a text that is not one keyframe changes nothing.
  void AppendRule(const RefString& text);
  // Removes the last keyframe whose keys equal those of `key_text`; nothing when none does or
  // the text is no key list. The removed keyframe's object stays usable, detached.
  void DeleteRule(const RefString& key_text);
  // The object of the last keyframe whose keys equal those of `key_text`, or null.
  KeyframeRuleWrapper* FindRule(const RefString& key_text);
  // The index of that keyframe, or -1.
  int32_t FindKeyframeIndex(const RefString& key_text) const;

 private:
  GcHeapVector<RuleWrapper*> children_;
  KeyframesRuleList* rule_list_ = nullptr;
};

class KeyframeRuleWrapper final : public RuleWrapper {
 public:
  explicit KeyframeRuleWrapper(StyleRuleKeyframe* rule) : RuleWrapper(rule) {}
  StyleRuleKeyframe* keyframe() const { return static_cast<StyleRuleKeyframe*>(rule()); }
  void Reattach(StyleRule* rule) override;
  void Trace(GcTracer* tracer) const override;
  RefString CssText() const override;
  // The declaration block (made on first request over a mutable copy of the keyframe's set).
  RuleStyleDeclaration* Style();
  // The keys as percentages ("0%, 50%").
  RefString KeyText() const;
  // Replaces the keys by those of `text`; code 10 (keys unchanged) when it is no key list. The
  // parent keyframes rule counts a change either way.
  void SetKeyText(const RefString& text, BindingErrorState* errors);

 private:
  RuleStyleDeclaration* style_ = nullptr;
};

// The cssRules list of a keyframes rule object.
class KeyframesRuleList final : public CssRuleList {
 public:
  explicit KeyframesRuleList(KeyframesRuleWrapper* owner) : owner_(owner) {}
  uint32_t Length() const override { return owner_->Length(); }
  RuleWrapper* Item(uint32_t index) const override { return owner_->Item(index); }
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(owner_); }

 private:
  KeyframesRuleWrapper* owner_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_KEYFRAMES_RULE_WRAPPER_H_
