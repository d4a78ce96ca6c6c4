// The document URL, the base URL that relative URLs of the document resolve against, the base
// element that sets it, and design mode.

#include <string>
#include <string_view>
#include <utility>

#include "engine/dom/hooks/base_url_policy_check.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_style_sheet_record.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr const char kBlankUrl[] = "about:blank";

std::string_view TrimHtmlWhitespace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\f\r";
  size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(kSpace);
  return text.substr(begin, end - begin + 1);
}

bool TextContains(const RefString& text, char16_t wanted) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] == wanted) return true;
  }
  return false;
}

// Schemes whose URLs never serve as a document's base: their documents have no place that
// relative URLs could be resolved in, and a script URL as a base would run on every link.
bool IsSchemeAllowedForBase(const runtime_base::ParsedUrl& url) {
  return !url.SchemeIs("data") && !url.SchemeIs("javascript");
}

}  // namespace

void Document::SetUrl(const std::string& url) {
  const std::string& new_url = url.empty() ? std::string(kBlankUrl) : url;
  if (new_url == url_) return;
  url_ = new_url;
  UpdateBaseUrl();
}

void Document::SetBaseUrlOverride(const std::string& url) {
  base_url_override_ = runtime_base::ParsedUrl(url);
  UpdateBaseUrl();
}

void Document::UpdateBaseUrl() {
  if (!base_element_url_.is_empty()) {
    base_url_ = base_element_url_;
  } else if (!base_url_override_.is_empty()) {
    base_url_ = base_url_override_;
  } else {
    base_url_ = runtime_base::ParsedUrl(url_);
  }
  // Compiled selectors may hold URLs resolved against the old base.
  compiled_selector_cache_.reset();
  if (!base_url_.is_valid()) base_url_ = runtime_base::ParsedUrl();
  // Style text of the document parsed from now on completes its URLs against the new base.
  if (style_sheet_record_ != nullptr) {
    style_sheet_record_ = DocumentStyleSheetRecord::Create(*this, base_url_, RefString());
  }
}

void Document::ProcessBaseElement() {
  CountFeatureUse(kBaseElementProcessedFeature);
  static const InternedString base_tag("base");
  static const InternedString href_name("href");
  static const InternedString target_name("target");
  RefString href;
  RefString target;
  bool has_policies = !security_state_.policy()->empty();
  for (Element* element = TreeTraversal::FirstElementWithin(this); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, this)) {
    if (!element->HasHtmlTagName(base_tag)) continue;
    if (has_policies) CountFeatureUse(kBaseElementUnderPolicyFeature);
    if (href.IsNull()) {
      int32_t index = element->FindAttributeIndexByName(href_name.string());
      if (index >= 0) href = element->AttributeAt(static_cast<uint32_t>(index)).value;
    }
    if (target.IsNull()) {
      int32_t index = element->FindAttributeIndexByName(target_name.string());
      if (index >= 0) target = element->AttributeAt(static_cast<uint32_t>(index)).value;
    }
  }

  runtime_base::ParsedUrl element_url;
  std::string href_text = RefStringToUtf8(href);
  std::string_view trimmed = TrimHtmlWhitespace(href_text);
  if (!trimmed.empty()) {
    element_url = runtime_base::ParsedUrl(trimmed);
    if (!element_url.is_valid()) element_url = runtime_base::ParsedUrl(url_).Resolve(trimmed);
    // An unresolvable href still counts as given: the base becomes the empty URL.
    if (element_url.is_empty()) element_url = runtime_base::ParsedUrl(trimmed);
  }
  bool scheme_allowed = true;
  if (!element_url.is_empty()) {
    if (!IsSchemeAllowedForBase(element_url)) {
      CountFeatureUse(kBaseUrlSchemeRefusedFeature);
      ConsoleMessage message;
      message.source = kConsoleSourceSecurity;
      message.level = kConsoleLevelError;
      message.text =
          "'" + element_url.scheme() + "' URLs may not be used as base URLs for a document.";
      AddConsoleMessage(std::move(message));
      scheme_allowed = false;
    } else if (element_url.is_valid()) {
      RefString text;
      MakeRefStringFromUtf8(&text, element_url.text().data(), element_url.text().size());
      if (!CanRequest(text)) CountFeatureUse(kBaseUrlNotRequestableFeature);
    }
  }
  // A base URL the document's base-uri directives refuse is not taken (they report it).
  if (scheme_allowed && !element_url.is_empty() && !BaseUrlAllowedByPolicy(*this, element_url)) {
    scheme_allowed = false;
  }
  if (scheme_allowed && element_url.text() != base_element_url_.text()) {
    base_element_url_ = element_url;
    UpdateBaseUrl();
  }

  if (!target.IsNull()) {
    if (TextContains(target, u'\n') || TextContains(target, u'\r')) {
      CountFeatureUse(kBaseTargetWithLineBreakFeature);
    }
    if (TextContains(target, u'<')) CountFeatureUse(kBaseTargetWithLessThanFeature);
  }
  base_target_ = target;
}

void Document::SetDesignMode(const RefString& value) {
  bool on = design_mode_;
  if (EqualsIgnoringAsciiCase(value, "on")) {
    on = true;
    if (frame_ != nullptr) CountFeatureUse(kDesignModeOnFeature);
  } else if (EqualsIgnoringAsciiCase(value, "off")) {
    on = false;
  }
  if (on == design_mode_) return;
  design_mode_ = on;
  MarkForStyleRecalc(kNodeSubtreeStyleChange, "design mode");
}

}  // namespace engine
