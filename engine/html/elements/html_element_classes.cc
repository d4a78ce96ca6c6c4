/*
 * Supplies the DOM core with the HTML layer: which class an HTML tag gets, what style its
 * attributes imply, and what happens when attributes or children change. InstallHtmlElementClasses
 * connects it by storing the per-thread hooks object in DomServices and registering the style
 * sheet queries. CreateHtmlElement then picks a class through a chain of tag comparisons, with a
 * small per-thread table that lets repeated tags skip the chain. PresentationAttributeStyle walks
 * an element's attributes and lets the element's class, or the shared hook for attributes common
 * to HTML elements, add properties to one set. Many of the remaining hooks find the document's
 * window and forward to it, with a fallback for a document that has none.
 */
#include "engine/html/elements/html_element_classes.h"

#include "engine/html/performance.h"

#include <string.h>

#include <string_view>
#include <unordered_set>

#include "base/text/locale_names.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_serialization.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/custom/upgrade_order_sorter.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/script_interfaces/document_members_hook.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/heap/ascii_case.h"
#include "engine/html/directionality.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/html/elements/area_element.h"
#include "engine/html/elements/base_element.h"
#include "engine/html/elements/body_element.h"
#include "engine/html/elements/details_element.h"
#include "engine/html/elements/dialog_element.h"
#include "engine/html/elements/event_handler_properties.h"
#include "engine/html/elements/font_element.h"
#include "engine/html/elements/html_root_element.h"
#include "engine/html/elements/html_script_element.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/instruction_style_sheet.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_import_resource.h"
#include "engine/html/elements/link_style_resource.h"
#include "engine/html/elements/map_element.h"
#include "engine/html/elements/meta_element.h"
#include "engine/html/elements/meter_and_progress_elements.h"
#include "engine/html/elements/picture_element.h"
#include "engine/html/elements/script_execution_queue.h"
#include "engine/html/elements/sheet_source_candidate.h"
#include "engine/html/elements/source_element.h"
#include "engine/html/elements/table_col_element.h"
#include "engine/html/elements/table_element.h"
#include "engine/html/elements/table_part_elements.h"
#include "engine/html/elements/template_element.h"
#include "engine/html/elements/title_element.h"
#include "engine/html/event_handler_attributes.h"
#include "engine/html/html_editability.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/presentation_attribute_cache.h"
#include "engine/html/script_exception_report.h"
#include "engine/html/visual_viewport.h"
#include "engine/html/window_object.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/markup/tokenized_chunk.h"

namespace engine {
namespace {

// Sets `id` from the attribute's text through the style parser; empty text removes it.
void SetPropertyFromText(MutablePropertySet* style, int32_t id, const RefString& value) {
  if (value.IsEmpty()) {
    (void)style->RemoveProperty(id, nullptr);
    return;
  }
  (void)style->ParseAndSetProperty(id, value, false, nullptr);
}

// Stores the pooled keyword value directly, so no text is parsed. A shorthand id is spread over
// its longhands.
void SetKeyword(MutablePropertySet* style, int32_t id, int32_t keyword) {
  (void)style->SetExpandingShorthand(
      id, StyleValuePool::Instance().GetIdentifierStyleValue(keyword), false);
}

void CountFeature(const Element& element, uint16_t feature) {
  CountPresentationFeatureUse(element, feature);
}

// The language attribute of the XML namespace (xml:lang), matched by local name and namespace.
bool IsXmlLangAttribute(const QualifiedName& name) {
  // The prefix is not compared. A plain lang attribute without a namespace does not match, which
  // keeps the two language attributes distinct for the precedence rule in
  // ApplySharedPresentationAttributeStyle.
  return name.namespace_uri() == GetDomNames().xml_namespace &&
         name.local_name().string().EqualsCString("lang");
}

bool HasXmlLangAttribute(const Element& element) {
  // AttributeEntries is called on a non-const element, hence the cast; the loop only reads the
  // entries.
  AttributeSpan entries = const_cast<Element&>(element).AttributeEntries();
  for (uint32_t i = 0; i < entries.count; ++i) {
    if (IsXmlLangAttribute(*entries.At(i).name.get())) return true;
  }
  return false;
}

void ApplyContentEditablePresentation(const Element& element, const RefString& value,
                                      MutablePropertySet* style) {
  // The attribute has three recognised states, matched without regard to ASCII case: empty or
  // "true" is fully editable, "plaintext-only" is editable without formatting, and "false" is
  // read-only. Any other value, such as "maybe", matches no branch and adds nothing to the style.
  bool plaintext_only = EqualsIgnoringAsciiCase(value, "plaintext-only");
  if (value.IsEmpty() || EqualsIgnoringAsciiCase(value, "true") || plaintext_only) {
    SetKeyword(style, kPropertyWebkitUserModify,
               plaintext_only ? kKeywordReadWritePlaintextOnly : kKeywordReadWrite);
    // Both editable states also change wrapping: long words may break, and a run of trailing
    // spaces can wrap onto a new line, so that typed text stays inside the box.
    SetKeyword(style, kPropertyWordWrap, kKeywordBreakWord);
    SetKeyword(style, kPropertyWebkitLineBreak, kKeywordAfterWhiteSpace);
    if (plaintext_only) {
      CountFeature(element, kContentEditablePlaintextOnlyFeature);
      // Returning here keeps the counters apart: a plaintext-only root element is counted once
      // under its own feature, and never under the two features below.
      return;
    }
    CountFeature(element, kContentEditableFeature);
    if (element.HasHtmlTagName(InternedString("html"))) {
      CountFeature(element, kContentEditableOnRootFeature);
    }
  } else if (EqualsIgnoringAsciiCase(value, "false")) {
    SetKeyword(style, kPropertyWebkitUserModify, kKeywordReadOnly);
  }
}

// The primary subtag of a language tag: the text before the first '-' (and '_', for the
// process's locale names).
std::string PrimarySubtag(std::string tag) {
  // When a separator is absent, find returns npos and substr keeps the whole text, so "en" stays
  // "en". "en-US" becomes "en" at the first cut, "pt_BR" becomes "pt" at the second, and
  // "zh_Hant-TW" passes through "zh_Hant" to "zh".
  tag = tag.substr(0, tag.find('-'));
  return tag.substr(0, tag.find('_'));
}

void MapLanguageAttributeToLocale(const Element& element, const RefString& value,
                                  MutablePropertySet* style) {
  // An empty language means unknown, so the locale is set explicitly to auto. Leaving the property
  // unset would let the parent's locale be inherited.
  if (value.IsEmpty()) {
    SetKeyword(style, kPropertyWebkitLocale, kKeywordAuto);
    return;
  }
  // The property takes a CSS string, so the attribute's text is serialised with quotes and escapes
  // before it is parsed. The value en-US is handed over as "en-US" including the quotation marks;
  // unquoted, the parser would see an identifier, and a quotation mark inside the value could end
  // the string early.
  StringAccumulator quoted;
  SerializeStyleString(RefStringSpan::FromRefString(value), &quoted);
  RefString text;
  quoted.ToString(&text);
  SetPropertyFromText(style, kPropertyWebkitLocale, text);
  CountFeature(element, kLanguageAttributeFeature);
  if (element.HasHtmlTagName(InternedString("html"))) {
    CountFeature(element, kLanguageAttributeOnRootFeature);
  } else if (element.HasHtmlTagName(GetHtmlNames().body_tag->local_name())) {
    CountFeature(element, kLanguageAttributeOnBodyFeature);
  }
  // From here on the code only gathers statistics; the style is already set. The comparison is
  // between primary subtags, so regional variants count as the same language.
  std::string own = PrimarySubtag(Utf8Text(value));
  std::string process = PrimarySubtag(base::DefaultLocaleName());
  // Folds ASCII letters only, independent of the C locale. With the value "EN-gb" and a process
  // locale of "en_US" both sides become "en" and nothing is counted; with "fr" the subtags differ
  // and the feature is counted.
  auto lower = [](std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
  };
  if (lower(own) != lower(process)) {
    CountFeature(element, kLanguageDiffersFromLocaleFeature);
  }
}

// Whether `element` holds the focus of its tree scope.
bool IsFocusedInItsScope(const Element& element) {
  // The scope's adjusted focused element is compared, so focus is judged from the element's own
  // tree. An element outside a tree scope never counts as focused.
  return element.IsInTreeScope() && element.scope() != nullptr &&
         element.scope()->AdjustedFocusedElement() == &element;
}

// A direct change of hidden or contenteditable on the focused element: hiding it (any value,
// not removal) blurs it, and so does an editability change after which it cannot take the focus
// any more.
void ReactToFocusAttributeChange(HtmlElement& element, const AttributeChange& change) {
  // Changes that carry any other reason are ignored, so they never move the focus.
  if (change.reason != kAttributeSetDirectly) return;
  if (change.name == GetHtmlNames().hidden_attr) {
    // A null new value means the attribute was removed, which can only reveal the element. An
    // empty string is not null: setting hidden="" does blur.
    if (!change.new_value.IsNull() && IsFocusedInItsScope(element)) element.Blur();
    return;
  }
  // FIXME: the spelling and grammar markers of the nodes under the element that are no longer
  // editable are dropped here once the frame has a spell-check controller.
  if (!IsFocusedInItsScope(element)) return;
  // Style is brought up to date before SupportsFocus is asked, because the attribute that just
  // changed feeds the editability part of the style. Asked earlier, the answer could still reflect
  // the old value, and an element that has stopped being editable would keep the focus.
  Document* document = element.document();
  if (document != nullptr && document->NodeNeedsStyleUpdate(&element)) document->RunStyleUpdate();
  if (!element.SupportsFocus()) element.Blur();
}

// Every element the HTML Standard defines, current and obsolete ones with their own interfaces.
const std::unordered_set<std::string_view>& KnownTags() {
  // Built once, on first use, and deliberately not destroyed, so lookups stay valid during
  // shutdown. The views point at string literals, which live as long as the program.
  static const auto* const kTags = new std::unordered_set<std::string_view>{
      "a",          "abbr",    "acronym",  "address",  "area",       "article",   "aside",
      "audio",      "b",       "base",     "basefont", "bdi",        "bdo",       "big",
      "blockquote", "body",    "br",       "button",   "canvas",     "caption",   "center",
      "cite",       "code",    "col",      "colgroup", "data",       "datalist",  "dd",
      "del",        "details", "dfn",      "dialog",   "dir",        "div",       "dl",
      "dt",         "em",      "embed",    "fieldset", "figcaption", "figure",    "font",
      "footer",     "form",    "frame",    "frameset", "h1",         "h2",        "h3",
      "h4",         "h5",      "h6",       "head",     "header",     "hgroup",    "hr",
      "html",       "i",       "iframe",   "image",    "img",        "input",     "ins",
      "kbd",        "label",   "legend",   "li",       "link",       "listing",   "main",
      "map",        "mark",    "marquee",  "menu",     "meta",       "meter",     "nav",
      "nobr",       "noembed", "noframes", "noscript", "object",     "ol",        "optgroup",
      "option",     "output",  "p",        "param",    "picture",    "plaintext", "pre",
      "progress",   "q",       "rb",       "rp",       "rt",         "rtc",       "ruby",
      "s",          "samp",    "script",   "search",   "section",    "select",    "slot",
      "small",      "source",  "span",     "strike",   "strong",     "style",     "sub",
      "summary",    "sup",     "table",    "tbody",    "td",         "template",  "textarea",
      "tfoot",      "th",      "thead",    "time",     "title",      "tr",        "track",
      "tt",         "u",       "ul",       "var",      "video",      "wbr",       "xmp"};
  return *kTags;
}

}  // namespace

// Plain classes. ----------------------------------------------------------------------------------

SpanElement* SpanElement::Create(Document& document) { return MakeNode<SpanElement>(&document); }

ParamElement* ParamElement::Create(Document& document) { return MakeNode<ParamElement>(&document); }

ParamElement::ParamElement(Document* document) : HtmlElement(GetHtmlNames().param_tag, document) {}

// Tests for null, not for empty: name="" is returned as an empty name and hides the id. Without a
// name attribute, an HTML document gives the empty string, while any other document falls back to
// the id attribute.
RefString ParamElement::Name() const {
  static QualifiedName* const name_attr = AttributeName("name");
  static QualifiedName* const id_attr = AttributeName("id");
  const RefString name = GetStoredAttribute(name_attr);
  if (!name.IsNull()) return name;
  if (document() != nullptr && document()->IsHtmlDocument()) return InternedString("").string();
  return GetStoredAttribute(id_attr);
}

// Whether the value attribute holds a URL depends on another attribute of the same element. With
// name="movie" the value is a URL; with name="quality" it is plain text. The answer is worked out
// on each call, so it follows later changes of the name.
bool ParamElement::IsUrlAttribute(const AttributeEntry& entry) const {
  return entry.name->local_name().string().EqualsCString("value") &&
         entry.name->namespace_uri().string().IsNull() && IsUrlParameterName(Name());
}

bool IsUrlParameterName(const RefString& name) {
  for (const char* url_name : {"data", "movie", "src"}) {
    if (EqualsIgnoringAsciiCase(name, url_name)) return true;
  }
  return false;
}
SpanElement::SpanElement(Document* document) : HtmlElement(GetHtmlNames().span_tag, document) {}

HeadElement* HeadElement::Create(Document& document) { return MakeNode<HeadElement>(&document); }
HeadElement::HeadElement(Document* document) : HtmlElement(GetHtmlNames().head_tag, document) {}

// Used by div and p. The -webkit- keywords also align block children, which plain text-align
// values do not. Other text goes to the style parser, so "justify" works as the CSS keyword does
// and an empty value removes the property. The shared hook further down treats align differently:
// there "middle" becomes the ordinary center.
void ApplyAlignPresentation(const RefString& value, MutablePropertySet* style) {
  if (EqualsIgnoringAsciiCase(value, "middle") || EqualsIgnoringAsciiCase(value, "center")) {
    SetKeyword(style, kPropertyTextAlign, kKeywordWebkitCenter);
  } else if (EqualsIgnoringAsciiCase(value, "left")) {
    SetKeyword(style, kPropertyTextAlign, kKeywordWebkitLeft);
  } else if (EqualsIgnoringAsciiCase(value, "right")) {
    SetKeyword(style, kPropertyTextAlign, kKeywordWebkitRight);
  } else {
    SetPropertyFromText(style, kPropertyTextAlign, value);
  }
}

DivElement* DivElement::Create(Document& document) { return MakeNode<DivElement>(&document); }
DivElement::DivElement(Document* document) : HtmlElement(GetHtmlNames().div_tag, document) {}

// Attribute names are compared by pointer, which works because equal names share one
// QualifiedName. The override and ApplyPresentationAttributeStyle have to agree on the names they
// take, and both pass everything else to the base class.
bool DivElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == GetHtmlNames().align_attr || HtmlElement::IsPresentationAttribute(name);
}

void DivElement::ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                                 MutablePropertySet* style) {
  // The align attribute is handled here and does not go on to the base class, so its shared
  // meaning is not applied on top.
  if (name != GetHtmlNames().align_attr) {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  ApplyAlignPresentation(value, style);
}

ParagraphElement* ParagraphElement::Create(Document& document) {
  return MakeNode<ParagraphElement>(&document);
}
ParagraphElement::ParagraphElement(Document* document)
    : HtmlElement(GetHtmlNames().p_tag, document) {}

bool ParagraphElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == GetHtmlNames().align_attr || HtmlElement::IsPresentationAttribute(name);
}

void ParagraphElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                       const RefString& value,
                                                       MutablePropertySet* style) {
  // Gives p the same alignment rules as div; the remaining attributes, such as hidden or lang, go
  // through the base class.
  if (name != GetHtmlNames().align_attr) {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  ApplyAlignPresentation(value, style);
}

LineBreakElement* LineBreakElement::Create(Document& document) {
  return MakeNode<LineBreakElement>(&document);
}
LineBreakElement::LineBreakElement(Document* document)
    : HtmlElement(GetHtmlNames().br_tag, document) {}

bool LineBreakElement::IsPresentationAttribute(const QualifiedName* name) const {
  return name == GetHtmlNames().clear_attr || HtmlElement::IsPresentationAttribute(name);
}

void LineBreakElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                       const RefString& value,
                                                       MutablePropertySet* style) {
  if (name != GetHtmlNames().clear_attr) {
    HtmlElement::ApplyPresentationAttributeStyle(name, value, style);
    return;
  }
  // An empty value adds nothing at all, while SetPropertyFromText would make a removal of it.
  if (value.IsEmpty()) return;
  // CSS has no "all" for clear, so the HTML word is translated to both. Words shared by the two,
  // such as "left", go through the parser unchanged.
  if (EqualsIgnoringAsciiCase(value, "all")) {
    SetKeyword(style, kPropertyClear, kKeywordBoth);
    return;
  }
  SetPropertyFromText(style, kPropertyClear, value);
}

// Constructed for tags that are neither known nor claimed by a registered class. The obsolete tags
// counted here are told apart by local name only, and documents without a frame are not counted.
UnknownElement::UnknownElement(QualifiedName* tag, Document* document)
    : HtmlElement(tag, document) {
  if (document == nullptr || document->frame() == nullptr) return;
  const RefString& local = tag->local_name().string();
  if (local.EqualsCString("blink")) {
    document->CountFeatureUse(kBlinkElementFeature);
  } else if (local.EqualsCString("multicol")) {
    document->CountFeatureUse(kMulticolElementFeature);
  } else if (local.EqualsCString("nextid")) {
    document->CountFeatureUse(kNextIdElementFeature);
  }
}

// Only bgsound's src is of interest here, and it is counted on each change of that attribute. The
// base class is called in every case, since it carries the ordinary handling of attributes.
void UnknownElement::OnAttributeChanged(const AttributeChange& change) {
  Document* document = this->document();
  if (change.name == GetHtmlNames().src_attr && localName().string().EqualsCString("bgsound") &&
      document != nullptr && document->frame() != nullptr) {
    document->CountFeatureUse(kBgSoundSourceFeature);
  }
  HtmlElement::OnAttributeChanged(change);
}

// Tells generic elements from unknown ones in CreateHtmlElement. The lookup is case-sensitive and
// expects a lowercased name: "div" and "my-card" are known, "DIV" and "foo" are not.
bool IsKnownHtmlTag(const RefString& local_name) {
  // Optimization: an 8-bit name (every known tag is ASCII) is looked up in place, uncopied.
  if (local_name.record() != nullptr && local_name.Is8Bit()) {
    // The view borrows the string's own characters and must not outlive local_name; it is used
    // only within this block.
    std::string_view text(reinterpret_cast<const char*>(local_name.record()->Characters8()),
                          local_name.Length());
    if (text.find('-') != std::string_view::npos) return true;
    return KnownTags().count(text) != 0;
  }
  // Reached for 16-bit names and for a null name, which has no record to read from.
  std::string text = Utf8Text(local_name);
  // A valid custom element name has a hyphen; its element is an HtmlElement until defined.
  if (text.find('-') != std::string::npos) return true;
  return KnownTags().count(text) != 0;
}

// Returns null when the element has no presentation attribute, so the common element allocates
// nothing. A non-null set can still be empty, for instance when the only such attribute is
// align="". Attributes are applied in their stored order, so if two of them set the same property,
// the later one wins.
MutablePropertySet* PresentationAttributeStyle(HtmlElement& element) {
  MutablePropertySet* style = nullptr;
  AttributeSpan entries = element.AttributeEntries();
  for (uint32_t i = 0; i < entries.count; ++i) {
    const AttributeEntry& entry = entries.At(i);
    // The class is asked first, and only names it accepts reach ApplyPresentationAttributeStyle.
    if (!element.IsPresentationAttribute(entry.name.get())) continue;
    if (style == nullptr) style = MutablePropertySet::Create(kStandardParserMode);
    element.ApplyPresentationAttributeStyle(entry.name.get(), entry.value, style);
  }
  return style;
}

namespace {

bool IsTableSectionTag(const QualifiedName& tag) {
  const RefString& local = tag.local_name().string();
  return local.EqualsCString("tbody") || local.EqualsCString("thead") ||
         local.EqualsCString("tfoot");
}

bool IsTableCellTag(const QualifiedName& tag) {
  const RefString& local = tag.local_name().string();
  return local.EqualsCString("td") || local.EqualsCString("th");
}

// The maker of the class a tag names by itself (the same class for every element of the tag);
// null when the tag's class is found otherwise.
using TagMaker = Element* (*)(QualifiedName* tag, Document& document, int32_t flags);

// For classes that stand for a single tag: their constructors name the tag themselves, so the tag
// argument and the flags are dropped.
template <typename Class>
Element* MakeByDocument(QualifiedName*, Document& document, int32_t) {
  return Class::Create(document);
}

// Scripts, style elements and links also receive the creation flags.
template <typename Class>
Element* MakeByDocumentAndFlags(QualifiedName*, Document& document, int32_t flags) {
  return Class::Create(document, flags);
}

// For classes shared by several tags, such as td and th or h1 to h6. The tag has to be handed on,
// because the class alone cannot tell which element it is.
template <typename Class>
Element* MakeByTag(QualifiedName* tag, Document& document, int32_t) {
  return MakeNode<Class>(tag, &document);
}

Element* MakeImage(QualifiedName*, Document& document, int32_t flags) {
  // The whole flags value is compared, not a single bit, so the image counts as parser-made only
  // when flags equals kCreatedByParser exactly.
  return ImageElement::Create(document, flags == kCreatedByParser);
}

Element* MakeTableColumn(QualifiedName* tag, Document& document, int32_t) {
  return TableColElement::Create(tag, document);
}

Element* MakeInsertionPoint(QualifiedName* tag, Document& document, int32_t) {
  return CreateInsertionPointElement(tag, document);
}

// Maps a tag to its maker without creating anything, so the caller can remember the result. Tests
// on `tag` compare interned pointers; tests on `local` compare text and ignore any prefix. Null
// means that no class is fixed here, and the caller goes on to the next step of its chain.
TagMaker FixedTagMaker(QualifiedName* tag) {
  const HtmlNames& names = GetHtmlNames();
  if (tag == names.div_tag) return MakeByDocument<DivElement>;
  if (tag == names.span_tag) return MakeByDocument<SpanElement>;
  if (tag == names.p_tag) return MakeByDocument<ParagraphElement>;
  if (tag == names.br_tag) return MakeByDocument<LineBreakElement>;
  if (tag == names.li_tag) return MakeByDocument<ListItemElement>;
  if (tag == names.ol_tag) return MakeByDocument<OrderedListElement>;
  if (tag == names.ul_tag) return MakeByDocument<UnorderedListElement>;
  if (tag == names.head_tag) return MakeByDocument<HeadElement>;
  if (tag == names.param_tag) return MakeByDocument<ParamElement>;
  if (tag == names.script_tag) return MakeByDocumentAndFlags<ScriptElement>;
  if (tag == names.style_tag) return MakeByDocumentAndFlags<StyleElement>;
  if (tag == names.body_tag) return MakeByDocument<BodyElement>;
  const RefString& local = tag->local_name().string();
  if (local.EqualsCString("html")) return MakeByDocument<HtmlRootElement>;
  if (tag == names.map_tag) return MakeByDocument<MapElement>;
  static QualifiedName* const a_tag = HtmlTagName("a");
  if (tag == a_tag) return MakeByDocument<AnchorElement>;
  static QualifiedName* const link_tag = HtmlTagName("link");
  if (tag == link_tag) return MakeByDocumentAndFlags<LinkElement>;
  static QualifiedName* const img_tag = HtmlTagName("img");
  if (tag == img_tag) return MakeImage;
  static QualifiedName* const area_tag = HtmlTagName("area");
  if (tag == area_tag) return MakeByDocument<AreaElement>;
  // Both of the older shadow DOM insertion points share one maker, which chooses by tag.
  if (local.EqualsCString("content") || local.EqualsCString("shadow")) return MakeInsertionPoint;
  static QualifiedName* const base_tag = HtmlTagName("base");
  if (tag == base_tag) return MakeByDocument<BaseElement>;
  static QualifiedName* const meta_tag = HtmlTagName("meta");
  if (tag == meta_tag) return MakeByDocument<MetaElement>;
  static QualifiedName* const template_tag = HtmlTagName("template");
  if (tag == template_tag) return MakeByDocument<TemplateElement>;
  static QualifiedName* const title_tag = HtmlTagName("title");
  if (tag == title_tag) return MakeByDocument<TitleElement>;
  // The table element, its caption, sections, rows, cells and columns.
  static QualifiedName* const table_tag = HtmlTagName("table");
  if (tag == table_tag) return MakeByDocument<TableElement>;
  if (local.EqualsCString("caption")) return MakeByDocument<TableCaptionElement>;
  if (local.EqualsCString("tr")) return MakeByDocument<TableRowElement>;
  if (IsTableSectionTag(*tag)) return MakeByTag<TableSectionElement>;
  if (IsTableCellTag(*tag)) return MakeByTag<TableCellElement>;
  static QualifiedName* const col_tag = HtmlTagName("col");
  static QualifiedName* const colgroup_tag = HtmlTagName("colgroup");
  if (tag == col_tag || tag == colgroup_tag) return MakeTableColumn;
  // Images' sources and the picture element.
  if (tag == names.picture_tag) return MakeByDocument<PictureElement>;
  if (tag == names.source_tag) return MakeByDocument<SourceElement>;
  // Dialogs, meters and progress bars.
  if (local.EqualsCString("dialog")) return MakeByDocument<DialogElement>;
  if (local.EqualsCString("meter")) return MakeByDocument<MeterElement>;
  if (local.EqualsCString("progress")) return MakeByDocument<ProgressElement>;
  return nullptr;
}

// The classes that only reflect attributes, found by the local name of a tag without prefix.
TagMaker ReflectingTagMaker(QualifiedName* tag) {
  if (!tag->prefix().IsNull()) return nullptr;
  const RefString& local = tag->local_name().string();
  // The longest name handled below is "blockquote", with 10 characters, so longer names are turned
  // away before the conversion to UTF-8. A new tag with a longer name needs this limit raised.
  if (local.record() == nullptr || local.Length() > 10) return nullptr;
  const std::string name = Utf8Text(local);
  // Accepts exactly h1 to h6. "hr" has the right length but fails the digit test, and so does
  // "h7".
  if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
    return MakeByTag<HeadingElement>;
  }
  if (name == "pre" || name == "listing" || name == "xmp") return MakeByTag<PreElement>;
  if (name == "blockquote" || name == "q") return MakeByTag<QuoteElement>;
  if (name == "ins" || name == "del") return MakeByTag<ModElement>;
  if (name == "dl") return MakeByTag<DescriptionListElement>;
  if (name == "data") return MakeByTag<DataElement>;
  if (name == "time") return MakeByTag<TimeElement>;
  if (name == "dir") return MakeByTag<DirectoryElement>;
  if (name == "menu") return MakeByTag<MenuElement>;
  return nullptr;
}

// Optimization: a tag's decision in CreateHtmlElement is remembered by its local name: the maker
// of a class the tag names by itself, or that the tag comes to the end of the comparisons (a
// generic or an unknown element), so that the common tags skip the comparisons (and the two
// table lookups) next time. The decision rests on the local name alone (for a tag with no prefix)
// and on the factory table, whose generation is kept beside it. Local names are interned records,
// which live as long as the thread, so an address never comes to name another text.
enum class RememberedTag : uint8_t { kNone, kMaker, kGeneric, kUnknown };

// One slot of the table. It is valid only while both the local name's address and the factory
// generation match; maker is set only for kMaker.
struct RememberedTagEntry {
  const RefStringRecord* local_name = nullptr;
  uint64_t generation = 0;
  RememberedTag kind = RememberedTag::kNone;
  TagMaker maker = nullptr;
};

// Must stay a power of two, because the slot index is taken with a mask of kRememberedTags - 1.
constexpr size_t kRememberedTags = 64;

// The table is per thread, like the interned records whose addresses are its keys, so it needs no
// lock.
RememberedTagEntry& RememberedTagSlot(const RefStringRecord* local_name) {
  thread_local RememberedTagEntry entries[kRememberedTags];
  uintptr_t bits = reinterpret_cast<uintptr_t>(local_name);
  // The lowest four address bits say little, since allocations are aligned, so they are shifted
  // out and higher bits are mixed in. For the address 0x12340 the terms are 0x1234 and 0x48; their
  // exclusive or is 0x127C, and the mask leaves 0x3C, which is slot 60.
  return entries[((bits >> 4) ^ (bits >> 10)) & (kRememberedTags - 1)];
}

// Returns the slot itself, not a copy, so a later RememberTag may overwrite what the pointer
// shows. Two names that share a slot cannot be confused: the stored address is compared, and the
// loser simply misses.
const RememberedTagEntry* LookUpRememberedTag(const QualifiedName& tag) {
  if (!tag.prefix().IsNull()) return nullptr;
  const RememberedTagEntry& entry = RememberedTagSlot(tag.local_name().record());
  // A change of the factory table makes older entries stale at once, without clearing them. This
  // matters for a tag remembered as generic or unknown that a layer registers a class for
  // afterwards.
  if (entry.local_name != tag.local_name().record() ||
      entry.generation != runtime_base::HtmlElementFactoryGeneration()) {
    return nullptr;
  }
  return &entry;
}

// Overwrites whatever the slot held, so a colliding tag is merely decided afresh next time. Tags
// with a prefix are left out because the key does not include the prefix.
void RememberTag(const QualifiedName& tag, RememberedTag kind, TagMaker maker = nullptr) {
  if (!tag.prefix().IsNull() || tag.local_name().IsNull()) return;
  RememberedTagEntry& entry = RememberedTagSlot(tag.local_name().record());
  entry.local_name = tag.local_name().record();
  entry.generation = runtime_base::HtmlElementFactoryGeneration();
  entry.kind = kind;
  entry.maker = maker;
}

}  // namespace

// Flags are passed as 0 because the makers found here ignore them. The downcast holds only while
// the classes in ReflectingTagMaker derive from HtmlElement, so any class added there must do so
// too. Null means the tag is not one of them.
HtmlElement* CreateReflectingElement(QualifiedName* tag, Document& document) {
  TagMaker maker = ReflectingTagMaker(tag);
  return maker != nullptr ? static_cast<HtmlElement*>(maker(tag, document, 0)) : nullptr;
}

// The hooks. --------------------------------------------------------------------------------------

Element* HtmlElementFactoryHooks::CreateHtmlElement(QualifiedName* tag, Document& document,
                                                    int32_t flags) {
  // A hit replaces the whole chain below it. The result must therefore be the one the chain would
  // give for the same tag and generation.
  if (const RememberedTagEntry* remembered = LookUpRememberedTag(*tag)) {
    switch (remembered->kind) {
      // An unused slot has a null name and generation 0, so it can match only a tag with a null
      // local name while the factory generation is 0. The full chain then decides.
      case RememberedTag::kNone:
        break;
      case RememberedTag::kMaker:
        return remembered->maker(tag, document, flags);
      case RememberedTag::kGeneric:
        // Null tells the caller that the tag has no class of its own, as at the end of the chain.
        return nullptr;
      case RememberedTag::kUnknown:
        return MakeNode<UnknownElement>(tag, &document);
    }
  }
  // Order matters: fixed classes come first, then reflecting ones, disclosure elements, registered
  // classes, and last the split between known and unknown tags. An earlier step hides a later one,
  // so a class registered for "div" would not be used.
  TagMaker maker = FixedTagMaker(tag);
  if (maker == nullptr) maker = ReflectingTagMaker(tag);
  if (maker != nullptr) {
    RememberTag(*tag, RememberedTag::kMaker, maker);
    return maker(tag, document, flags);
  }
  // Elements made by this step or by the factory table are not remembered, since those steps
  // return an object and not a reusable maker. Their tags walk the chain each time.
  if (HtmlElement* disclosure = CreateDisclosureElement(tag, document)) return disclosure;
  // Classes of other layers registered by tag.
  if (void* made =
          runtime_base::CreateHtmlElementByTag(tag->local_name().record(), tag, &document, flags)) {
    // A void pointer carries no type, so a registered creator must return the address of the
    // Element itself. A pointer to another base class would be misread by this cast.
    return static_cast<Element*>(made);
  }
  // The other known tags have HTMLElement for their interface.
  if (IsKnownHtmlTag(tag->local_name().string())) {
    // It is safe to store this only after the factory table has declined the tag, because a
    // remembered generic tag skips that table.
    RememberTag(*tag, RememberedTag::kGeneric);
    return nullptr;
  }
  RememberTag(*tag, RememberedTag::kUnknown);
  return MakeNode<UnknownElement>(tag, &document);
}

// This layer has no SVG classes: null for each tag.
Element* HtmlElementFactoryHooks::CreateSvgElement(QualifiedName*, Document&, int32_t) {
  return nullptr;
}

void HtmlElementFactoryHooks::HtmlAttributeChanged(HtmlElement& element,
                                                   const AttributeChange& change) {
  // Each attribute is handled by one branch at most: direction, language, focus-related
  // attributes, then event handlers. Other names leave without effect.
  const HtmlNames& names = GetHtmlNames();
  if (change.name == names.dir_attr) {
    DirAttributeChanged(element, change.new_value);
    return;
  }
  if (change.name == names.lang_attr) {
    // The language pseudo-class may match differently now; not while style is being recalculated,
    // which would lose the invalidation.
    Document* document = element.document();
    if (document != nullptr && document->lifecycle_state() != kLifecycleStyleRecalcRunning) {
      DomServices::Current().style->ScheduleInvalidationForPseudoState(
          *document, kLanguagePseudoClassId, element);
    }
    return;
  }
  if (change.name == names.hidden_attr || change.name == names.contenteditable_attr) {
    ReactToFocusAttributeChange(element, change);
    return;
  }
  // Optimization: every handler attribute's name starts with "on"; other names look up nothing.
  const RefString& local = change.name->local_name().string();
  // The length is tested first so that both index reads stay in range. A name such as "once"
  // passes this filter and is turned away later, when no event type is found for it.
  if (local.Length() < 2 || local[0] != 'o' || local[1] != 'n') return;
  const bool forwards_to_window = ForwardsWindowHandlers(element);
  const InternedString* type = &EventTypeForHandlerAttribute(*change.name);
  // Window-only handlers are looked up just for elements that forward to the window. The same
  // attribute on, say, a div finds no type and is ignored.
  if (type->IsNull() && forwards_to_window) type = &EventTypeForWindowOnlyHandler(*change.name);
  if (type->IsNull()) return;
  // The body's and frameset's handlers of window events are the window's.
  if (forwards_to_window && (IsWindowReflectingHandler(*type) || IsWindowOnlyHandler(*type))) {
    Document* document = element.document();
    // Without a window the handler is dropped; it is not attached to the element instead, where it
    // would listen on the wrong target.
    WindowObject* window = document != nullptr ? WindowOfDocument(*document) : nullptr;
    if (window != nullptr) {
      SetEventHandlerAttribute(element, *type, change.new_value, window, change.line);
    }
    return;
  }
  // The null window makes the element itself the target. A removed attribute comes this way too,
  // with a null new value.
  SetEventHandlerAttribute(element, *type, change.new_value, nullptr, change.line);
}

void HtmlElementFactoryHooks::ElementInsertedByParser(Element& element) {
  // Only the root element reacts to being inserted by the parser.
  if (auto* root = dynamic_cast<HtmlRootElement*>(&element)) root->OnInsertedByParser();
}

void HtmlElementFactoryHooks::HtmlChildrenChanged(HtmlElement& element) {
  // Optimization: the elements the parser builds before any style exists skip the call.
  if (HasStyleForDirection(element)) UpdateDirAutoAncestors(element);
}

bool HtmlElementFactoryHooks::IsSharedPresentationAttribute(const HtmlElement&,
                                                            const QualifiedName* name) {
  // This list and the branches of ApplySharedPresentationAttributeStyle belong together. A name
  // missing here never reaches that function through PresentationAttributeStyle, and a name
  // without a branch there adds no style.
  const HtmlNames& names = GetHtmlNames();
  return name == names.align_attr || name == names.contenteditable_attr ||
         name == names.hidden_attr || name == names.lang_attr || IsXmlLangAttribute(*name) ||
         name == names.draggable_attr || name == names.dir_attr;
}

void HtmlElementFactoryHooks::ApplySharedPresentationAttributeStyle(HtmlElement& element,
                                                                    const QualifiedName* name,
                                                                    const RefString& value,
                                                                    MutablePropertySet* style) {
  const HtmlNames& names = GetHtmlNames();
  if (name == names.align_attr) {
    if (value.IsEmpty()) {
      (void)style->RemoveProperty(kPropertyTextAlign, nullptr);
    } else if (EqualsIgnoringAsciiCase(value, "middle")) {
      // Only "middle" needs translating, as CSS has no such text-align keyword; "center", "left"
      // and the like are parsed as they stand.
      SetKeyword(style, kPropertyTextAlign, kKeywordCenter);
    } else {
      SetPropertyFromText(style, kPropertyTextAlign, value);
    }
  } else if (name == names.contenteditable_attr) {
    ApplyContentEditablePresentation(element, value, style);
  } else if (name == names.hidden_attr) {
    // The value is not looked at: hidden="false" hides the element just as hidden="" does.
    SetKeyword(style, kPropertyDisplay, kKeywordNone);
  } else if (name == names.draggable_attr) {
    // Counted for each value, before it is examined. Only "true" and "false" change the style;
    // "auto" leaves the default dragging behaviour.
    CountFeature(element, kDraggableAttributeFeature);
    if (EqualsIgnoringAsciiCase(value, "true")) {
      SetKeyword(style, kPropertyWebkitUserDrag, kKeywordElement);
      // Selection is turned off as well, so that pressing and moving over the element's text
      // starts a drag and not a text selection.
      SetKeyword(style, kPropertyUserSelect, kKeywordNone);
    } else if (EqualsIgnoringAsciiCase(value, "false")) {
      SetKeyword(style, kPropertyWebkitUserDrag, kKeywordNone);
    }
  } else if (name == names.dir_attr) {
    ApplyDirPresentation(element, value, style);
  } else if (IsXmlLangAttribute(*name)) {
    // The result does not depend on attribute order. With lang="en" and xml:lang="fr" the locale
    // is French either way, because the branch for lang is skipped whenever the XML attribute is
    // present.
    MapLanguageAttributeToLocale(element, value, style);
  } else if (name == names.lang_attr && !HasXmlLangAttribute(element)) {
    // The XML language attribute wins over the HTML one.
    MapLanguageAttributeToLocale(element, value, style);
  }
}

const PropertySet* HtmlElementFactoryHooks::BuildPresentationStyle(Element& element) {
  return ComputePresentationAttributeStyle(element);
}

bool HtmlElementFactoryHooks::IsEditingHost(const Element& element) {
  // The engine:: qualifier is needed: the bare name would find this member first and call it
  // without end.
  return engine::IsEditingHost(element);
}

bool HtmlElementFactoryHooks::HasDirAuto(const Element& element) {
  // Qualified for the same reason as in IsEditingHost.
  return engine::HasDirAuto(element);
}

// Not a pure query: it also records the direction on the element, which is why constness is cast
// away. Call it only when the element's style is really about to use the answer.
int32_t HtmlElementFactoryHooks::AutoDirectionality(const Element& element) {
  int32_t direction = TextDirectionFromContent(element);
  // The style about to be resolved takes this direction; a later content change that alters it
  // restyles the element.
  SetStyledDirection(const_cast<Element&>(element), direction);
  return direction;
}

void HtmlElementFactoryHooks::DocumentFinishedParsing(Document& document) {
  WindowObject* window = WindowOfDocument(document);
  // With no window to take over the end of loading, the document goes straight to complete;
  // otherwise the window decides when that state is reached.
  if (window == nullptr) {
    document.SetReadyState(kReadyStateComplete);
    return;
  }
  window->DocumentFinishedParsing();
}

void HtmlElementFactoryHooks::DocumentOpenedByScript(Document& document) {
  if (WindowObject* window = WindowOfDocument(document)) window->DocumentOpenedByScript();
}

CustomElementRegistry* HtmlElementFactoryHooks::CustomElementRegistryOf(Document& document) {
  WindowObject* window = WindowOfDocument(document);
  // Null when the document has no window, so callers have to check.
  return window != nullptr ? window->GetScopedRegistryMember() : nullptr;
}

void HtmlElementFactoryHooks::SetScriptRunnerPaused(Document& document, bool paused) {
  // Only an existing queue is looked up. Pausing does not create one for a document that has none.
  ScriptExecutionQueue* queue = ScriptExecutionQueue::ExistingForDocument(document);
  if (queue == nullptr) return;
  if (paused) {
    queue->Suspend();
  } else {
    queue->Resume();
  }
}

void HtmlElementFactoryHooks::PreloadResource(Document& document, const std::string& url,
                                              int32_t kind) {
  // Scripts are fetched ahead through the document's frame; the other kinds have no fetch of
  // their own to meet yet.
  if (kind != runtime_base::kPreloadScript) return;
  // The frame hooks are optional; without them the preload is silently skipped and the script is
  // fetched when it is needed.
  if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) frames->PreloadScript(document, url);
}

void HtmlElementFactoryHooks::ClearPreloads(Document& document) {
  if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) frames->ClearScriptPreloads(document);
}

EventTarget* HtmlElementFactoryHooks::WindowOf(Document& document) {
  return WindowOfDocument(document);
}

EventTarget* HtmlElementFactoryHooks::VisualViewportOf(Document& document) {
  WindowObject* window = WindowOfDocument(document);
  return window != nullptr ? window->visual_viewport() : nullptr;
}

// Dispatches at the window while the event's target is the document. True means only that there
// was a window to dispatch to; the outcome of the dispatch, such as a cancelled default, is not
// reported.
bool HtmlElementFactoryHooks::DispatchEventAt(Document& document, Event* event) {
  WindowObject* window = WindowOfDocument(document);
  if (window == nullptr) return false;
  (void)window->DispatchEventWithTarget(event, &document);
  return true;
}

ScriptTimerRegistry* HtmlElementFactoryHooks::TimersOf(Document& document) {
  WindowObject* window = WindowOfDocument(document);
  // The pointer refers to the window's own registry, so the caller must not delete it or keep it
  // beyond the window.
  return window != nullptr ? &window->timers() : nullptr;
}

bool HtmlElementFactoryHooks::WindowClockNow(Document& document, double* now) {
  WindowObject* window = WindowOfDocument(document);
  // On false, *now is left unwritten, so the caller must test the result before reading it.
  if (window == nullptr) return false;
  *now = window->performance()->Now();
  return true;
}

void HtmlElementFactoryHooks::ReportCallbackException(Document& document, v8::Isolate* isolate,
                                                      const v8::TryCatch& try_catch) {
  ReportScriptException(document, isolate, try_catch);
}

LinkDeclaration HtmlElementFactoryHooks::DescribeLink(Element& link) {
  LinkElement* element = ToLinkElement(&link);
  // An element that is not a link gives a default-constructed declaration, so callers need no
  // check of their own beforehand.
  return element != nullptr ? element->Describe() : LinkDeclaration();
}

void HtmlElementFactoryHooks::LoadEventDelayTimerFired(Document& document) {
  // The document's timer already waited for a task of its own.
  if (WindowObject* window = WindowOfDocument(document)) window->CheckLoadCompleted();
}

void HtmlElementFactoryHooks::AddConsoleMessage(Document& document, const ConsoleMessage& message) {
  if (WindowObject* window = WindowOfDocument(document)) window->AddConsoleMessage(message);
}

base::RefPtr<base::TaskRunner> HtmlElementFactoryHooks::TaskRunnerFor(Document& document,
                                                                      int32_t type) {
  WindowObject* window = WindowOfDocument(document);
  // The task type makes no difference here: each type is given the window's one runner, or null
  // without a window.
  return window != nullptr ? window->task_runner() : nullptr;
}

// One object per thread, created on first use and destroyed when the thread ends. Callers borrow
// it and must not delete it.
HtmlElementFactoryHooks* GetHtmlElementFactoryHooks() {
  static thread_local HtmlElementFactoryHooks hooks;
  return &hooks;
}

// Asks the three kinds of sheet owner in turn: style elements, processing instructions, then
// links. The first one that has a sheet for the node also supplies its media queries.
static ParsedStyleSheet* OwnedStyleSheet(Node* node, const ParsedMediaQueryList** media) {
  if (ParsedStyleSheet* sheet = StyleElement::SheetOfOwner(node, media)) return sheet;
  if (ParsedStyleSheet* sheet = InstructionStyleSheet::SheetOfOwner(node, media)) return sheet;
  return LinkStyleResource::SheetOfOwner(node, media);
}

// The sheet that style resolution may use for an owner node, or null. `media` must not be null,
// since it is written through when a sheet is turned down.
ParsedStyleSheet* StyleSheetOfOwnerElement(Node* node, const ParsedMediaQueryList** media) {
  ParsedStyleSheet* sheet = OwnedStyleSheet(node, media);
  if (sheet == nullptr) return nullptr;
  // Of the titled sheets, only those of the selected set take part in style (and the ones script
  // enabled).
  Document* document = node->document();
  StyleEngineState* state = document != nullptr ? document->style_engine() : nullptr;
  // Without a style engine there is no selected set to compare with, and the sheet is returned as
  // it is.
  if (state != nullptr && !SheetSourceCandidate(node).MayActivate(state->SelectedSheetSetName())) {
    *media = nullptr;
    // The media result was cleared along with the sheet, so a caller never holds the queries of a
    // sheet it was refused.
    return nullptr;
  }
  return sheet;
}

// Uses the same order of owners as OwnedStyleSheet, but does not filter by the selected set. A
// sheet of an unselected set is thus still visible to script, which can then enable it.
StyleSheet* StyleSheetObjectOfOwnerElement(Node* node) {
  if (StyleSheet* sheet = StyleElement::SheetObjectOfOwner(node)) return sheet;
  if (StyleSheet* sheet = InstructionStyleSheet::SheetObjectOfOwner(node)) return sheet;
  return LinkStyleResource::SheetObjectOfOwner(node);
}

// Has to run before the DOM core asks for HTML elements, since the hooks and queries are unset by
// this layer until then.
void InstallHtmlElementClasses() {
  // A borrowed pointer to this thread's hooks object is stored, so it is valid only while the
  // thread lives.
  DomServices::Current().html = GetHtmlElementFactoryHooks();
  SetDocumentMembersInstaller([](v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> t) {
    // Documents get their event handler properties through this callback, since the document's own
    // template is built in the DOM layer.
    InstallEventHandlerProperties(isolate, t, HandlerPropertyHolder::kDocument);
  });
  // The two queries serve different readers: this one gives style resolution the parsed sheet,
  // filtered by the selected set, and the next gives the script-visible object.
  SetSheetOwnerQuery(&StyleSheetOfOwnerElement);
  SetStyleSheetObjectQuery(&StyleSheetObjectOfOwnerElement);
  InstallInstructionStyleSheets();
  // Upgrade candidates of imported documents sort at the link that imported them.
  UpgradeOrderSorter::SetLinkingElementLookup(&LinkingElementOfImport);
  // A dialog shown modally makes the rest of its document inert.
  InstallDialogElementClass();
  // Marquees and font elements, made by tag.
  InstallPresentationalElementClasses();
}

}  // namespace engine
