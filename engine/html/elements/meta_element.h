// MetaElement: the HTML meta element. While it is connected (and not inside a shadow tree) and
// has a content attribute, its name and content act on the document:
//   - "viewport": the content, a key=value list ("width=device-width, initial-scale=1"), becomes
//     the document's legacy viewport description of the viewport kind;
//   - "referrer": the content sets the document's referrer policy;
//   - "handheldfriendly" (content "true") and "mobileoptimized": a fixed declaration of their
//     own, weaker kinds; a weaker kind never replaces a stronger one already applied;
//   - "theme-color": the frame's client hears that the theme colour may have changed;
// and its http-equiv (the pragma) goes to the document: "content-security-policy" inside the
// head adds an enforced policy when the element is inserted, "refresh" schedules a redirect.
// Each applies again when the content or http-equiv attribute changes.
//
//   auto* meta = engine::MetaElement::Create(*document);
//   meta->SetAttribute(engine::AttributeName("name"), text("viewport"));
//   meta->SetAttribute(engine::AttributeName("content"), text("width=device-width"));
//   head->AppendChild(meta, &errors);   // document->legacy_viewport_description().kind == 3
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_META_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_META_ELEMENT_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/dom/names/viewport_description.h"
#include "engine/dom/nodes/element.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

class Document;

// The warnings a viewport declaration reports (console source 6, level 2).
inline constexpr int32_t kViewportWarningUnrecognizedKey = 0;
inline constexpr int32_t kViewportWarningUnrecognizedValue = 1;
inline constexpr int32_t kViewportWarningTruncatedValue = 2;
inline constexpr int32_t kViewportWarningMaximumScaleTooLarge = 3;
inline constexpr int32_t kViewportWarningTargetDensityUnsupported = 4;
// The least zoom a declaration without one gets, and the greatest when it names none.
inline constexpr float kViewportDefaultMinZoom = 0.25f;
inline constexpr float kViewportDefaultMaxZoom = 5.0f;
// The densities a target density number may name, in dots per inch.
inline constexpr float kViewportMinTargetDensity = 70.0f;
inline constexpr float kViewportMaxTargetDensity = 400.0f;

class MetaElement final : public HtmlElement {
 public:
  static MetaElement* Create(Document& document);
  explicit MetaElement(Document* document);
  // Its script interface (plain_element_bindings.cc).
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void DidNotifySubtreeInsertions() override;

  // Applies the name and the pragma of the element to its document (see the header comment).
  void Process();
  // Makes a description of `kind` from `content` and stores it as the document's legacy
  // description when it differs; nothing when the document already has a stronger one.
  void ProcessViewportContent(const RefString& content, int32_t kind);

  // Parses a declaration into `description`. Warnings go to `document`'s console while it has a
  // frame (none for a null document); with `zero_values_quirk`, a zoom of 0 reads as unset.
  static void ParseViewportContent(const RefString& content, ViewportDescription* description,
                                   Document* document, bool zero_values_quirk);
  // One key and its value: `report` says whether its warnings are written.
  static void ProcessViewportPair(Document* document, bool report, const RefString& key,
                                  const RefString& value, bool zero_values_quirk,
                                  ViewportDescription* description);

  // The encoding the element's attributes declare (charset, or http-equiv content-type with a
  // charset in the content); invalid when they declare none.
  static runtime_base::TextEncoding DeclaredEncoding(const Element& element);

 private:
  // Whether the call comes from an insertion (the security policy pragma acts only then).
  void ProcessPragma(bool inserted);
  void ProcessName();
  void ProcessWith(bool inserted);
};

// Adds a viewport warning of `kind` to `document`'s console (only while it has a frame), its
// first placeholder filled with `first` and its second with `second` (null: left out).
void ReportViewportWarning(Document& document, int32_t kind, const RefString& first,
                           const RefString& second);

// A referrer policy named by `text` becomes the document's (counted as a policy set); a text that
// names none leaves the policy and writes a console error naming the value. From a meta element,
// the older keywords "never", "always", "default" and "origin-when-crossorigin" count too.
void ParseAndSetReferrerPolicy(Document& document, const RefString& text, bool from_meta);

// Adds `header` (a header's value or a meta element's content) to the policies of `document`
// and, when evaluation is no longer allowed, makes the document's script context refuse it.
void DeliverSecurityPolicy(Document& document, const RefString& header, int32_t header_type,
                           int32_t header_source);
// The same for the policy fields of the document's response: every `name` / `value` pair named
// Content-Security-Policy (enforced) or Content-Security-Policy-Report-Only, several of one name
// joined by commas as one value.
void DeliverResponseSecurityPolicies(
    Document& document, const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_META_ELEMENT_H_
