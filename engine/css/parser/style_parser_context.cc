/*
 * Builds the settings object that style text is parsed under, and answers the few requests that
 * need its base URL or owner document. The factories here allocate a collected object, fill it
 * while it is still mutable and hand it out as const. Both short document factories end in the
 * four-argument ForDocument, while the copying ones start from the copy constructor and overwrite
 * selected fields. The counting methods do nothing when there is no owner, which is also the state
 * after the weak link is cleared.
 */
#include "engine/css/parser/style_parser_context.h"

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_style_sheet_record.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

const StyleParserContext* StyleParserContext::Create(int32_t mode, int32_t profile,
                                                     Document* owner) {
  auto* context = MakeGarbageCollected<StyleParserContext>();
  context->mode_ = mode;
  context->match_mode_ = mode;
  context->profile_ = profile;
  context->owner_ = owner;
  return context;
}

const StyleParserContext* StyleParserContext::ForDocument(Document& document) {
  return ForDocument(document, runtime_base::ParsedUrl(document.url()), RefString(), 0);
}

const StyleParserContext* StyleParserContext::ForDocument(Document& document,
                                                          const runtime_base::ParsedUrl& base_url,
                                                          const RefString& charset,
                                                          int32_t profile) {
  auto* context = MakeGarbageCollected<StyleParserContext>();
  context->mode_ = document.InQuirksMode() ? kQuirksParserMode : kStandardParserMode;
  context->match_mode_ = context->mode_;
  RefString referrer;
  MakeRefString(&referrer, base_url.text().c_str());
  context->referrer_ = InternedString(referrer);
  context->is_html_document_ = document.IsHtmlDocument();
  // The frame test comes first because the page settings are looked up through the frame; a
  // document without one gets false.
  context->settings_flag_ = document.frame() != nullptr &&
                            (DomServices::Current().frame->PageSettingsFlags(document.frame()) &
                             kPageSettingStyleParserFlag) != 0;
  // Create leaves this field at its default of 1, so contexts made from a document differ from
  // those in it.
  context->world_flag_ = 0;
  context->base_url_ = base_url;
  context->charset_ = charset;
  context->profile_ = profile;
  context->owner_ = &document;
  return context;
}

const StyleParserContext* StyleParserContext::ForDocumentStyleText(Document& document) {
  const DocumentStyleSheetRecord& record = document.EnsureDocumentStyleSheetRecord();
  return ForDocument(document, record.base_url(), record.charset(), 0);
}

const StyleParserContext* StyleParserContext::Copy(const StyleParserContext& context,
                                                   Document* owner) {
  auto* copy = MakeGarbageCollected<StyleParserContext>(context);
  copy->owner_ = owner;
  return copy;
}

const StyleParserContext* StyleParserContext::CopyWithMode(const StyleParserContext& context,
                                                           int32_t mode, Document* owner) {
  auto* copy = MakeGarbageCollected<StyleParserContext>(context);
  // Only the parser mode changes. match_mode_ keeps the source's value, so a quirks copy of a
  // standard context has mode 1 and match mode 0.
  copy->mode_ = mode;
  copy->owner_ = owner;
  return copy;
}

const StyleParserContext* StyleParserContext::CreateDerived(const StyleParserContext& context,
                                                            const runtime_base::ParsedUrl& base_url,
                                                            int32_t referrer_policy,
                                                            const RefString& charset,
                                                            Document* owner) {
  auto* copy = MakeGarbageCollected<StyleParserContext>(context);
  copy->base_url_ = base_url;
  // The copied referrer still holds the text from the source context, so it is rebuilt from the
  // new base.
  RefString referrer;
  MakeRefString(&referrer, base_url.text().c_str());
  copy->referrer_ = InternedString(referrer);
  copy->referrer_policy_ = referrer_policy;
  copy->charset_ = charset;
  copy->owner_ = owner;
  return copy;
}

const StyleParserContext* StyleParserContext::Default() {
  // The handle is allocated once and never deleted, which keeps the context rooted for the life of
  // the process. Its owner is null, so parsing under it counts nothing.
  static GcRootHandle<const StyleParserContext>* root = [] {
    return new GcRootHandle<const StyleParserContext>(Create(kStandardParserMode, 0, nullptr));
  }();
  return root->Get();
}

// The owner, referrer, referrer policy and world flag take no part, so contexts of two different
// documents can be equal.
bool StyleParserContext::Equals(const StyleParserContext& a, const StyleParserContext& b) {
  return a.base_url_.text() == b.base_url_.text() && a.charset_ == b.charset_ &&
         a.mode_ == b.mode_ && a.match_mode_ == b.match_mode_ && a.profile_ == b.profile_ &&
         a.is_html_document_ == b.is_html_document_ && a.settings_flag_ == b.settings_flag_;
}

std::string StyleParserContext::CompleteUrl(const RefString& relative) const {
  // Characters outside the basic plane stay one code point (a pair of units in the text).
  std::string text = RefStringToUtf8(relative);
  // Without a valid base only text that is a whole URL by itself can be parsed; a.png comes back
  // unchanged.
  if (!base_url_.is_valid()) {
    runtime_base::ParsedUrl absolute(text);
    return absolute.is_valid() ? absolute.text() : text;
  }
  runtime_base::ParsedUrl resolved = base_url_.Resolve(text);
  return resolved.is_valid() ? resolved.text() : text;
}

void StyleParserContext::Trace(GcTracer* tracer) const {
  // The link is registered as weak, so a context does not keep its document alive.
  if (tracer->mode != runtime_base::kGcSkipWeakRegistrations) tracer->TraceWeakMember(&owner_);
}

void StyleParserContext::CountFeatureUse(uint16_t feature) const {
  if (owner_ != nullptr) owner_->CountFeatureUse(feature);
}

void StyleParserContext::CountPropertyUse(int32_t property) const {
  // Negative ids are dropped before the cast, which would turn -1 into 4294967295.
  if (owner_ != nullptr && property >= 0) {
    owner_->CountPropertyUseOnPage(mode_, static_cast<uint32_t>(property));
  }
}

}  // namespace engine
