// StyleParserContext: the settings every parse of style text runs under: the parser mode
// (standard, quirks, unitless lengths, the two descriptor modes, user-agent sheets), the selector
// match mode and profile, the base URL and charset URLs are completed with, the referrer, two
// flags copied from the document, and a weak link to the owner document (cleared when the
// document dies). Never changed after creation: a variant is a new copy.
//
//   const StyleParserContext* context = StyleParserContext::ForDocument(*document);
//   const StyleParserContext* copy = StyleParserContext::Copy(*context, nullptr);
//
// Collected objects of the calling thread; the default context is one rooted object per process
// (made on the main thread's first request).

#ifndef ENGINE_CSS_PARSER_STYLE_PARSER_CONTEXT_H_
#define ENGINE_CSS_PARSER_STYLE_PARSER_CONTEXT_H_

#include <stdint.h>

#include <string>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class ParsedStyleSheet;

// Parser modes. Mode 2 reads every unitless number as a length of the user unit (17); it is the
// mode of presentation attributes.
inline constexpr int32_t kStandardParserMode = 0;
inline constexpr int32_t kQuirksParserMode = 1;
inline constexpr int32_t kUnitlessLengthParserMode = 2;
inline constexpr int32_t kViewportDescriptorParserMode = 3;
inline constexpr int32_t kFontFaceDescriptorParserMode = 4;
inline constexpr int32_t kUserAgentSheetParserMode = 5;

class StyleParserContext {
 public:
  // Empty base URL, null charset, parser and match mode `mode`, referrer policy 1, world flag 1.
  static const StyleParserContext* Create(int32_t mode, int32_t profile, Document* owner);
  static const StyleParserContext* ForDocument(Document& document);
  static const StyleParserContext* ForDocument(Document& document,
                                               const runtime_base::ParsedUrl& base_url,
                                               const RefString& charset, int32_t profile);
  // The context of the document's own style text (its elements' style attributes): the base URL
  // and charset of the document's style-sheet record, so that relative URLs follow the base
  // element.
  static const StyleParserContext* ForDocumentStyleText(Document& document);
  static const StyleParserContext* Copy(const StyleParserContext& context, Document* owner);
  // A copy whose parser mode is `mode` (the other fields kept, the owner as given).
  static const StyleParserContext* CopyWithMode(const StyleParserContext& context, int32_t mode,
                                                Document* owner);
  // The context of a sheet downloaded for a sheet parsed under `context`: its modes and flags,
  // with the download's base URL (whose text is the referrer, under `referrer_policy`), charset
  // and owner document.
  static const StyleParserContext* CreateDerived(const StyleParserContext& context,
                                                 const runtime_base::ParsedUrl& base_url,
                                                 int32_t referrer_policy, const RefString& charset,
                                                 Document* owner);
  // A copy for text parsed into `sheet` (null: none): its owner is the document of the root
  // sheet's one client sheet while the root belongs to a single document, else none, so that a
  // sheet shared between documents counts features and requests resources for neither. Defined
  // with the sheet (engine/css/rules/parsed_style_sheet.cc).
  static const StyleParserContext* ForStyleSheet(const StyleParserContext& context,
                                                 const ParsedStyleSheet* sheet);
  static const StyleParserContext* Default();
  static bool Equals(const StyleParserContext& a, const StyleParserContext& b);

  int32_t mode() const { return mode_; }
  int32_t match_mode() const { return match_mode_; }
  int32_t profile() const { return profile_; }
  bool is_html_document() const { return is_html_document_; }
  bool settings_flag() const { return settings_flag_; }
  int32_t world_flag() const { return world_flag_; }
  int32_t referrer_policy() const { return referrer_policy_; }
  const runtime_base::ParsedUrl& base_url() const { return base_url_; }
  const RefString& charset() const { return charset_; }
  const InternedString& referrer() const { return referrer_; }
  Document* owner() const { return owner_; }
  // Counts a use of a feature on the owner document (nothing without one).
  void CountFeatureUse(uint16_t feature) const;
  // Counts a parsed declaration of `property` (alias bit included) in this context's parser mode
  // on the page of the owner document's frame (nothing without one; the engine's own sheets'
  // mode is never counted).
  void CountPropertyUse(int32_t property) const;
  bool IsUserAgentSheet() const { return mode_ == kUserAgentSheetParserMode; }
  // `relative` completed against the base URL (the text itself when it cannot be completed).
  std::string CompleteUrl(const RefString& relative) const;

  void Trace(GcTracer* tracer) const;

  StyleParserContext() = default;

 private:
  runtime_base::ParsedUrl base_url_;
  RefString charset_;
  int32_t mode_ = kStandardParserMode;
  int32_t match_mode_ = kStandardParserMode;
  int32_t profile_ = 0;
  InternedString referrer_;
  int32_t referrer_policy_ = 1;
  bool is_html_document_ = false;
  bool settings_flag_ = false;
  int32_t world_flag_ = 1;
  Document* owner_ = nullptr;  // weak
};

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_PARSER_CONTEXT_H_
