/*
 * Turns iframe attributes into element state and style, and builds iframe and frame elements for
 * the parser. A changed attribute enters through ParseAttributeValue, which stores simple values
 * directly but hands sandbox and allow to their token lists; OnSandboxChanged and OnAllowChanged
 * then read those lists back to compute flags and features. Width, height, align and frameborder
 * take a separate path, first recognised as presentational and then mapped to style properties.
 * Attributes not handled here go to FrameElementBase, and rejected values are reported on the
 * document's console.
 */
#include "engine/frame/page/inline_frame_element.h"

#include <stdint.h>

#include <string>
#include <utility>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/html_dimension.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// Only an attribute without a namespace matches, so a namespaced attribute whose local name is
// "sandbox" falls through to the base class.
bool IsAttribute(const AttributeChange& change, const char* local_name) {
  return change.name->namespace_uri().string().IsNull() &&
         change.name->local_name().string().EqualsCString(local_name);
}

void AddErrorMessage(Document* document, std::string text) {
  if (document == nullptr) return;
  ConsoleMessage message;
  message.source = kConsoleSourceOther;
  message.level = kConsoleLevelError;
  message.text = std::move(text);
  document->AddConsoleMessage(std::move(message));
}

// Checking bytes is enough, since UTF-8 encodes each character outside ASCII with bytes of 0x80
// and above. The cast matters where char is signed: such bytes would be negative there and pass
// the test.
bool IsAscii(const RefString& value) {
  std::string text = RefStringToUtf8(value);
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The leading integer of `value` after white space (0 when there is none): frameborder=0, an
// empty value and one that is no number all read 0.
int64_t LeadingInteger(const RefString& value) {
  std::string text = RefStringToUtf8(value);
  size_t at = text.find_first_not_of(" \t\n\f\r");
  if (at == std::string::npos) return 0;
  bool negative = false;
  // Either sign is stepped over, but only '-' negates. A sign with no digit after it still gives
  // 0.
  if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
  int64_t number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    number = number * 10 + (text[at] - '0');
    // Stopping just past the 32-bit range keeps a long run of digits from overflowing the 64-bit
    // sum. "42949672960" stops at 4294967296, which is cut short but still not zero, and zero or
    // not is what the frameborder check asks.
    if (number > 0x7fffffff) break;
  }
  return negative ? -number : number;
}

}  // namespace

// Both token lists get this element as their owner, so they can report a new value back to it.
InlineFrameElement::InlineFrameElement(QualifiedName* tag, Document* document, bool made_by_parser)
    : FrameElementBase(tag, document, made_by_parser),
      sandbox_(MakeGarbageCollected<FrameSandboxTokenList>(this)),
      allow_(MakeGarbageCollected<FrameAllowTokenList>(this)) {}

// The lists are held by plain pointers, so the collector learns of them only here; a new collected
// member must be added too.
void InlineFrameElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(sandbox_);
  tracer->TraceMember(allow_);
  FrameElementBase::Trace(tracer);
}

void InlineFrameElement::ParseAttributeValue(const AttributeChange& change) {
  Document* owner = document();
  if (IsAttribute(change, "name")) {
    // Compared before name_ is overwritten, or a change could no longer be told.
    const bool changed = change.new_value != name_;
    name_ = change.new_value;
    // Note: the document's named items follow the name through the generic handling.
    FrameElementBase::ParseAttributeValue(change);
    if (changed && ContentFrame() != nullptr) DidChangeOwnerProperties();
  } else if (IsAttribute(change, "sandbox")) {
    sandbox_->DidUpdateValue(change.new_value);
    CountFeatureForDocument(owner, kIframeSandboxFeature);
  } else if (IsAttribute(change, "referrerpolicy")) {
    // Back to the default first, so that removing the attribute or giving an unknown keyword does
    // not leave the earlier policy in force.
    referrer_policy_ = 1;
    if (!change.new_value.IsNull()) {
      uint8_t policy = 0;
      if (ParseReferrerPolicyKeyword(change.new_value, &policy)) referrer_policy_ = policy;
      CountFeatureForDocument(owner, kIframeReferrerPolicyFeature);
    }
  } else if (IsAttribute(change, "allowfullscreen")) {
    const bool allow = !change.new_value.IsNull();
    // Only presence counts: going from allowfullscreen="" to allowfullscreen="false" changes
    // nothing and notifies nobody.
    if (allow != allow_fullscreen_) {
      allow_fullscreen_ = allow;
      if (allow && ContentFrame() != nullptr && owner != nullptr) {
        CountFeatureForDocument(owner, kIframeAllowFullscreenFeature);
      }
      DidChangeOwnerProperties();
    }
  } else if (IsAttribute(change, "allowpaymentrequest")) {
    const bool allow = !change.new_value.IsNull();
    if (allow != allow_payment_request_) {
      allow_payment_request_ = allow;
      DidChangeOwnerProperties();
    }
  } else if (IsAttribute(change, "csp")) {
    // Null, meaning the attribute was removed, is accepted before the ASCII test and clears the
    // policy without a console message.
    if (change.new_value.IsNull() || IsAscii(change.new_value)) {
      const bool changed = change.new_value != csp_;
      csp_ = change.new_value;
      if (changed) DidChangeOwnerProperties();
    } else {
      csp_ = RefString();
      AddErrorMessage(owner,
                      "The 'csp' attribute holds a character outside ASCII and is ignored: " +
                          RefStringToUtf8(change.new_value));
    }
  } else if (IsAttribute(change, "allow")) {
    allow_->DidUpdateValue(change.new_value);
  } else {
    FrameElementBase::ParseAttributeValue(change);
  }
}

void InlineFrameElement::OnSandboxChanged() {
  std::string unrecognised;
  RefString value = sandbox_->Value();
  // A missing attribute gives no flags, while an empty one is still parsed: sandbox="" is not the
  // same as no sandbox.
  sandbox_flags_ = value.IsNull() ? 0 : ParseSandboxFlags(value, &unrecognised);
  // Note: the flags reach the content frame's next document, which asks for them.
  if (!unrecognised.empty()) {
    // A comma in the parser's list of rejected words means more than one, which picks the plural
    // ending.
    AddErrorMessage(document(), "The 'sandbox' attribute has " + unrecognised +
                                    (unrecognised.find(',') == std::string::npos
                                         ? ", which is not a sandbox keyword."
                                         : ", which are not sandbox keywords."));
  }
}

void InlineFrameElement::OnAllowChanged() {
  std::string error;
  // The whole feature list is replaced on each change, so features dropped from the attribute do
  // not linger.
  allowed_features_ = ParseAllowedFeatureNames(*allow_, &error);
  if (!error.empty())
    AddErrorMessage(document(), "The 'allow' attribute is partly ignored: " + error);
  if (ContentFrame() != nullptr) DidChangeOwnerProperties();
}

bool InlineFrameElement::IsPresentationAttribute(const QualifiedName* name) const {
  // Names are compared by address below, so these must be the shared name objects; they are looked
  // up once, on the first call.
  static QualifiedName* const width = AttributeName("width");
  static QualifiedName* const height = AttributeName("height");
  static QualifiedName* const frameborder = AttributeName("frameborder");
  return name == width || name == height || name == GetHtmlNames().align_attr ||
         name == frameborder || FrameElementBase::IsPresentationAttribute(name);
}

// Handles the same names as IsPresentationAttribute; a name added to one needs adding to the
// other.
void InlineFrameElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                         const RefString& value,
                                                         MutablePropertySet* style) {
  static QualifiedName* const width = AttributeName("width");
  static QualifiedName* const height = AttributeName("height");
  static QualifiedName* const frameborder = AttributeName("frameborder");
  if (name == width) {
    AddLengthToStyle(*this, style, kPropertyWidth, value, /*allow_percentage=*/true);
  } else if (name == height) {
    AddLengthToStyle(*this, style, kPropertyHeight, value, /*allow_percentage=*/true);
  } else if (name == GetHtmlNames().align_attr) {
    ApplyAlignmentAttributeToStyle(value, style);
  } else if (name == frameborder) {
    // A frame border of 0 (or of no number) removes the frame's border; any other adds nothing.
    if (LeadingInteger(value) == 0) {
      // "0", "no" and "" all read as 0 and land here; "1" or "2px" leave the border to other style
      // rules.
      RefString zero;
      MakeRefString(&zero, "0px");
      (void)style->ParseAndSetProperty(kPropertyBorderWidth, zero, false, nullptr);
    }
  } else {
    FrameElementBase::ApplyPresentationAttributeStyle(name, value, style);
  }
}

// The untyped pointers must really be a QualifiedName and a Document, as the casts check nothing.
// Any tag other than "iframe" yields a FrameElement.
void* MakePageFrameElement(void* tag_name, void* document, int32_t flags) {
  auto* tag = static_cast<QualifiedName*>(tag_name);
  const bool made_by_parser = (flags & kCreatedByParser) != 0;
  if (tag->local_name().string().EqualsCString("iframe")) {
    return MakeNode<InlineFrameElement>(tag, static_cast<Document*>(document), made_by_parser);
  }
  return MakeNode<FrameElement>(tag, static_cast<Document*>(document), made_by_parser);
}

}  // namespace engine
