/*
 * Keeps a lazily filled cache of keyframe objects in step with the parsed keyframes rule, slot i
 * standing for keyframe i. Lookups parse the key text and compare numbers, and their index then
 * serves both the parsed rule and the cache. Appending, deleting and setting keys open a mutation
 * scope on the parent sheet first and read the parsed rule afterwards, because opening it can swap
 * in a copy. When that happens, Reattach passes the new rule down to the keyframe objects and on
 * to their declaration blocks.
 */
#include "engine/css/cssom/keyframes_rule_wrapper.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_serialization.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/property_set_serializer.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// Turns a null result into an empty string, so a keyframe with an empty key list yields "" as its
// key text and not a null string.
RefString Finish(const StringAccumulator& out) {
  RefString text;
  out.ToString(&text);
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

void AppendText(StringAccumulator* out, const RefString& text) {
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

// Falls back to the default context when there is no sheet, no contents or no context, so a rule
// that has left its sheet can still parse text.
const StyleParserContext& ContextOf(StyleSheet* sheet) {
  ParsedStyleSheet* contents = sheet != nullptr ? sheet->contents() : nullptr;
  return contents != nullptr && contents->context() != nullptr
             ? *StyleParserContext::ForStyleSheet(*contents->context(), contents)
             : *StyleParserContext::Default();
}

// Brackets a change of a rule with the mutation protocol of the sheet it belongs to, when it
// still belongs to one.
class RuleMutationScope {
 public:
  // May move the rule objects to copied rules, so a StyleRule pointer taken before the scope can
  // be stale inside it. Fetch keyframes() or keyframe() again after opening one.
  explicit RuleMutationScope(StyleSheet* sheet) : sheet_(sheet) {
    if (sheet_ != nullptr) sheet_->WillMutateRules();
  }
  ~RuleMutationScope() {
    if (sheet_ != nullptr) sheet_->DidMutateRules();
  }
  RuleMutationScope(const RuleMutationScope&) = delete;
  RuleMutationScope& operator=(const RuleMutationScope&) = delete;

 private:
  // Held from construction on, so the closing call reaches the same sheet as the opening one; null
  // makes both calls no-ops.
  StyleSheet* sheet_;
};

// Order counts, as keys are compared position by position: {0, 0.5} and {0.5, 0} are different.
bool SameKeys(const BufferVector<double>& a, const BufferVector<double>& b) {
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    // Bit for bit: keys come from the same parse of percentages.
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The keyframe's declarations as a mutable set of its own.
MutablePropertySet* EnsureMutableProperties(StyleRuleKeyframe* keyframe) {
  const PropertySet* properties = keyframe->properties();
  if (properties != nullptr && properties->is_mutable()) {
    return const_cast<MutablePropertySet*>(static_cast<const MutablePropertySet*>(properties));
  }
  MutablePropertySet* copy = properties != nullptr ? MutablePropertySet::CreateCopy(*properties)
                                                   : MutablePropertySet::Create(0);
  // Stored in the keyframe before it is returned, so the next call finds a mutable set and hands
  // back this same one instead of copying again.
  keyframe->set_properties(copy);
  return copy;
}

}  // namespace

KeyframesRuleWrapper::KeyframesRuleWrapper(StyleRuleKeyframes* rule) : RuleWrapper(rule) {
  children_.ReserveCapacity(rule->keyframes().size());
  // One empty slot per keyframe: Item() indexes this vector directly after checking only against
  // the rule's length.
  for (uint32_t i = 0; i < rule->keyframes().size(); ++i) children_.Append(nullptr);
}

void KeyframesRuleWrapper::Reattach(StyleRule* rule) {
  RuleWrapper::Reattach(rule);
  // A copied keyframes rule holds copies of its keyframes: the objects already handed out follow
  // them, so that their edits change this sheet's rule and not the shared one.
  const StyleRuleVector& frames = keyframes()->keyframes();
  for (uint32_t i = 0; i < children_.size() && i < frames.size(); ++i) {
    // Slots still null need nothing here, since Item() builds their objects from whichever rule is
    // current at that time.
    if (children_[i] != nullptr) children_[i]->Reattach(frames.data()[i]);
  }
}

void KeyframesRuleWrapper::Trace(GcTracer* tracer) const {
  RuleWrapper::Trace(tracer);
  TraceVectorMember(children_, tracer);
  tracer->TraceMember(rule_list_);
}

RefString KeyframesRuleWrapper::CssText() const {
  StringAccumulator out;
  out.AppendCString(keyframes()->prefixed() ? "@-webkit-keyframes " : "@keyframes ");
  AppendText(&out, Name());
  out.AppendCString(" { \n");
  // Writing the children makes their objects on the way, which changes only the cache.
  auto* self = const_cast<KeyframesRuleWrapper*>(this);
  for (uint32_t i = 0; i < Length(); ++i) {
    out.AppendCString("  ");
    AppendText(&out, self->Item(i)->CssText());
    out.AppendUnit16(u'\n');
  }
  out.AppendCString("}");
  return Finish(out);
}

KeyframeRuleWrapper* KeyframesRuleWrapper::Item(uint32_t index) {
  if (index >= Length()) return nullptr;
  // Caching gives script the same object for the same keyframe on each request. The parent is set
  // before the child is handed out, and the write barrier tells the collector about the new
  // reference.
  if (children_[index] == nullptr) {
    auto* child = MakeGarbageCollected<KeyframeRuleWrapper>(
        static_cast<StyleRuleKeyframe*>(keyframes()->keyframes().data()[index]));
    child->SetParentRule(this);
    children_[index] = child;
    HeapWriteBarrier(this, child);
  }
  return static_cast<KeyframeRuleWrapper*>(children_[index]);
}

KeyframesRuleList* KeyframesRuleWrapper::CssRules() {
  if (rule_list_ == nullptr) {
    rule_list_ = MakeGarbageCollected<KeyframesRuleList>(this);
    HeapWriteBarrier(this, rule_list_);
  }
  return rule_list_;
}

void KeyframesRuleWrapper::AppendRule(const RefString& text) {
  StyleSheet* sheet = ParentStyleSheet();
  // Parsed before the mutation scope opens, so text that is rejected leaves the sheet without any
  // mutation calls.
  StyleRule* rule = ParseSingleRule(
      text, ContextOf(sheet), sheet != nullptr ? sheet->contents() : nullptr, kAllowKeyframeRules);
  if (rule == nullptr || rule->type() != kRuleTypeKeyframe) return;
  RuleMutationScope scope(sheet);
  // Copy-on-write may have pointed this object at a copy: keyframes() reads it anew.
  keyframes()->AppendKeyframe(static_cast<StyleRuleKeyframe*>(rule));
  keyframes()->IncrementVersion();
  while (children_.size() < Length()) children_.Append(nullptr);
}

int32_t KeyframesRuleWrapper::FindKeyframeIndex(const RefString& key_text) const {
  BufferVector<double> keys;
  if (!ParseKeyframeKeyText(key_text, &keys)) return -1;
  const StyleRuleVector& frames = keyframes()->keyframes();
  // Walks backwards so that the last of equal keys wins. The test runs before the decrement, which
  // keeps the unsigned index from wrapping: three frames visit 2, 1, 0, and an empty list ends at
  // once.
  for (uint32_t i = frames.size(); i-- > 0;) {
    if (SameKeys(static_cast<const StyleRuleKeyframe*>(frames.data()[i])->keys(), keys)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void KeyframesRuleWrapper::DeleteRule(const RefString& key_text) {
  int32_t found = FindKeyframeIndex(key_text);
  if (found < 0) return;
  uint32_t index = static_cast<uint32_t>(found);
  // The index found above stays usable if this swaps in a copy, because a copy holds its keyframes
  // in the same order; Reattach relies on that too.
  RuleMutationScope scope(ParentStyleSheet());
  keyframes()->RemoveKeyframe(index);
  keyframes()->IncrementVersion();
  if (children_[index] != nullptr) children_[index]->Detach();
  // Later slots move down with their keyframes: after deleting index 1 of three, the object from
  // slot 2 sits in slot 1, matching the rule. Leaving the slot in place would pair objects with
  // the wrong keyframes.
  children_.RemoveAt(index);
}

KeyframeRuleWrapper* KeyframesRuleWrapper::FindRule(const RefString& key_text) {
  int32_t index = FindKeyframeIndex(key_text);
  return index < 0 ? nullptr : Item(static_cast<uint32_t>(index));
}

void KeyframeRuleWrapper::Reattach(StyleRule* rule) {
  RuleWrapper::Reattach(rule);
  // A declaration block already handed to script keeps its identity and is pointed at the new
  // keyframe's own set. Without this its edits would go to the old keyframe.
  if (style_ != nullptr) style_->SetPropertySet(EnsureMutableProperties(keyframe()));
}

void KeyframeRuleWrapper::Trace(GcTracer* tracer) const {
  RuleWrapper::Trace(tracer);
  tracer->TraceMember(style_);
}

RuleStyleDeclaration* KeyframeRuleWrapper::Style() {
  if (style_ == nullptr) {
    // Asking for the block is enough to give the keyframe a mutable set, even if no edit follows.
    style_ = KeyframeStyleDeclaration::Create(EnsureMutableProperties(keyframe()), this);
    HeapWriteBarrier(this, style_);
  }
  return style_;
}

RefString KeyframeRuleWrapper::KeyText() const {
  StringAccumulator out;
  const BufferVector<double>& keys = keyframe()->keys();
  for (uint32_t i = 0; i < keys.size(); ++i) {
    if (i != 0) out.AppendCString(", ");
    // Keys are stored as fractions, so 0.5 is written as "50%" and the keys {0, 0.5} as "0%, 50%".
    AppendStyleNumber(keys[i] * 100, &out);
    out.AppendUnit16(u'%');
  }
  return Finish(out);
}

void KeyframeRuleWrapper::SetKeyText(const RefString& text, BindingErrorState* errors) {
  // Opened before parsing, so a failed attempt also passes through the sheet's mutation protocol,
  // and keyframe() below refers to the rule in use after any copy.
  RuleMutationScope scope(ParentStyleSheet());
  BufferVector<double> keys;
  // Parsing goes into a local vector, which replaces the keyframe's keys only on success.
  if (ParseKeyframeKeyText(text, &keys)) {
    keyframe()->set_keys(std::move(keys));
  } else {
    errors->ThrowDomException(
        kSyntaxErrorCode, QuotedMessage("The key text is not a valid keyframe selector: '", text));
  }
  // The keyframes rule counts the attempt either way: its animations look again.
  if (RuleWrapper* parent = ParentRule();
      parent != nullptr && parent->type() == kRuleTypeKeyframes) {
    static_cast<KeyframesRuleWrapper*>(parent)->keyframes()->IncrementVersion();
  }
}

RefString KeyframeRuleWrapper::CssText() const {
  StringAccumulator out;
  AppendText(&out, KeyText());
  out.AppendCString(" { ");
  RefString declarations;
  if (keyframe()->properties() != nullptr) {
    declarations = PropertySetSerializer(*keyframe()->properties()).AsText();
  }
  // The extra space belongs to the declarations: an empty block gives "50% { }", a filled one "50%
  // { opacity: 0.5; }".
  if (!declarations.IsEmpty()) {
    AppendText(&out, declarations);
    out.AppendCString(" ");
  }
  out.AppendCString("}");
  return Finish(out);
}

}  // namespace engine
