/*
 * Decides what an HTML object element shows: a plug-in, a frame, an image, or its own children as
 * fallback content. Attribute changes are cached in url_text_, service_type_ and class_id_, and
 * then mark the element as needing an update and, depending on which attribute changed, reattach
 * it. UpdatePlugin() later merges those cached values with the param children, resolves the URL
 * and makes the request. If the class id is unusable or the request fails, the element switches to
 * fallback content, a state kept in the kUseFallbackContent flag that stops child changes from
 * restarting the load. The tree hooks at the end pass insertion, removal and document moves to the
 * base class and keep the form owner up to date.
 */
#include "engine/frame/page/object_element.h"

#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/html_dimension.h"

namespace engine {
namespace {

// Folds only ASCII letters, so the bytes of multi-byte UTF-8 characters pass through unchanged and
// the result does not depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) { return Lower(a) == Lower(b); }

// Matches only attributes without a namespace: a namespaced attribute whose local name is "data"
// is not the object's data attribute. A null name matches nothing.
bool IsNamed(const QualifiedName* name, const char* local) {
  return name != nullptr && name->namespace_uri().string().IsNull() &&
         name->local_name().string().EqualsCString(local);
}

RefString AttrValue(const Element& element, const char* local) {
  return element.GetStoredAttribute(AttributeName(local));
}

// A missing attribute and an empty one both come back as an empty string; callers that must tell
// them apart use AttrValue() and test IsNull().
std::string AttrUtf8(const Element& element, const char* local) {
  RefString value = AttrValue(element, local);
  return value.IsNull() ? std::string() : RefStringToUtf8(value);
}

// The order of the tests matters: the casts to Element are valid only once IsElementNode() has
// passed. A null node gives false.
bool IsTag(const Node* node, const char* tag) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->IsHtmlElement() &&
         static_cast<const Element*>(node)->HasHtmlTagName(InternedString(tag));
}

// The part before the first ';', lower-cased.
std::string ServiceTypeOf(const std::string& value) {
  // "Text/HTML; charset=utf-8" becomes "text/html". Without a ';' find() returns npos, and
  // substr() then takes the whole string.
  return Lower(value.substr(0, value.find(';')));
}

bool IsAppletMimeType(const std::string& type) {
  std::string lower = Lower(type);
  // rfind() with position 0 can match only at the start, so this is a prefix test:
  // "application/x-java-applet;version=1" passes too.
  return lower.rfind("application/x-java-applet", 0) == 0 ||
         lower.rfind("application/x-java-bean", 0) == 0 ||
         lower.rfind("application/x-java-vm", 0) == 0;
}

// Empty data counts as white space, because the loop never runs. Characters outside the five
// listed, such as a no-break space, count as content.
bool IsAllWhiteSpace(const RefString& data) {
  for (uint32_t i = 0; i < data.Length(); ++i) {
    char16_t c = data[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

// The parameter names that may carry the resource's URL; the first is the source parameter.
constexpr const char* kUrlParameterNames[] = {"src", "movie", "code", "url"};

}  // namespace

Document* FallbackBaseUrlSource(Document& document) { return document.ParentDocument(); }

// Gives null when the node is null or of another class, so callers can use it as a type test.
ObjectElement* ToObjectElement(Node* node) { return dynamic_cast<ObjectElement*>(node); }

ObjectElement::ObjectElement(QualifiedName* tag, Document* document, bool created_by_parser)
    : PluginElement(tag, document, created_by_parser) {
  // An element made by script has no parser to report the end of its children, so the flag is set
  // at once; without it UpdatePlugin() would stop with an error event every time.
  if (!created_by_parser) SetFlag(kNodeChildrenFinishedParsing);
}

ObjectElement* ObjectElement::Create(Document& document, bool created_by_parser) {
  return MakeNode<ObjectElement>(HtmlTagName("object"), &document, created_by_parser);
}

void ObjectElement::Trace(GcTracer* tracer) const {
  TraceFormOwnerRecord(tracer);
  PluginElement::Trace(tracer);
}

// --- Attributes ---

void ObjectElement::OnAttributeChanged(const AttributeChange& change) {
  const QualifiedName* name = change.name;
  if (IsNamed(name, "form")) {
    PluginElement::OnAttributeChanged(change);
    RecomputeFormOwner();
    RefreshFormIdObserver();
    return;
  }
  if (IsNamed(name, "type")) {
    PluginElement::OnAttributeChanged(change);
    // The cached type must be replaced before the reload below, since UpdatePlugin() reads
    // service_type_ and not the attribute. Removing the attribute clears it.
    service_type_ = change.new_value.IsNull() ? std::string()
                                              : ServiceTypeOf(RefStringToUtf8(change.new_value));
    ReloadOnAttributeChange(name);
    if (GetLayoutNode() == nullptr) RequestPluginWithoutBox();
    return;
  }
  if (IsNamed(name, "data")) {
    PluginElement::OnAttributeChanged(change);
    // Stored with surrounding white space stripped, and before the branch below, so whatever runs
    // next sees the new URL.
    url_text_ = change.new_value.IsNull() ? RefString() : StripMarkupSpaces(change.new_value);
    if (GetLayoutNode() != nullptr && IsImageType()) {
      // The image follows through the element's style, and its loader fetches it.
      set_needs_update(true);
      UpdateImageLoader();
      MarkForStyleRecalc(kNodeSubtreeStyleChange, "the object's image changed");
    } else {
      ReloadOnAttributeChange(name);
    }
    return;
  }
  if (IsNamed(name, "classid")) {
    PluginElement::OnAttributeChanged(change);
    class_id_ = change.new_value;
    ReloadOnAttributeChange(name);
    return;
  }
  PluginElement::OnAttributeChanged(change);
}

// The update mark is set in every case, but boxes are rebuilt only if the changed attribute is the
// one that decides: classid outranks data, and data outranks type. With data="a.swf" and no
// classid, a new type does not reattach, while a new data value does.
void ObjectElement::ReloadOnAttributeChange(const QualifiedName* name) {
  set_needs_update(true);
  const bool has_classid = !AttrValue(*this, "classid").IsNull();
  const bool has_data = !AttrValue(*this, "data").IsNull();
  bool reattach = false;
  if (IsNamed(name, "type")) {
    reattach = !has_classid && !has_data;
  } else if (IsNamed(name, "data")) {
    reattach = !has_classid;
  } else if (IsNamed(name, "classid")) {
    reattach = true;
  }
  if (reattach) ReattachLazily();
}

bool ObjectElement::IsPresentationAttribute(const QualifiedName* name) const {
  return IsNamed(name, "border") || PluginElement::IsPresentationAttribute(name);
}

void ObjectElement::ApplyPresentationAttributeStyle(const QualifiedName* name,
                                                    const RefString& value,
                                                    MutablePropertySet* style) {
  if (IsNamed(name, "border")) {
    ApplyBorderAttributeToStyle(*this, value, style);
    return;
  }
  PluginElement::ApplyPresentationAttributeStyle(name, value, style);
}

bool ObjectElement::IsUrlAttribute(const AttributeEntry& entry) const {
  const QualifiedName* name = entry.name.get();
  if (IsNamed(name, "codebase") || IsNamed(name, "data")) return true;
  // A usemap value such as "#map" names a map in the same document and is not a URL;
  // "maps.html#map" is one, and so is an empty value.
  return IsNamed(name, "usemap") && !(entry.value.Length() > 0 && entry.value[0] == '#');
}

bool ObjectElement::HasLegalLinkAttribute(const QualifiedName* name) const {
  return IsNamed(name, "classid") || IsNamed(name, "data") || IsNamed(name, "codebase");
}

const QualifiedName* ObjectElement::SubResourceAttributeName() const {
  return AttributeName("data");
}

LayoutNode* ObjectElement::ExistingLayoutNodeForBindings() const {
  return EmbeddedBoxKind() == kEmbeddedBoxObject ? GetLayoutNode() : nullptr;
}

// --- Parameters and the load decision ---

void ObjectElement::ParametersForPlugin(std::vector<std::string>* names,
                                        std::vector<std::string>* values, RefString* url,
                                        std::string* service_type) {
  // Holds lower-cased names, so that an attribute is dropped in step 3 if a param already gave
  // that name in any letter case. It does not filter the params themselves: two params with one
  // name are both passed on.
  std::set<std::string> seen;
  RefString url_parameter;
  bool found_url_parameter = false;
  // 1. The param children, in order.
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!IsTag(child, "param")) continue;
    auto* param = static_cast<Element*>(child);
    std::string name = AttrUtf8(*param, "name");
    if (name.empty()) continue;
    seen.insert(Lower(name));
    RefString value = AttrValue(*param, "value");
    names->push_back(name);
    values->push_back(value.IsNull() ? std::string() : RefStringToUtf8(value));
    // A URL from the caller wins over any param. Otherwise the first matching child wins, whatever
    // its place in kUrlParameterNames: "movie" followed by "src" uses "movie". A match without a
    // value still ends the search.
    if ((url->IsNull() || url->IsEmpty()) && !found_url_parameter) {
      for (const char* candidate : kUrlParameterNames) {
        if (!EqualsIgnoringCase(name, candidate)) continue;
        url_parameter = value.IsNull() ? RefString() : StripMarkupSpaces(value);
        found_url_parameter = true;
        break;
      }
    }
    // The test is on the emptiness of the type, so a type given by the caller is kept, and a param
    // whose type comes out empty leaves room for a later one.
    if (service_type->empty() && EqualsIgnoringCase(name, "type")) {
      *service_type = ServiceTypeOf(values->back());
    }
  }
  // 2. An applet's code base stays the param's.
  if (IsAppletMimeType(*service_type)) seen.insert("codebase");
  // 3. The element's own attributes that no param named.
  for (uint32_t i = 0; i < AttributeCount(); ++i) {
    const AttributeEntry& entry = AttributeAt(i);
    std::string local = RefStringToUtf8(entry.name->local_name().string());
    if (seen.count(Lower(local)) != 0) continue;
    names->push_back(local);
    values->push_back(entry.value.IsNull() ? std::string() : RefStringToUtf8(entry.value));
  }
  // 4. The data attribute becomes the source parameter when none is given.
  int32_t data_index = -1;
  bool has_source = false;
  for (size_t i = 0; i < names->size(); ++i) {
    // The name may have come from a param or from the attribute. With several matches the last
    // index is kept.
    if (EqualsIgnoringCase((*names)[i], "data")) data_index = static_cast<int32_t>(i);
    if (EqualsIgnoringCase((*names)[i], kUrlParameterNames[0])) has_source = true;
  }
  // For data="a.swf" and no "src" this adds src="a.swf" and leaves the "data" entry in place. Both
  // lists grow together, because names and values are paired by index.
  if (data_index >= 0 && !has_source) {
    names->push_back(kUrlParameterNames[0]);
    values->push_back((*values)[data_index]);
  }
  // 5. A URL parameter stands for the URL when the loader would not load it as a frame or image.
  Document* document = this->document();
  if ((url->IsNull() || url->IsEmpty()) && found_url_parameter && document != nullptr) {
    // An about:blank document (or one without a base) completes against the document that
    // stands in for its base.
    const runtime_base::ParsedUrl* base = &document->base_url();
    if (base->is_empty() || base->text() == "about:blank") {
      // Without a parent document the document's own base stays in use.
      if (Document* source = FallbackBaseUrlSource(*document)) base = &source->base_url();
    }
    runtime_base::ParsedUrl completed = base->Resolve(RefStringToUtf8(url_parameter));
    CountPluginUrlFeatures(*document, completed, url_parameter);
    int32_t type = GetPluginLoaderClient().ObjectContentType(completed, *service_type,
                                                             prefer_plugins_for_images_);
    // The unresolved text is handed back, since UpdatePlugin() resolves the URL itself. For frame
    // or image content the URL stays empty, and the param reaches the plug-in only as a parameter.
    if (type == kObjectContentNone || type == kObjectContentPlugin) *url = url_parameter;
  }
}

// The update mark is cleared first, so the early returns leave it cleared as well. Gathering
// parameters and counting the URL happen even without a box; replacement, request and fallback
// need one.
void ObjectElement::UpdatePlugin() {
  // 1-2. Nothing loads before the children are parsed.
  set_needs_update(false);
  Document* document = this->document();
  if (document == nullptr) return;
  if (!HasFlag(kNodeChildrenFinishedParsing) || !SubframeLoadAllowed()) {
    DispatchErrorEvent();
    return;
  }
  // 3. The parameters.
  std::vector<std::string> names;
  std::vector<std::string> values;
  // Works on copies, so that a URL or type found in a param serves this run only and does not
  // overwrite what the attributes set.
  RefString url_text = url_text_;
  std::string service_type = service_type_;
  ParametersForPlugin(&names, &values, &url_text, &service_type);
  // 4. The URL, counted.
  runtime_base::ParsedUrl url =
      url_text.IsNull() ? runtime_base::ParsedUrl() : document->ResolveUrl(url_text);
  CountPluginUrlFeatures(*document, url, url_text);
  // 5. A javascript: URL may not reach a content frame of another origin.
  if (ContentFrame() != nullptr && url.SchemeIs("javascript") && !AllowedToLoadFrameUrl(url_text)) {
    DispatchErrorEvent();
    return;
  }
  // 6. Without a box nothing more happens.
  if (GetLayoutNode() == nullptr) return;
  // 7. The loader client may load something else.
  std::string replacement = GetPluginLoaderClient().ReplacementUrl(url.text());
  if (!replacement.empty()) {
    // The members are changed along with the copies, so a later run starts from the replacement
    // and its type until an attribute changes them. The parameter lists were built earlier and
    // keep the former URL.
    MakeRefStringFromUtf8(&url_text_, replacement.data(), replacement.size());
    url_text = url_text_;
    service_type_ = service_type = "text/html";
  }
  // 8. The request.
  if (HasUsableClassId() && RequestObject(url_text, service_type, names, values)) {
    return;
  }
  // 9. Otherwise the error, then the fallback content.
  if (!url_text.IsNull() && !url_text.IsEmpty()) DispatchErrorEvent();
  if (HasFallbackContent()) RenderFallbackContent();
}

// An absent or empty class id is usable; any other is usable only as "java:..." with an applet
// type. So "java:Clock.class" with "application/x-java-applet" passes, and the same id with
// "text/html" does not. The type tested is service_type_, not one found in a param. When this is
// false, UpdatePlugin() skips the request and goes on to the fallback.
bool ObjectElement::HasUsableClassId() const {
  if (IsAppletMimeType(service_type_) && Lower(RefStringToUtf8(class_id_)).rfind("java:", 0) == 0) {
    return true;
  }
  return class_id_.IsNull() || class_id_.IsEmpty();
}

// Params and blank text do not count, so an object holding just params and line breaks has no
// fallback. The first other child settles the answer.
bool ObjectElement::HasFallbackContent() const {
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsTag(child, "param")) continue;
    if (child->IsTextNode()) {
      const RefString& data = static_cast<Text*>(child)->data();
      if (data.IsNull() || IsAllWhiteSpace(data)) continue;
    }
    return true;
  }
  return false;
}

void ObjectElement::OnImageLoadFailed() {
  // A broken image gives way to the fallback content, as a failed plug-in does.
  if (HasFallbackContent()) RenderFallbackContent();
}

void ObjectElement::RenderFallbackContent() {
  // Makes repeated calls harmless: once the flag is set, or while the element is outside the
  // document, nothing is reattached.
  if (UseFallbackContent() || !IsConnected()) return;
  flags_ |= kUseFallbackContent;
  ReattachFallbackContent();
}

void ObjectElement::ReattachFallbackContent() {
  Document* document = this->document();
  if (document == nullptr) return;
  // Note: the box changes kind, so the whole subtree attaches again (the children show now).
  MarkForStyleRecalc(kNodeSubtreeStyleChange, "the object shows its fallback content");
  // While a style recalc is running the boxes are not detached here; the mark set above is all
  // that is left behind.
  if (document->lifecycle_state() != kLifecycleStyleRecalcRunning) DetachAndMarkForReattach();
}

// Looks at the element's type attribute, its param children and, recursively, its direct object
// children. An object wrapped in another element, such as a div, is not searched.
bool ObjectElement::ContainsApplet() const {
  if (IsAppletMimeType(AttrUtf8(*this, "type"))) return true;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsTag(child, "param")) {
      auto* param = static_cast<Element*>(child);
      if (EqualsIgnoringCase(AttrUtf8(*param, "name"), "type") &&
          IsAppletMimeType(AttrUtf8(*param, "value"))) {
        return true;
      }
    } else if (auto* object = dynamic_cast<const ObjectElement*>(child)) {
      if (object->ContainsApplet()) return true;
    }
  }
  return false;
}

bool ObjectElement::IsExposed() const {
  // Note: an object ancestor is never exposed itself, since it holds this object among its
  // descendants; so only the descendants decide, and no walk recurses through the ancestors
  // (deep nesting costs one pass over the subtree).
  for (Node* node = firstChild(); node != nullptr; node = TreeTraversal::NextWithin(node, this)) {
    // Unlike ContainsApplet(), this finds a nested object or embed at any depth, also beneath
    // other elements.
    if (IsTag(node, "object") || IsTag(node, "embed")) return false;
  }
  return true;
}

// --- Tree hooks ---

void ObjectElement::AssociateWithFormWhileParsing(HtmlElement* form) {
  // An explicit form attribute, even an empty one, takes precedence over the form the parser has
  // open. The cast below relies on the IsFormElement() test.
  if (!AttrValue(*this, "form").IsNull() || !IsFormElement(form)) return;
  AssociateByParser(static_cast<FormElement*>(form));
}

int32_t ObjectElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = PluginElement::InsertedInto(insertion_point);
  InsertedIntoTree(insertion_point);
  return result;
}

void ObjectElement::RemovedFrom(ParentNode* insertion_point) {
  PluginElement::RemovedFrom(insertion_point);
  RemovedFromTree(insertion_point);
}

void ObjectElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  OnChildrenChanged(change);
}

// Once fallback content is showing, the load is not restarted, but OnChildListChanged() is still
// told of every change.
void ObjectElement::OnChildrenChanged(const ChildrenChangeRecord& change) {
  // New children may be fallback content, or params the plug-in reads: the decision runs again.
  if (IsConnected() && !UseFallbackContent()) {
    set_needs_update(true);
    ReattachLazily();
  }
  OnChildListChanged(change);
}

void ObjectElement::DidMoveToNewDocument(Document* old_document) {
  if (id_observer() != nullptr) RefreshFormIdObserver();
  PluginElement::DidMoveToNewDocument(old_document);
}

// The void pointers are cast back unchecked, so the caller must pass exactly a QualifiedName* and
// a Document*. Of the flags, only the kCreatedByParser bit is read.
void* MakeObjectElement(void* tag_name, void* document, int32_t flags) {
  return MakeNode<ObjectElement>(static_cast<QualifiedName*>(tag_name),
                                 static_cast<Document*>(document), (flags & kCreatedByParser) != 0);
}

}  // namespace engine
