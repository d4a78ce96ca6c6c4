/*
 * Turns a frame's document into a list of resources: its markup, then the style sheets, images and
 * fonts it uses. PageSavingMarkupWriter produces the markup and notes the elements it starts;
 * PageSerializer::SerializeFrame then walks those elements and follows their styles, sheets and
 * import rules. Each find ends in AddToResources, which appends to resources_ and records the URL
 * in urls_. The sheet, image and font paths look in urls_ first, so what several elements or
 * frames share is stored once. The delegate may be null; when present it can drop elements,
 * attributes and resources, and rewrite links.
 */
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
#include "engine/css/rules/style_rule.h"
#include "engine/css/values/font_face_source_value.h"
#include "engine/css/values/font_resource.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/style_value.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/image_element.h"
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
  // Only a meta with a valid encoding goes, since it could contradict the declaration
  // AppendElement writes; other meta elements stay.
  if (HasTag(element, "meta") && MetaElement::DeclaredEncoding(element).IsValid()) return true;
  return delegate_ != nullptr && delegate_->ShouldIgnoreElement(element);
}

bool PageSavingMarkupWriter::ShouldIgnoreAttribute(const Element& element,
                                                   const AttributeEntry& attribute) {
  return delegate_ != nullptr && delegate_->ShouldIgnoreAttribute(element, attribute);
}

// The list built here is complete only once the whole document has been serialized, so
// SerializeFrame reads it after the walk.
void PageSavingMarkupWriter::AppendStartMarkup(const Node& node, NamespaceMap* map) {
  MarkupSerializer::AppendStartMarkup(node, map);
  if (node.IsElementNode()) elements_.push_back(static_cast<const Element*>(&node));
}

// The base class writes the head's own start first, so the declaration lands inside the head,
// ahead of its children. For an HTML page its content reads "text/html; charset=UTF-8". A document
// without a head element gets no declaration.
void PageSavingMarkupWriter::AppendElement(StringAccumulator* out, const Element& element,
                                           NamespaceMap* map) {
  MarkupSerializer::AppendElement(out, element, map);
  if (!HasTag(element, "head")) return;
  // XML syntax needs the meta closed in its own tag to stay well-formed, and its own set of
  // characters to escape.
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
  // RewriteLink is asked last, once the attribute is known to hold a link and the element has had
  // none rewritten. A refusal is not recorded, so a later link attribute of the same element asks
  // again.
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

// Only the values are escaped. The names are written as the delegate gives them, so they must
// already be valid attribute names.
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

// Saves this one frame; child frames are not entered, so each needs a call of its own. A null
// frame, or one without document, adds nothing.
void PageSerializer::SerializeFrame(InProcessFrame* frame) {
  Document* document = frame != nullptr ? frame->document() : nullptr;
  if (document == nullptr) return;
  runtime_base::ParsedUrl url(document->url());
  PageSavingMarkupWriter writer(delegate_, *document);
  NamespaceMap map;
  const bool html = document->IsHtmlDocument();
  // A document that is not HTML is written with a namespace map in which the empty prefix already
  // stands for XHTML; an HTML document is written with no map.
  if (!html) map.Set(RefString(), TextOf("http://www.w3.org/1999/xhtml"));
  SerializeNodeSubtree(&writer, *document, true, html ? nullptr : &map);
  RefString markup;
  writer.output()->ToString(&markup);
  auto bytes = std::make_shared<const std::string>(RefStringToUtf8(markup));
  // The markup goes in before anything it refers to. It is not looked up in urls_, so two frames
  // showing the same URL each get an entry.
  AddToResources(RefStringToUtf8(document->ContentType()), false, std::move(bytes), url);
  // What the saved markup uses, in document order.
  for (const Element* element : writer.elements()) {
    if (element->IsStyledElement()) {
      RetrieveResourcesForProperties(element->InlineStyle(), document);
      if (const ElementAttributeStore* store = element->attribute_store()) {
        RetrieveResourcesForProperties(store->presentation_style(), document);
      }
    }
    if (ImageElement* image = ToImageElement(const_cast<Element*>(element))) {
      // The URL the shown image was fetched from: the chosen source, which a source set may
      // have picked over the src attribute.
      const ElementImageLoader& loader = image->image_loader();
      AddImageToResources(loader.content(), runtime_base::ParsedUrl(loader.content_url()));
    } else if (HasTag(*element, "link")) {
      const auto* link = static_cast<const LinkElement*>(element);
      LinkStyleSheetResource* resource = link->StylesheetResource();
      StyleSheet* sheet = resource != nullptr ? resource->AttachedSheet() : nullptr;
      // A link with no attached sheet is passed over, and its target is not saved.
      if (sheet == nullptr) continue;
      // The sheet's URL is its link's, resolved.
      SerializeCssStyleSheet(sheet, runtime_base::ParsedUrl(RefStringToUtf8(sheet->Href())));
    } else if (HasTag(*element, "style")) {
      // A style element's sheet is part of the markup; only what it names is saved apart.
      if (StyleSheet* sheet = StyleElement::SheetObjectOfOwner(const_cast<Element*>(element))) {
        SerializeCssStyleSheet(sheet, runtime_base::ParsedUrl());
      }
    }
  }
}

// A sheet with a valid URL other than a data URL becomes a text/css entry of its own. For any
// other sheet only the rules are walked, to find what they name.
void PageSerializer::SerializeCssStyleSheet(StyleSheet* sheet, const runtime_base::ParsedUrl& url) {
  const bool own_resource = url.is_valid() && !url.SchemeIs("data");
  if (own_resource) {
    // Returning here also leaves the sheet's rules unwalked: a sheet already saved has had its
    // turn, and one the delegate skips takes along the files only it names.
    if (urls_.contains(url.text())) return;
    if (delegate_ != nullptr && delegate_->ShouldSkipResourceWithUrl(url)) return;
    // The text is put together from the rules as they stand now, not from the fetched file, so it
    // is declared in the encoding it is written in here. The charset rule has to come first to
    // count.
    std::string text = std::string("@charset \"") + kSavedEncodingName + "\";\n\n";
    const uint32_t count = sheet->RuleCount();
    for (uint32_t i = 0; i < count; ++i) {
      RuleWrapper* rule = sheet->RuleAt(i);
      std::string rule_text = rule != nullptr ? RefStringToUtf8(rule->CssText()) : std::string();
      if (rule_text.empty()) continue;
      text += rule_text;
      // The separator depends on the index, not on what follows: with three rules of which the
      // last has no text, the result ends in a blank line after the second.
      if (i + 1 < count) text += "\n\n";
    }
    // Stored before the rules are walked, so that urls_ already holds this URL if an import leads
    // back here: when a imports b and b imports a, the second visit to a returns at once.
    AddToResources("text/css", false, std::make_shared<const std::string>(std::move(text)), url);
  }
  for (uint32_t i = 0; i < sheet->RuleCount(); ++i) {
    if (RuleWrapper* rule = sheet->RuleAt(i)) RetrieveResourcesForRule(rule);
  }
}

// The casts below rest on type() naming the wrapper's or rule's real class. Kinds without a case,
// such as keyframes, contribute nothing.
void PageSerializer::RetrieveResourcesForRule(RuleWrapper* rule) {
  switch (rule->type()) {
    case kRuleTypeStyle: {
      StyleSheet* sheet = rule->ParentStyleSheet();
      RetrieveResourcesForProperties(static_cast<StyleRuleStyle*>(rule->rule())->properties(),
                                     sheet != nullptr ? sheet->OwnerDocument() : nullptr);
      break;
    }
    case kRuleTypeImport: {
      StyleSheet* imported = static_cast<ImportRuleWrapper*>(rule)->ImportedSheet();
      // An import whose sheet is not there has no rules to follow. Otherwise the imported sheet is
      // saved under its own URL, and its own imports follow by recursion.
      if (imported == nullptr) return;
      SerializeCssStyleSheet(imported, runtime_base::ParsedUrl(RefStringToUtf8(imported->Href())));
      break;
    }
    // The group's condition is not tested. Images and fonts inside count only if they were
    // fetched, so a block that never applied usually adds no files.
    case kRuleTypeMedia:
    case kRuleTypeSupports: {
      auto* group = static_cast<GroupingRuleWrapper*>(rule);
      for (uint32_t i = 0; i < group->Length(); ++i) {
        if (RuleWrapper* child = group->Item(i)) RetrieveResourcesForRule(child);
      }
      break;
    }
    case kRuleTypeFontFace: {
      StyleSheet* sheet = rule->ParentStyleSheet();
      RetrieveResourcesForProperties(
          static_cast<StyleRuleDeclarations*>(rule->rule())->properties(),
          sheet != nullptr ? sheet->OwnerDocument() : nullptr);
      break;
    }
    default:
      break;
  }
}

void PageSerializer::RetrieveResourcesForProperties(const PropertySet* properties,
                                                    Document* document) {
  if (properties == nullptr) return;
  const uint32_t count = properties->size();
  for (uint32_t i = 0; i < count; ++i) {
    RetrieveResourcesForValue(properties->EntryAt(i).value, document);
  }
}

// Finds the files behind one value, going down through nested lists; a value of another class is
// ignored.
void PageSerializer::RetrieveResourcesForValue(const StyleValue* value, Document* document) {
  if (value == nullptr) return;
  const StyleValueClass value_class = value->value_class();
  if (value_class == StyleValueClass::kImage) {
    // Only an image a style has fetched: a value no style uses has nothing to save.
    const StyleImage* image = static_cast<const ImageStyleValue*>(value)->cached_image();
    if (image == nullptr || image->IsInvalid()) return;
    AddImageToResources(image->Content(),
                        runtime_base::ParsedUrl(RefStringToUtf8(image->Url().string())));
  } else if (value_class == StyleValueClass::kFontFaceSource) {
    const auto* source = static_cast<const FontFaceSourceValue*>(value);
    // A local source names an installed font and has no file to save; a source never fetched has
    // no bytes.
    if (source->is_local() || source->fetched() == nullptr) return;
    AddFontToResources(source->fetched()->resource());
  } else if (value_class >= StyleValueClass::kList) {
    // The cast relies on the order of StyleValueClass: each class from kList on must be a
    // StyleValueList. Two background images, for instance, arrive as a list whose items come back
    // through here as kImage.
    const auto* list = static_cast<const StyleValueList*>(value);
    for (uint32_t i = 0; i < list->size(); ++i) RetrieveResourcesForValue(list->item(i), document);
  }
}

void PageSerializer::AddImageToResources(StyleImageContent* image,
                                         const runtime_base::ParsedUrl& url) {
  if (image == nullptr) return;
  const int32_t state = image->LoadingState();
  // Only the two failed states are turned away; in any other state the encoded data decides.
  if (state == StyleImageContent::kLoadFailed || state == StyleImageContent::kDecodeFailed) return;
  std::shared_ptr<const std::string> data = image->EncodedData();
  if (data == nullptr || !ShouldAddUrl(url)) return;
  AddToResources(image->MimeType(), image->IsOpaqueResponse(), std::move(data), url);
}

void PageSerializer::AddFontToResources(FontResource* font) {
  // A failed fetch keeps no file worth saving.
  if (font == nullptr || font->status() != FontResource::kLoaded) return;
  // The entry shares the font's bytes; only the pointer is copied.
  const std::shared_ptr<const std::string>& data = font->shared_bytes();
  if (data == nullptr) return;
  runtime_base::ParsedUrl url(font->url());
  if (!ShouldAddUrl(url)) return;
  AddToResources(font->MimeType(), false, data, url);
}

// A data URL carries its bytes in the markup or sheet that names it, so it needs no entry. The
// delegate is asked last, only about URLs that pass the other tests.
bool PageSerializer::ShouldAddUrl(const runtime_base::ParsedUrl& url) {
  return url.is_valid() && !urls_.contains(url.text()) && !url.SchemeIs("data") &&
         (delegate_ == nullptr || !delegate_->ShouldSkipResourceWithUrl(url));
}

// The delegate's last word, given with the bytes at hand. response_flag tells it of an opaque
// response; only images can set it, as the other callers pass false.
void PageSerializer::AddToResources(const std::string& mime_type, bool response_flag,
                                    std::shared_ptr<const std::string> data,
                                    const runtime_base::ParsedUrl& url) {
  if (delegate_ != nullptr && data != nullptr &&
      delegate_->ShouldSkipResource(response_flag, *data)) {
    return;
  }
  resources_->push_back({url, mime_type, std::move(data)});
  // Reached only when the resource was stored. One the delegate refused stays unrecorded, so its
  // next use offers it again.
  urls_.insert(url.text());
}

// Two hyphens in a row may not stand inside a markup comment, so the second of each pair is
// written as %2D: "a--b" becomes "a-%2Db" and "a---b" becomes "a-%2D-b".
std::string BuildSavedFromComment(const std::string& url) {
  std::string escaped;
  bool after_hyphen = false;
  for (char c : url) {
    if (c == '-' && after_hyphen) {
      escaped += "%2D";
      // The replacement ends in a letter, so a third hyphen may follow as it is.
      after_hyphen = false;
      continue;
    }
    escaped.push_back(c);
    after_hyphen = c == '-';
  }
  char length[16];
  // The length is that of the escaped text, padded to at least four digits: "a--b" gives 0006, not
  // 0004. A longer number is not cut.
  snprintf(length, sizeof(length), "%04zu", escaped.size());
  return std::string("\n<!-- saved from url=(") + length + ")" + escaped + " -->\n";
}

}  // namespace engine
