/*
 * Applies a meta element's attributes to its document. Insertion and changes of two attributes
 * both lead to ProcessWith, which checks that the element may act and then runs ProcessName and
 * ProcessPragma in turn. A viewport name goes on to ParseViewportContent, which cuts the content
 * into pairs, and to ProcessViewportPair, which writes the known keys into a ViewportDescription;
 * ProcessViewportContent then fills in default zoom limits and stores the result if it differs.
 * The free functions at the end report viewport warnings, set the referrer policy and deliver
 * security policies, telling the frame hooks when evaluation stops being allowed.
 */
#include "engine/html/elements/meta_element.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/parser/meta_charset.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// The name is made on the first call and kept for the life of the process, so later calls return
// the same pointer.
QualifiedName* MetaTag() {
  static QualifiedName* const tag = HtmlTagName("meta");
  return tag;
}

// Whether `name` is the attribute `local` without a namespace.
bool IsPlainAttribute(const QualifiedName* name, const char* local) {
  return name->namespace_uri().IsNull() && name->local_name().string().EqualsCString(local);
}

RefString FixedText(std::string_view text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

// The declarations the two legacy meta names stand for.
constexpr char kHandheldFriendlyDeclaration[] = "width=device-width";
constexpr char kMobileOptimizedDeclaration[] = "width=device-width, initial-scale=1";

// The warning texts; $first-value$ and $other-value$ are replaced by the arguments.
constexpr const char* kViewportWarningTemplates[] = {
    "The viewport key \"$first-value$\" is not known, so it was skipped.",
    "The viewport key \"$other-value$\" cannot take \"$first-value$\", so it was skipped.",
    "The viewport key \"$other-value$\" took only the number at the start of \"$first-value$\".",
    "The viewport key \"maximum-scale\" was brought within its bounds.",
    "The viewport key \"target-densitydpi\" has no effect here.",
};
constexpr char kSemicolonWarning[] =
    "The viewport content separates its pairs with ';', but pairs are separated by ',', so the "
    "values beside each ';' were misread.";

constexpr char kFirstPlaceholder[] = "$first-value$";
constexpr char kSecondPlaceholder[] = "$other-value$";

// The limits of lengths and zooms a declaration may name.
constexpr float kMinLength = 1.0f;
// Lengths beyond the bounds are pulled in rather than refused: "width=20000" becomes 10000 and
// "width=0" becomes 1, both without a warning.
constexpr float kMaxLength = 10000.0f;
constexpr float kMinZoom = 0.1f;
constexpr float kMaxZoom = 10.0f;

// A ';' is not a separator, so it stays part of the key or value it touches. Both ',' and '=' are,
// which is why the parser must test for them by name where the difference matters.
bool IsViewportSeparator(char16_t c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == '=';
}

void AddWarning(Document& document, int32_t level, std::string text) {
  ConsoleMessage message;
  message.source = kConsoleSourceRendering;
  message.level = level;
  message.text = std::move(text);
  document.AddConsoleMessage(std::move(message));
}

// Drops the warning when the caller asked for silence or there is no document. A `second` left at
// its null default tells ReportViewportWarning to leave the second placeholder alone.
void Warn(Document* document, bool report, int32_t kind, const RefString& first,
          const RefString& second = RefString()) {
  if (!report || document == nullptr) return;
  ReportViewportWarning(*document, kind, first, second);
}

// A number at the start of `value` (ASCII digits with an optional sign, fraction and exponent).
// `ok` is cleared when there is none (the number is then 0); a number followed by other
// characters is read as its prefix, with a warning.
float ParseNumber(Document* document, bool report, const RefString& key, const RefString& value,
                  bool* ok) {
  // This copy must outlive the from_chars call below, which reads straight from its buffer.
  std::string text = Utf8Text(value);
  size_t end = 0;
  bool negative = false;
  // The sign is taken off by hand because std::from_chars does not accept a leading '+'. It is put
  // back only at the return, so the digits are always read as a positive number.
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) {
    negative = text[end] == '-';
    ++end;
  }
  const size_t digits_begin = end;
  size_t digit_count = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, ++digit_count;
  // The point needs no digits on either side of it, as long as there is at least one in all: "5."
  // reads as 5 and ".5" as 0.5, while "." alone has no digits and fails below.
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, ++digit_count;
  }
  // An exponent counts only when a digit follows it. "1e2" is taken whole and gives 100; in "2em"
  // the scan stops before the 'e', so the number is 2 and the rest counts as trailing text.
  if (digit_count != 0 && end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
    if (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9') {
      end = exponent;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    }
  }
  float number = 0;
  // A number too large for a float fails here as well: for "1e99" from_chars reports an error, and
  // the value is treated like one with no number at all.
  if (digit_count == 0 ||
      std::from_chars(text.data() + digits_begin, text.data() + end, number).ec != std::errc()) {
    *ok = false;
    Warn(document, report, kViewportWarningUnrecognizedValue, value, key);
    return 0;
  }
  *ok = true;
  // For "5000x" the scan ends at 4 of 5 characters, so the warning is written and 5000 is still
  // returned.
  if (end != text.size()) Warn(document, report, kViewportWarningTruncatedValue, value, key);
  return negative ? -number : number;
}

// Auto is returned only for a negative number and tells ProcessViewportPair to leave the
// description as it was. `ok` is not consulted: a value without a number counts as 0 and is
// clamped to the smallest length, 1.
runtime_base::Length ParseLength(Document* document, bool report, const RefString& key,
                                 const RefString& value) {
  if (EqualsIgnoringAsciiCase(value, "device-width")) {
    return runtime_base::Length(runtime_base::LengthType::kDeviceWidth);
  }
  if (EqualsIgnoringAsciiCase(value, "device-height")) {
    return runtime_base::Length(runtime_base::LengthType::kDeviceHeight);
  }
  bool ok = false;
  float number = ParseNumber(document, report, key, value, &ok);
  if (number < 0) return runtime_base::Length::Auto();
  return runtime_base::Length::Fixed(std::clamp(number, kMinLength, kMaxLength));
}

// `is_explicit` becomes 1 only for a number that was already within the bounds. So "2" gives 2 and
// explicit, "20" gives 10 and not explicit, and "yes" gives 1 and not explicit. A value without a
// number takes the path of 0.
float ParseZoom(Document* document, bool report, const RefString& key, const RefString& value,
                bool zero_values_quirk, uint8_t* is_explicit) {
  *is_explicit = 0;
  if (EqualsIgnoringAsciiCase(value, "yes")) return 1;
  if (EqualsIgnoringAsciiCase(value, "no")) return 0;
  if (EqualsIgnoringAsciiCase(value, "device-width") ||
      EqualsIgnoringAsciiCase(value, "device-height")) {
    return kMaxZoom;
  }
  bool ok = false;
  float number = ParseNumber(document, report, key, value, &ok);
  if (number < 0) return kViewportAuto;
  if (number > kMaxZoom) Warn(document, report, kViewportWarningMaximumScaleTooLarge, RefString());
  // This test has to come before the clamp, which would turn 0 into 0.1 and hide it.
  if (number == 0 && zero_values_quirk) return kViewportAuto;
  float clamped = std::clamp(number, kMinZoom, kMaxZoom);
  *is_explicit = clamped == number ? 1 : 0;
  return clamped;
}

// Only the words "yes" and "no" count as explicit. Numbers and the device words still choose a
// setting but leave the flag at 0.
uint8_t ParseUserZoom(Document* document, bool report, const RefString& key, const RefString& value,
                      uint8_t* is_explicit) {
  *is_explicit = 0;
  if (EqualsIgnoringAsciiCase(value, "yes")) {
    *is_explicit = 1;
    return 1;
  }
  if (EqualsIgnoringAsciiCase(value, "no")) {
    *is_explicit = 1;
    return 0;
  }
  if (EqualsIgnoringAsciiCase(value, "device-width") ||
      EqualsIgnoringAsciiCase(value, "device-height")) {
    return 1;
  }
  bool ok = false;
  float number = ParseNumber(document, report, key, value, &ok);
  // The sign is ignored: "-2" switches zooming on and "0.5" switches it off. A value without a
  // number arrives as 0 and so means off.
  return std::fabs(number) >= 1 ? 1 : 0;
}

// The four names return their constants at once, without the range test. Numbers must lie from 70
// to 400, both included; 160 is kept, while 1000 leaves the density unset.
float ParseTargetDensity(Document* document, bool report, const RefString& key,
                         const RefString& value) {
  if (EqualsIgnoringAsciiCase(value, "device-dpi")) return kTargetDensityDevice;
  if (EqualsIgnoringAsciiCase(value, "low-dpi")) return kTargetDensityLow;
  if (EqualsIgnoringAsciiCase(value, "medium-dpi")) return kTargetDensityMedium;
  if (EqualsIgnoringAsciiCase(value, "high-dpi")) return kTargetDensityHigh;
  bool ok = false;
  float number = ParseNumber(document, report, key, value, &ok);
  if (!ok || number < kViewportMinTargetDensity || number > kViewportMaxTargetDensity) {
    return kViewportAuto;
  }
  return number;
}

// The text from `begin` to `end` of `units`.
RefString Slice(const std::u16string& units, size_t begin, size_t end) {
  // Needs begin <= end <= units.size(). Equal bounds give an empty string, which is how a key
  // without a value reaches ProcessViewportPair.
  return MakeRefString16(units.data() + begin, static_cast<uint32_t>(end - begin));
}

// Looks at every ancestor and not just the parent, so a meta nested deeper inside the head
// qualifies too. The element itself is not tested.
bool HasAncestorHead(const Element& element) {
  static const InternedString head_tag("head");
  for (Node* node = element.parentNode(); node != nullptr; node = node->parentNode()) {
    if (node->IsElementNode() && static_cast<Element*>(node)->HasHtmlTagName(head_tag)) {
      return true;
    }
  }
  return false;
}

}  // namespace

MetaElement* MetaElement::Create(Document& document) { return MakeNode<MetaElement>(&document); }

MetaElement::MetaElement(Document* document) : HtmlElement(MetaTag(), document) {}

// Only un-namespaced http-equiv and content lead to processing. A change of the name attribute
// does not, so a new name takes effect at the next change of content or http-equiv, or the next
// insertion.
void MetaElement::OnAttributeChanged(const AttributeChange& change) {
  if (IsPlainAttribute(change.name, "http-equiv") || IsPlainAttribute(change.name, "content")) {
    // Note: the base still keeps the derived values every element keeps (its id and class).
    HtmlElement::OnAttributeChanged(change);
    ProcessWith(/*inserted=*/false);
    return;
  }
  HtmlElement::OnAttributeChanged(change);
}

int32_t MetaElement::InsertedInto(ParentNode* insertion_point) {
  HtmlElement::InsertedInto(insertion_point);
  // The element's attributes act once the whole insertion is done, so that a policy or a
  // viewport sees the tree it was inserted with.
  return 1;
}

// The one call that passes true, so this is what lets a security policy be delivered or the
// set-cookie warning be written.
void MetaElement::DidNotifySubtreeInsertions() { ProcessWith(/*inserted=*/true); }

void MetaElement::Process() { ProcessWith(/*inserted=*/false); }

// The shared gate for insertions, attribute changes and Process. A missing content attribute stops
// everything, but an empty one passes: a viewport meta with content="" still stores a description
// with the default zoom limits, unless a stronger or equal one is there.
void MetaElement::ProcessWith(bool inserted) {
  if (!IsConnected() || IsInShadowTree()) return;
  static const InternedString content("content");
  if (GetAttributeByName(content.string()).IsNull()) return;
  // The early returns in ProcessName leave only that method, so an element with both a name and an
  // http-equiv has both applied, the name first.
  ProcessName();
  ProcessPragma(inserted);
}

void MetaElement::ProcessName() {
  static const InternedString name_attr("name");
  static const InternedString content_attr("content");
  RefString name = GetAttributeByName(name_attr.string());
  if (name.IsNull() || name.IsEmpty()) return;
  RefString content = GetAttributeByName(content_attr.string());
  Document* document = this->document();
  if (EqualsIgnoringAsciiCase(name, "viewport")) {
    ProcessViewportContent(content, kViewportKindViewportMeta);
    return;
  }
  if (EqualsIgnoringAsciiCase(name, "referrer")) {
    ParseAndSetReferrerPolicy(*document, content, /*from_meta=*/true);
    return;
  }
  // The name is compared without regard to case but the content is not: "TRUE" does not match here
  // and ends up doing nothing.
  if (EqualsIgnoringAsciiCase(name, "handheldfriendly") && content.EqualsCString("true")) {
    ProcessViewportContent(FixedText(kHandheldFriendlyDeclaration),
                           kViewportKindHandheldFriendlyMeta);
    return;
  }
  // A handheld-friendly name with any other content falls through to the tests below.
  if (EqualsIgnoringAsciiCase(name, "mobileoptimized")) {
    // The element's own content is not used. Whether it says "320" or "480", the stored width is
    // the device width and the zoom is 1.
    ProcessViewportContent(FixedText(kMobileOptimizedDeclaration),
                           kViewportKindMobileOptimizedMeta);
    return;
  }
  if (EqualsIgnoringAsciiCase(name, "theme-color")) {
    // Only the fact of a possible change is passed on, not the colour. A document without a frame
    // has no one to tell.
    if (document->frame() != nullptr) {
      DomServices::Current().frame->DidChangeThemeColor(document->frame());
    }
  }
}

void MetaElement::ProcessPragma(bool inserted) {
  static const InternedString http_equiv("http-equiv");
  static const InternedString content_attr("content");
  RefString pragma = GetAttributeByName(http_equiv.string());
  if (pragma.IsNull() || pragma.IsEmpty()) return;
  RefString content = GetAttributeByName(content_attr.string());
  Document& document = *this->document();
  if (EqualsIgnoringAsciiCase(pragma, "content-security-policy")) {
    // Note: a policy is delivered when the element is inserted inside the head, and never again
    // for later changes of its attributes: each delivery adds a policy that cannot be removed.
    if (inserted && HasAncestorHead(*this)) {
      DeliverSecurityPolicy(document, content, kCspHeaderEnforce, kCspHeaderFromMeta);
    }
    return;
  }
  if (EqualsIgnoringAsciiCase(pragma, "refresh")) {
    // Unlike a security policy, a refresh is handed over on insertion and again on later changes.
    // The content goes over whole; splitting the delay from the address is left to the document.
    document.ProcessRefresh(content, kRefreshFromMetaElement);
    return;
  }
  if (EqualsIgnoringAsciiCase(pragma, "default-style")) {
    // The content names the style sheet set the document prefers (while it prefers none yet).
    if (content.IsNull() || content.IsEmpty()) return;
    if (StyleEngineState* state = document.style_engine()) state->SetPreferredSheetSetName(content);
    return;
  }
  if (EqualsIgnoringAsciiCase(pragma, "content-language")) {
    // The document's language is the text before the first comma, without surrounding spaces.
    if (content.IsNull()) return;
    std::string text = RefStringToUtf8(content);
    // Without a comma, find returns npos and substr keeps the whole text. For "  fr-CA , en" the
    // cut leaves "  fr-CA ", which is then stripped to "fr-CA".
    text = text.substr(0, text.find(','));
    RefString language;
    MakeRefStringFromUtf8(&language, text.data(), text.size());
    language = StripMarkupSpaces(language);
    // Content such as " , de" has only spaces before its comma; the language set earlier then
    // stays instead of being cleared.
    if (language.IsEmpty()) return;
    document.SetContentLanguage(language);
    return;
  }
  if (EqualsIgnoringAsciiCase(pragma, "set-cookie")) {
    // Markup may not set cookies; the page's author hears why nothing happened.
    if (inserted && document.frame() != nullptr) {
      AddWarning(document, kConsoleLevelWarning,
                 "A meta element asked to set a cookie; cookies are set only by the server's "
                 "responses and by script, so it was ignored.");
    }
  }
}

// Runs in a fixed order: check the kind, choose a starting description, parse into it, fill in
// zoom limits, compare, store. The limits must come before the comparison, because the stored
// description already has them.
void MetaElement::ProcessViewportContent(const RefString& content, int32_t kind) {
  Document* document = this->document();
  // A reference to the document's own description, not a copy, so it must not be taken for the old
  // value after SetLegacyViewportDescription has run.
  const ViewportDescription& legacy = document->legacy_viewport_description();
  // A weaker legacy source never overrides a stronger one.
  if (kind < legacy.kind) return;
  // Without a frame there are no page settings, so neither merging nor the zero-values quirk
  // applies.
  uint32_t settings = document->frame() != nullptr
                          ? DomServices::Current().frame->PageSettingsFlags(document->frame())
                          : 0;
  ViewportDescription description;
  description.kind = kind;
  if ((settings & kPageSettingViewportMetaMergesContent) != 0 &&
      legacy.kind == kViewportKindViewportMeta && kind == kViewportKindViewportMeta) {
    // Note: the viewport meta elements of one document add up: a later one starts from what the
    // earlier ones declared.
    description = legacy;
  }
  ParseViewportContent(content, &description, document,
                       (settings & kPageSettingViewportMetaZeroValuesQuirk) != 0);
  // A merged description already carries the limits filled in here by an earlier element, so for
  // it the defaults apply only if the new content unset one.
  if (description.min_zoom == kViewportAuto) description.min_zoom = kViewportDefaultMinZoom;
  if (description.max_zoom == kViewportAuto) {
    description.max_zoom = kViewportDefaultMaxZoom;
    // Keeps the minimum from exceeding a maximum that was only assumed. "minimum-scale=8" alone
    // gives a maximum of 5, so the minimum drops to 5 as well. A declared maximum skips this step.
    description.min_zoom = std::min(description.min_zoom, kViewportDefaultMaxZoom);
  }
  // Applying the same declaration twice stops here, so the document is not told of a change that
  // did not happen.
  if (description == legacy) return;
  document->SetLegacyViewportDescription(description);
}

void MetaElement::ParseViewportContent(const RefString& content, ViewportDescription* description,
                                       Document* document, bool zero_values_quirk) {
  // ASCII letters are lowered here because ProcessViewportPair compares keys exactly. The values
  // are lowered too, so warnings quote the lower-case text.
  std::u16string units;
  units.reserve(content.Length());
  for (uint32_t i = 0; i < content.Length(); ++i) {
    char16_t c = content[i];
    units.push_back(c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + ('a' - 'A')) : c);
  }
  const size_t length = units.size();
  // Reading past the end yields NUL, a separator that ends every scan.
  auto at = [&](size_t i) -> char16_t { return i < length ? units[i] : 0; };
  // Once set, this stays set for the rest of the content. The pair holding the first ';' and those
  // after it are parsed without warnings of their own; pairs before it may already have warned.
  bool saw_semicolon = false;
  size_t i = 0;
  while (i < length) {
    while (i < length && IsViewportSeparator(at(i))) ++i;
    // Separators at the end stop the loop here, so a pair is never made with an empty key. Each
    // round therefore consumes at least one character, and the loop ends.
    if (i >= length) break;
    const size_t key_begin = i;
    while (!IsViewportSeparator(at(i))) {
      saw_semicolon |= at(i) == ';';
      ++i;
    }
    // What lies between the key and its '=' is skipped: "a b=1" gives key "a" and value "1". The
    // skip stops at a ',', so that a key without a value does not take the next pair's text.
    const size_t key_end = i;
    while (i < length && at(i) != '=' && at(i) != ',') ++i;
    while (i < length && IsViewportSeparator(at(i)) && at(i) != ',') ++i;
    // After "user-scalable, width=320" has yielded its first key, the scan is still on the ','.
    // The value is empty, and the next round steps over the comma and finds "width".
    const size_t value_begin = i;
    while (!IsViewportSeparator(at(i))) {
      saw_semicolon |= at(i) == ';';
      ++i;
    }
    ProcessViewportPair(document, !saw_semicolon, Slice(units, key_begin, key_end),
                        Slice(units, value_begin, i), zero_values_quirk, description);
  }
  if (saw_semicolon && document != nullptr && document->frame() != nullptr) {
    AddWarning(*document, kConsoleLevelWarning, kSemicolonWarning);
  }
}

// Keys must already be lower case, as ParseViewportContent makes them. Pairs are applied in order
// onto the same description, so a repeated key overwrites the earlier one.
void MetaElement::ProcessViewportPair(Document* document, bool report, const RefString& key,
                                      const RefString& value, bool zero_values_quirk,
                                      ViewportDescription* description) {
  if (key.EqualsCString("width") || key.EqualsCString("height")) {
    runtime_base::Length length = ParseLength(document, report, key, value);
    if (length.IsAuto()) return;
    // The declared length becomes the maximum and the minimum becomes kExtendToZoom. "width=320"
    // thus sets min_width to extend-to-zoom and max_width to 320.
    bool width = key.EqualsCString("width");
    (width ? description->min_width : description->min_height) =
        runtime_base::Length(runtime_base::LengthType::kExtendToZoom);
    (width ? description->max_width : description->max_height) = length;
    return;
  }
  if (key.EqualsCString("initial-scale")) {
    // Unlike a refused width, a refused zoom is still stored: "initial-scale=2, initial-scale=-1"
    // ends with the zoom unset and not with 2.
    description->zoom =
        ParseZoom(document, report, key, value, zero_values_quirk, &description->zoom_is_explicit);
    return;
  }
  if (key.EqualsCString("minimum-scale")) {
    description->min_zoom = ParseZoom(document, report, key, value, zero_values_quirk,
                                      &description->min_zoom_is_explicit);
    return;
  }
  if (key.EqualsCString("maximum-scale")) {
    description->max_zoom = ParseZoom(document, report, key, value, zero_values_quirk,
                                      &description->max_zoom_is_explicit);
    return;
  }
  if (key.EqualsCString("user-scalable")) {
    description->user_zoom =
        ParseUserZoom(document, report, key, value, &description->user_zoom_is_explicit);
    return;
  }
  if (key.EqualsCString("target-densitydpi")) {
    // The parsed density is stored even though the warning follows whatever the value. An
    // unreadable value brings two warnings, one from the number and this one.
    description->target_density = ParseTargetDensity(document, report, key, value);
    Warn(document, report, kViewportWarningTargetDensityUnsupported, RefString());
    return;
  }
  // Keys other platforms read, which change nothing here.
  if (key.EqualsCString("minimal-ui") || key.EqualsCString("shrink-to-fit")) return;
  Warn(document, report, kViewportWarningUnrecognizedKey, key);
}

// Reads nothing but the attributes, so the element need not be connected or processed. Names are
// passed by their local part, and the element's attribute order is kept.
runtime_base::TextEncoding MetaElement::DeclaredEncoding(const Element& element) {
  std::vector<MetaAttribute> attributes;
  // AttributeEntries is not callable on a const element, hence the cast; the entries are only read
  // here.
  AttributeSpan entries = const_cast<Element&>(element).AttributeEntries();
  for (uint32_t i = 0; i < entries.count; ++i) {
    const AttributeEntry& entry = entries.At(i);
    attributes.push_back({entry.name->local_name().string(), entry.value});
  }
  return EncodingFromMetaAttributes(attributes);
}

void ReportViewportWarning(Document& document, int32_t kind, const RefString& first,
                           const RefString& second) {
  if (document.frame() == nullptr) return;
  // `kind` indexes the template table, so the templates must stay in the order of the
  // kViewportWarning constants. Only 0 to 4 pass this test; other values write nothing.
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kViewportWarningTemplates))) return;
  std::string text = kViewportWarningTemplates[kind];
  if (size_t at = text.find(kFirstPlaceholder); at != std::string::npos) {
    // The size of the array counts its closing NUL, which is not part of the placeholder in the
    // text, so one is taken off.
    text.replace(at, sizeof(kFirstPlaceholder) - 1, Utf8Text(first));
  }
  if (!second.IsNull()) {
    if (size_t at = text.find(kSecondPlaceholder); at != std::string::npos) {
      text.replace(at, sizeof(kSecondPlaceholder) - 1, Utf8Text(second));
    }
  }
  AddWarning(
      document,
      kind > kViewportWarningTargetDensityUnsupported ? kConsoleLevelError : kConsoleLevelWarning,
      std::move(text));
}

// The standard keywords are tried first and the older ones only for a meta element. When neither
// names a policy, the function returns before storing, so the earlier policy stays in force.
void ParseAndSetReferrerPolicy(Document& document, const RefString& text, bool from_meta) {
  uint8_t policy = 0;
  bool named = ParseReferrerPolicyKeyword(text, &policy);
  if (!named && from_meta) {
    // The keywords of the meta element's older vocabulary.
    if (EqualsIgnoringAsciiCase(text, "never")) {
      policy = kLinkPolicyNoReferrer, named = true;
    } else if (EqualsIgnoringAsciiCase(text, "always")) {
      policy = kLinkPolicyUnsafeUrl, named = true;
    } else if (EqualsIgnoringAsciiCase(text, "default")) {
      policy = kLinkPolicyNoReferrerWhenDowngrade, named = true;
    } else if (EqualsIgnoringAsciiCase(text, "origin-when-crossorigin")) {
      policy = kLinkPolicyOriginWhenCrossOrigin, named = true;
    }
  }
  if (!named) {
    ConsoleMessage message;
    message.source = kConsoleSourceRendering;
    message.level = kConsoleLevelError;
    message.text = ReferrerPolicyRefusedMessage(Utf8Text(text));
    document.AddConsoleMessage(std::move(message));
    return;
  }
  document.StoreReferrerPolicy(policy);
}

// The two integers are cast as they are, so callers must pass the numeric values of CspDisposition
// and CspHeaderSource.
void DeliverSecurityPolicy(Document& document, const RefString& header, int32_t header_type,
                           int32_t header_source) {
  // Taken before the policy is added, to be compared with the state afterwards. The hooks are
  // called only when this delivery turned evaluation from allowed to refused, so a second policy
  // that also refuses it does not call them again.
  bool allowed_eval = document.policy().AllowsEval();
  ContentSecurityPolicy::For(document)->AddPoliciesFromHeaderValue(
      header, static_cast<CspDisposition>(header_type),
      static_cast<CspHeaderSource>(header_source));
  if (!allowed_eval || document.policy().AllowsEval()) return;
  if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) {
    frames->DisableEval(document, document.policy().EvalRefusalMessage());
  }
}

void DeliverResponseSecurityPolicies(
    Document& document, const std::vector<std::pair<std::string, std::string>>& fields) {
  CspResponseHeaders headers = CspHeadersFromFields(fields);
  // A response without policy fields leaves the document untouched, and its policy object is not
  // asked for.
  if (headers.enforced.empty() && headers.report_only.empty()) return;
  // As in DeliverSecurityPolicy, the old state must be read before the headers are added. All the
  // fields go in together, so the hooks are called at most once for a response.
  bool allowed_eval = document.policy().AllowsEval();
  ContentSecurityPolicy::For(document)->AddPoliciesFromResponseHeaders(headers);
  if (!allowed_eval || document.policy().AllowsEval()) return;
  if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) {
    frames->DisableEval(document, document.policy().EvalRefusalMessage());
  }
}

}  // namespace engine
