// Attribute values read as integers, URLs, the inherited language and the spellcheck state.

#include <string>
#include <string_view>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/document_locale.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// `text` (already trimmed) resolved as its document resolves URLs, against the base URL (a blank
// page's parent's); without a document only an absolute URL resolves.
runtime_base::ParsedUrl ResolveAgainstBase(Document* document, const RefString& text) {
  if (document == nullptr) return runtime_base::ParsedUrl(RefStringToUtf8(text));
  return document->ResolveUrl(text);
}

// Made on the first call and kept for the life of the process, so callers may hold the pointer
// without a reference of their own.
QualifiedName* XmlLangName() {
  static QualifiedName* const name = QualifiedName::Create(
      InternedString("xml"), InternedString("lang"), GetDomNames().xml_namespace);
  return name;
}

QualifiedName* HrefName() {
  static QualifiedName* const name = AttributeName("href");
  return name;
}

QualifiedName* PartNameAttribute() {
  static QualifiedName* const name = AttributeName("pseudo");
  return name;
}

}  // namespace

runtime_base::ParsedUrl Element::HyperlinkTarget() {
  if (IsHtmlElement()) {
    const RefString& tag = localName().string();
    if (tag.EqualsCString("a") || tag.EqualsCString("area") || tag.EqualsCString("link")) {
      return ResolveAttributeAsUrl(HrefName());
    }
    // Other HTML elements have no target, even when they carry an href.
    return runtime_base::ParsedUrl();
  }
  if (namespaceURI() == GetDomNames().svg_namespace && localName().string().EqualsCString("a")) {
    // The plain href takes precedence over the older xlink one.
    if (!GetAttributeByQualifiedName(HrefName()).IsNull()) return ResolveAttributeAsUrl(HrefName());
    return ResolveAttributeAsUrl(GetDomNames().xlink_href_attr);
  }
  return runtime_base::ParsedUrl();
}

// Null outside a built-in shadow root, even if the attribute is present. SetShadowPartName makes
// no such test, so a name set elsewhere is stored but not reported here.
RefString Element::ShadowPartName() const {
  ShadowRoot* root = ContainingShadowRoot();
  if (root == nullptr || root->kind() != kShadowRootBuiltIn) return RefString();
  return GetStoredAttribute(PartNameAttribute());
}

void Element::SetShadowPartName(const RefString& value) {
  SetAttribute(PartNameAttribute(), value);
}

// A missing, empty or unparsable value gives 0, so a caller cannot tell these from a written "0":
// "12" gives 12, "abc" gives 0.
int32_t Element::GetIntegerAttribute(const QualifiedName* name) {
  RefString value = GetAttributeByQualifiedName(name);
  if (value.IsEmpty()) return 0;
  int32_t result = 0;
  RefStringRecord* record = value.record();
  bool parsed =
      record->Is8Bit()
          ? ParseHtmlInteger(record->Characters8(), record->Characters8() + value.Length(), &result)
          : ParseHtmlInteger(record->Characters16(), record->Characters16() + value.Length(),
                             &result);
  return parsed ? result : 0;
}

runtime_base::ParsedUrl Element::ResolveAttributeAsUrl(const QualifiedName* name) {
  RefString value = StripMarkupSpaces(GetAttributeByQualifiedName(name));
  // A missing attribute is still resolved, with a non-null string in place of the null one.
  return ResolveAgainstBase(document(), value.IsNull() ? InternedString("").string() : value);
}

runtime_base::ParsedUrl Element::ResolvedUrlAttribute(const QualifiedName* name) {
  RefString value = StripMarkupSpaces(GetAttributeByQualifiedName(name));
  // Unlike ResolveAttributeAsUrl, a missing or blank value gives a default URL and the base is not
  // consulted.
  if (value.IsEmpty()) return runtime_base::ParsedUrl();
  return ResolveAgainstBase(document(), value);
}

// The nearest element with either attribute decides, and xml:lang wins over lang on the same
// element. An empty value also ends the walk: inside lang="fr", an element with lang="" yields the
// empty string, not "fr". Null means no element on the way up names a language.
RefString Element::InheritedLanguage(const Node* node) {
  static QualifiedName* const lang = AttributeName("lang");
  // A shadow root's parent is its host, so the walk leaves shadow trees through their hosts.
  for (const Node* current = node; current != nullptr;
       current = current->ParentOrShadowHostNode()) {
    if (!current->IsElementNode()) continue;
    auto* element = static_cast<const Element*>(current);
    if (element->attribute_store() == nullptr) continue;
    RefString value = element->GetStoredAttribute(XmlLangName());
    if (value.IsNull()) value = element->GetStoredAttribute(lang);
    if (!value.IsNull()) return value;
  }
  return RefString();
}

const DocumentLocale& Element::Locale() const {
  return document()->CachedLocale(InheritedLanguage(this));
}

// 0 is on, 1 is off and 2 is undecided, which lets an ancestor decide. A bare attribute counts as
// on and an unknown word as undecided: "TRUE" gives 0, "maybe" gives 2.
int32_t Element::SpellingAttributeMode() const {
  static QualifiedName* const spellcheck = AttributeName("spellcheck");
  RefString value = GetStoredAttribute(spellcheck);
  if (value.IsNull()) return 2;
  if (value.IsEmpty() || EqualsIgnoringAsciiCase(value, "true")) return 0;
  if (EqualsIgnoringAsciiCase(value, "false")) return 1;
  return 2;
}

bool Element::IsSpellcheckLikeAttributeOn() const {
  const Node* node = this;
  while (node != nullptr) {
    // Tested before the element check, since a shadow root is not an element and would otherwise
    // end the walk before its host was asked.
    if (node->IsShadowRoot()) {
      node = node->ParentOrShadowHostNode();
      continue;
    }
    if (!node->IsElementNode()) break;
    int32_t mode = static_cast<const Element*>(node)->SpellingAttributeMode();
    if (mode == 0) return true;
    if (mode == 1) return false;
    node = node->ParentOrShadowHostNode();
  }
  // Undecided: the settings of the document's frame decide, checking by default.
  InProcessFrame* frame = document() != nullptr ? document()->frame() : nullptr;
  // The setting bit means off, so a clear bit or a missing frame gives true.
  return frame == nullptr ||
         (DomServices::Current().frame->PageSettingsFlags(frame) & kPageSettingSpellCheckOff) == 0;
}

bool Element::IsScriptAttribute(const AttributeEntry& entry) const {
  const InternedString& local_name = entry.name->local_name();
  // The length is tested before the two characters are read. The prefix alone decides: a name such
  // as "onfoo" counts whether or not such an event exists, while a namespaced one does not.
  if (entry.name->namespace_uri().IsNull() && local_name.string().Length() >= 2 &&
      local_name.string()[0] == 'o' && local_name.string()[1] == 'n') {
    return true;
  }
  if (IsUrlAttribute(entry)) {
    std::string value = RefStringToUtf8(entry.value);
    // Leading white space is skipped before the scheme is read, so "  javascript:f()" is matched
    // too. An entirely blank value has no scheme and falls through to the last tests.
    size_t begin = value.find_first_not_of(" \t\n\f\r");
    if (begin != std::string::npos) {
      runtime_base::ParsedUrl url(std::string_view(value).substr(begin));
      if (url.is_valid() && url.SchemeIs("javascript")) return true;
    }
  }
  return IsHtmlContentAttribute(entry) || IsScriptUrlSettingAttribute(entry);
}

void Element::RemoveScriptAttributes(AttributeList* list) const {
  uint32_t i = 0;
  while (i < list->size()) {
    if (IsScriptAttribute((*list)[i])) {
      // The index stays put, since another entry moves into the freed slot. With onclick and
      // onload, removing entry 0 leaves onload at 0, and stepping on would miss it.
      AttributeVector::RemoveAt(list, i);
    } else {
      ++i;
    }
  }
}

}  // namespace engine
