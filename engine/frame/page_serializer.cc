#include "engine/frame/page_serializer.h"

#include <stdio.h>

#include <utility>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/properties/style_ids.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_resource.h"
#include "engine/html/elements/meta_element.h"

namespace engine {
namespace {

RefString TextOf(std::string_view text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

void AppendUtf8(StringAccumulator* out, std::string_view text) {
  RefString converted = TextOf(text);
  out->AppendSpan(RefStringSpan::FromRefString(converted));
}

bool HasTag(const Element& element, const char* tag) {
  return element.HasHtmlTagName(InternedString(tag));
}

bool IsFrameOwnerTag(const Element& element) {
  return HasTag(element, "iframe") || HasTag(element, "frame");
}

// The encoding the saved markup is written in, and declares.
constexpr char kSavedEncodingName[] = "UTF-8";

}  // namespace

PageSavingMarkupWriter::PageSavingMarkupWriter(PageSerializerDelegate* delegate,
                                               const Document& document)
    : MarkupSerializer(MarkupOutputSettings{.url_resolution = 1}),
      delegate_(delegate),
      document_(document) {}

bool PageSavingMarkupWriter::ShouldIgnoreElement(const Element& element, bool children_only,
                                                 const NamespaceMap* map) {
  // Saved pages run no scripts, and the head gets a charset declaration of its own.
  if (HasTag(element, "script") || HasTag(element, "noscript")) return true;
  if (HasTag(element, "meta") && MetaElement::DeclaredEncoding(element).IsValid()) return true;
  return delegate_ != nullptr && delegate_->ShouldIgnoreElement(element);
}

bool PageSavingMarkupWriter::ShouldIgnoreAttribute(const Element& element,
                                                   const AttributeEntry& attribute) {
  return delegate_ != nullptr && delegate_->ShouldIgnoreAttribute(element, attribute);
}

void PageSavingMarkupWriter::AppendStartMarkup(const Node& node, NamespaceMap* map) {
  MarkupSerializer::AppendStartMarkup(node, map);
  if (node.IsElementNode()) elements_.push_back(static_cast<const Element*>(&node));
}

void PageSavingMarkupWriter::AppendElement(StringAccumulator* out, const Element& element,
                                           NamespaceMap* map) {
  MarkupSerializer::AppendElement(out, element, map);
  if (!HasTag(element, "head")) return;
  const bool xml = UsesXmlSyntax(element);
  const uint32_t mask = xml ? kXmlAttributeMask : kHtmlAttributeMask;
  out->AppendCString("<meta http-equiv=\"Content-Type\" content=\"");
  RefString type = document_.ContentType();
  AppendEscapedText(out, type, 0, type.Length(), mask);
  out->AppendCString("; charset=");
  RefString encoding = TextOf(kSavedEncodingName);
  AppendEscapedText(out, encoding, 0, encoding.Length(), mask);
  out->AppendCString(xml ? "\" />" : "\">");
}

void PageSavingMarkupWriter::AppendAttribute(StringAccumulator* out, const Element& element,
                                             const AttributeEntry& attribute, NamespaceMap* map) {
  const bool frame_source =
      IsFrameOwnerTag(element) && attribute.name->local_name() == InternedString("srcdoc");
  std::string link;
  if ((element.IsUrlAttribute(attribute) || frame_source) && delegate_ != nullptr &&
      !rewritten_.contains(&element) && delegate_->RewriteLink(element, &link)) {
    rewritten_.insert(&element);
    out->AppendUnit16(u' ');
    // A frame's inline document gives way to the saved file of its frame.
    if (frame_source) {
      out->AppendCString("src");
    } else {
      out->AppendSpan(RefStringSpan::FromRefString(attribute.name->local_name().string()));
    }
    out->AppendCString("=\"");
    RefString text = TextOf(link);
    AppendEscapedText(out, text, 0, text.Length(),
                      UsesXmlSyntax(element) ? kXmlAttributeMask : kHtmlAttributeMask);
    out->AppendUnit16(u'"');
    return;
  }
  MarkupSerializer::AppendAttribute(out, element, attribute, map);
}

void PageSavingMarkupWriter::AppendCustomAttributes(StringAccumulator* out, const Element& element,
                                                    NamespaceMap* map) {
  if (delegate_ == nullptr) return;
  const uint32_t mask = UsesXmlSyntax(element) ? kXmlAttributeMask : kHtmlAttributeMask;
  for (const auto& [name, value] : delegate_->CustomAttributes(element)) {
    out->AppendUnit16(u' ');
    AppendUtf8(out, name);
    out->AppendCString("=\"");
    RefString text = TextOf(value);
    AppendEscapedText(out, text, 0, text.Length(), mask);
    out->AppendUnit16(u'"');
  }
}

void PageSerializer::SerializeFrame(InProcessFrame* frame) {
  Document* document = frame != nullptr ? frame->document() : nullptr;
  if (document == nullptr) return;
  runtime_base::ParsedUrl url(document->url());
  PageSavingMarkupWriter writer(delegate_, *document);
  NamespaceMap map;
  const bool html = document->IsHtmlDocument();
  if (!html) map.Set(RefString(), TextOf("http://www.w3.org/1999/xhtml"));
  SerializeNodeSubtree(&writer, *document, true, html ? nullptr : &map);
  RefString markup;
  writer.output()->ToString(&markup);
  auto bytes = std::make_shared<const std::string>(RefStringToUtf8(markup));
  AddToResources(RefStringToUtf8(document->ContentType()), false, std::move(bytes), url);
  // The sheets the saved markup links to.
  for (const Element* element : writer.elements()) {
    if (!HasTag(*element, "link")) continue;
    const auto* link = static_cast<const LinkElement*>(element);
    LinkStyleSheetResource* resource = link->StylesheetResource();
    StyleSheet* sheet = resource != nullptr ? resource->AttachedSheet() : nullptr;
    if (sheet == nullptr) continue;
    // The sheet's URL is its link's, resolved.
    SerializeCssStyleSheet(sheet, runtime_base::ParsedUrl(RefStringToUtf8(sheet->Href())));
  }
}

void PageSerializer::SerializeCssStyleSheet(StyleSheet* sheet, const runtime_base::ParsedUrl& url) {
  const bool own_resource = url.is_valid() && !url.SchemeIs("data");
  if (own_resource) {
    if (urls_.contains(url.text())) return;
    if (delegate_ != nullptr && delegate_->ShouldSkipResourceWithUrl(url)) return;
    std::string text = std::string("@charset \"") + kSavedEncodingName + "\";\n\n";
    const uint32_t count = sheet->RuleCount();
    for (uint32_t i = 0; i < count; ++i) {
      RuleWrapper* rule = sheet->RuleAt(i);
      std::string rule_text = rule != nullptr ? RefStringToUtf8(rule->CssText()) : std::string();
      if (rule_text.empty()) continue;
      text += rule_text;
      if (i + 1 < count) text += "\n\n";
    }
    AddToResources("text/css", false, std::make_shared<const std::string>(std::move(text)), url);
  }
  for (uint32_t i = 0; i < sheet->RuleCount(); ++i) {
    if (RuleWrapper* rule = sheet->RuleAt(i)) RetrieveResourcesForRule(rule);
  }
}

void PageSerializer::RetrieveResourcesForRule(RuleWrapper* rule) {
  if (rule->type() != kRuleTypeImport) return;
  StyleSheet* imported = static_cast<ImportRuleWrapper*>(rule)->ImportedSheet();
  if (imported == nullptr) return;
  SerializeCssStyleSheet(imported, runtime_base::ParsedUrl(RefStringToUtf8(imported->Href())));
}

bool PageSerializer::ShouldAddUrl(const runtime_base::ParsedUrl& url) {
  return url.is_valid() && !urls_.contains(url.text()) && !url.SchemeIs("data") &&
         (delegate_ == nullptr || !delegate_->ShouldSkipResourceWithUrl(url));
}

void PageSerializer::AddToResources(const std::string& mime_type, bool response_flag,
                                    std::shared_ptr<const std::string> data,
                                    const runtime_base::ParsedUrl& url) {
  if (delegate_ != nullptr && data != nullptr &&
      delegate_->ShouldSkipResource(response_flag, *data)) {
    return;
  }
  resources_->push_back({url, mime_type, std::move(data)});
  urls_.insert(url.text());
}

std::string BuildSavedFromComment(const std::string& url) {
  std::string escaped;
  bool after_hyphen = false;
  for (char c : url) {
    if (c == '-' && after_hyphen) {
      escaped += "%2D";
      after_hyphen = false;
      continue;
    }
    escaped.push_back(c);
    after_hyphen = c == '-';
  }
  char length[16];
  snprintf(length, sizeof(length), "%04zu", escaped.size());
  return std::string("\n<!-- saved from url=(") + length + ")" + escaped + " -->\n";
}

}  // namespace engine
