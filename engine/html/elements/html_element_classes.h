// The small HTML element classes that add little to HtmlElement: span, div, p, br, li, head and
// the unknown element (every HTML-namespace tag the HTML Standard does not define), with the
// presentation attributes they own (align on div and p, clear on br), and the factory hooks that
// make them for the document's element creation.
//
//   engine::HtmlElementFactoryHooks hooks;
//   engine::ScopedDomServices scope({.html = &hooks});
//   engine::Element* p = document->CreateElement(engine::GetHtmlNames().p_tag);  // a
//   ParagraphElement engine::MutablePropertySet* style =
//   engine::PresentationAttributeStyle(*element);
//
// Elements whose interface only reflects attributes have one class per interface, made for each
// of its tags (headings, pre, quote, mod, ...). Known tags whose interface is HTMLElement itself
// (section, em, ...) are made as plain HtmlElement; the script, style, root, body, link, map,
// image and anchor elements have their own headers. Elements live in the node arena of their
// thread; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_HTML_ELEMENT_CLASSES_H_
#define ENGINE_HTML_ELEMENTS_HTML_ELEMENT_CLASSES_H_

#include <stdint.h>

#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/elements/list_elements.h"

namespace engine {

class MutablePropertySet;
class Node;
class ParsedMediaQueryList;
class ParsedStyleSheet;
class StyleSheet;

// Features the unknown element counts (for a document with a frame).
inline constexpr uint16_t kBlinkElementFeature = 1099;
inline constexpr uint16_t kMulticolElementFeature = 1100;
inline constexpr uint16_t kNextIdElementFeature = 1104;
inline constexpr uint16_t kBgSoundSourceFeature = 1911;
// The language pseudo-class, invalidated when an element's lang attribute changes.
inline constexpr int32_t kLanguagePseudoClassId = 41;
// Features the shared presentation attributes count (for a document with a frame, when the
// presentation style is built).
inline constexpr uint16_t kLanguageAttributeFeature = 587;
inline constexpr uint16_t kLanguageAttributeOnRootFeature = 588;
inline constexpr uint16_t kLanguageAttributeOnBodyFeature = 589;
inline constexpr uint16_t kLanguageDiffersFromLocaleFeature = 590;
inline constexpr uint16_t kContentEditableFeature = 1130;
inline constexpr uint16_t kContentEditableOnRootFeature = 1131;
inline constexpr uint16_t kContentEditablePlaintextOnlyFeature = 1132;
inline constexpr uint16_t kDraggableAttributeFeature = 1539;

class SpanElement final : public HtmlElement {
 public:
  static SpanElement* Create(Document& document);
  explicit SpanElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

// The align presentation of div and p: middle and center centre, left and right align, any other
// text goes to the style parser.
void ApplyAlignPresentation(const RefString& value, MutablePropertySet* style);

class DivElement final : public HtmlElement {
 public:
  static DivElement* Create(Document& document);
  explicit DivElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
};

class ParagraphElement final : public HtmlElement {
 public:
  static ParagraphElement* Create(Document& document);
  explicit ParagraphElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
};

class LineBreakElement final : public HtmlElement {
 public:
  static LineBreakElement* Create(Document& document);
  explicit LineBreakElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
};

// The param element: a named parameter of its object element. Its value is a URL when its name
// is one of the URL parameter names (IsUrlParameterName).
class ParamElement final : public HtmlElement {
 public:
  static ParamElement* Create(Document& document);
  explicit ParamElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // The name attribute; without one, the empty text in an HTML document, else the id (null when
  // there is none).
  RefString Name() const;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
};

// Whether a param element of `name` carries a URL: "data", "movie" or "src", ASCII case ignored.
bool IsUrlParameterName(const RefString& name);

class HeadElement final : public HtmlElement {
 public:
  static HeadElement* Create(Document& document);
  explicit HeadElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

// Elements whose script interface only reflects attributes, one class per interface, made for
// each of the interface's tags (the interface objects are in plain_element_bindings.cc).
class HeadingElement final : public HtmlElement {  // h1 to h6
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  HeadingElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class PreElement final : public HtmlElement {  // pre, listing and xmp
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  PreElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class QuoteElement final : public HtmlElement {  // blockquote and q
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  QuoteElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class ModElement final : public HtmlElement {  // ins and del
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  ModElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class DescriptionListElement final : public HtmlElement {  // dl
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  DescriptionListElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class DataElement final : public HtmlElement {  // data
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  DataElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class TimeElement final : public HtmlElement {  // time
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  TimeElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class DirectoryElement final : public HtmlElement {  // dir
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  DirectoryElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

class MenuElement final : public HtmlElement {  // menu
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  MenuElement(QualifiedName* tag, Document* document) : HtmlElement(tag, document) {}
};

// The element made for `tag` when it is one of the reflecting classes above; else null.
HtmlElement* CreateReflectingElement(QualifiedName* tag, Document& document);

class UnknownElement final : public HtmlElement {
 public:
  // Counts the feature of the tag, when it has one and the document a frame.
  UnknownElement(QualifiedName* tag, Document* document);
  // HTMLUnknownElement (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void OnAttributeChanged(const AttributeChange& change) override;
};

// Whether the HTML Standard defines `local_name` (an element of its own, or a custom element
// name, which is an HtmlElement until defined).
bool IsKnownHtmlTag(const RefString& local_name);

// The style of the element's presentation attributes, in attribute order; null when none maps
// to style.
MutablePropertySet* PresentationAttributeStyle(HtmlElement& element);

// The HTML layer's element creation and shared attribute handling, installed as the thread's
// DomServices::html at start-up (and in tests, for a scope).
class HtmlElementFactoryHooks : public DomHtmlHooks {
 public:
  Element* CreateHtmlElement(QualifiedName* tag, Document& document, int32_t flags) override;
  Element* CreateSvgElement(QualifiedName* tag, Document& document, int32_t flags) override;
  void HtmlAttributeChanged(HtmlElement& element, const AttributeChange& change) override;
  void HtmlChildrenChanged(HtmlElement& element) override;
  void ElementInsertedByParser(Element& element) override;
  bool IsSharedPresentationAttribute(const HtmlElement& element,
                                     const QualifiedName* name) override;
  void ApplySharedPresentationAttributeStyle(HtmlElement& element, const QualifiedName* name,
                                             const RefString& value,
                                             MutablePropertySet* style) override;
  const PropertySet* BuildPresentationStyle(Element& element) override;
  bool HasDirAuto(const Element& element) override;
  bool IsEditingHost(const Element& element) override;
  int32_t AutoDirectionality(const Element& element) override;
  void DocumentFinishedParsing(Document& document) override;
  void DocumentOpenedByScript(Document& document) override;
  void LoadEventDelayTimerFired(Document& document) override;
  void AddConsoleMessage(Document& document, const ConsoleMessage& message) override;
  base::RefPtr<base::TaskRunner> TaskRunnerFor(Document& document, int32_t type) override;
  CustomElementRegistry* CustomElementRegistryOf(Document& document) override;
  void SetScriptRunnerPaused(Document& document, bool paused) override;
  void PreloadResource(Document& document, const std::string& url, int32_t kind) override;
  void ClearPreloads(Document& document) override;
  EventTarget* WindowOf(Document& document) override;
  EventTarget* VisualViewportOf(Document& document) override;
  bool DispatchEventAt(Document& document, Event* event) override;
  ScriptTimerRegistry* TimersOf(Document& document) override;
  bool WindowClockNow(Document& document, double* now) override;
  void ReportCallbackException(Document& document, v8::Isolate* isolate,
                               const v8::TryCatch& try_catch) override;
  // What a link element declares (link_element.h); nothing for any other element.
  LinkDeclaration DescribeLink(Element& link) override;
};

// The hooks above, one per thread.
HtmlElementFactoryHooks* GetHtmlElementFactoryHooks();
// Registers the element classes and installs the hooks for the calling thread (start-up).
// The style engine's queries over the elements that own sheets (style and link elements): the
// rules with their media list, and the sheet object scripts see. InstallHtmlElementClasses
// installs both.
ParsedStyleSheet* StyleSheetOfOwnerElement(Node* node, const ParsedMediaQueryList** media);
StyleSheet* StyleSheetObjectOfOwnerElement(Node* node);

void InstallHtmlElementClasses();

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_HTML_ELEMENT_CLASSES_H_
