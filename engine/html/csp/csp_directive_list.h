// CspDirectiveList: one policy of a content security policy header (one comma-separated piece of
// it, or a meta element's content), parsed into its directives: a source list per fetch
// directive, the plugin media types, the report endpoints, require-sri-for's request kinds, and
// the flag directives. It answers the resource checks of the policy (scripts, styles, plugins,
// frames, workers, base URLs, frame ancestors, integrity, eval and inline content), writes a
// console message and sends a violation report for what it refuses, compares itself with the
// policies of an embedded document, and exports itself for the embedder's navigation checks.
//
//   CspDirectiveList* list = CspDirectiveList::Create(policy, text.data(),
//                                                     text.data() + text.size(),
//                                                     kCspHeaderEnforce, kCspHeaderFromResponse);
//   bool ok = list->AllowScriptFromSource(url, nonce, integrity, kCspParserInserted,
//                                         kCspNotRedirected, kCspSendReport);
//
// Nothing in the text is fatal: a directive that does not parse is reported to the policy and
// dropped, the rest is read. A report-only list reports what it would refuse and allows it. Every
// directive object belongs to the collected heap and is reached through the list; the list keeps
// its policy alive. Built once inside Create and never changed. Main thread only.

#ifndef ENGINE_HTML_CSP_CSP_DIRECTIVE_LIST_H_
#define ENGINE_HTML_CSP_CSP_DIRECTIVE_LIST_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"
#include "engine/html/csp/csp_media_type_list.h"
#include "engine/html/csp/csp_policy_hooks.h"
#include "engine/html/csp/csp_source_list.h"
#include "engine/html/csp/subresource_integrity.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// Header types: what a list does with what it forbids.
enum CspHeaderType : int32_t { kCspHeaderReportOnly = 0, kCspHeaderEnforce = 1 };
// Header sources: a meta element of the document; any other value is a delivered header.
inline constexpr int32_t kCspHeaderFromResponse = 0;
inline constexpr int32_t kCspHeaderFromMeta = 1;

// Request-integrity bits of require-sri-for.
inline constexpr uint8_t kCspRequireSriForScript = 1;
inline constexpr uint8_t kCspRequireSriForStyle = 2;

// Reporting flag of the checks: a failed check is reported with kCspSendReport only.
inline constexpr int32_t kCspSuppressReport = 0;
inline constexpr int32_t kCspSendReport = 1;

// Parser disposition of a script element.
inline constexpr int32_t kCspParserInserted = 0;
inline constexpr int32_t kCspNotParserInserted = 1;

// Exception status of the eval check: with kCspNoException the caller raises no exception, so
// the refusal is written to the console.
inline constexpr int32_t kCspWillThrowException = 0;
inline constexpr int32_t kCspNoException = 1;

// Request contexts whose requests require-sri-for covers.
inline constexpr int32_t kCspRequestImport = 16;
inline constexpr int32_t kCspRequestScript = 24;
inline constexpr int32_t kCspRequestServiceWorker = 25;
inline constexpr int32_t kCspRequestSharedWorker = 26;
inline constexpr int32_t kCspRequestStyle = 28;
inline constexpr int32_t kCspRequestWorker = 31;

// Counted when a base URL that base-uri allows would have been refused by default-src.
inline constexpr uint16_t kCspBaseUriRefusedByDefaultSrcFeature = 1763;
// Counted (as a deprecation) when a worker is allowed only by child-src.
inline constexpr uint16_t kCspWorkerAllowedByChildSrcDeprecation = 1868;

// The scheme the plugin and frame checks let through whatever the policy says.
inline constexpr char kCspAlwaysAllowedFrameScheme[] = "about";

// A list as the embedder reads it.
struct CspExportedDirective {
  std::string name;
  CspExportedSourceList source_list;
};

struct CspExportedPolicy {
  int32_t header_type = kCspHeaderEnforce;
  int32_t header_source = kCspHeaderFromResponse;
  std::vector<CspExportedDirective> directives;
  std::vector<std::string> report_endpoints;
  std::string header;
};

// "sha256-" and the Base64 SHA-256 digest of `content` (as UTF-8): the hash source a policy
// would need to allow that inline content.
RefString InlineContentDigestText(const RefString& content);

class CspDirectiveList {
 public:
  // Parses [first, last) as one policy of `policy` (required); `header_type` is a CspHeaderType.
  static CspDirectiveList* Create(CspPolicyHooks* policy, const char16_t* first,
                                  const char16_t* last, int32_t header_type, int32_t header_source);
  static CspDirectiveList* Allocate();
  ~CspDirectiveList();

  void Trace(runtime_base::GcTracer* tracer) const;

  // Parsing (called by Create).
  void Parse(const char16_t* first, const char16_t* last);
  // One directive's name and value (null for none); false (reported when it is not empty) when
  // the text is no directive.
  bool ParseDirective(const char16_t* first, const char16_t* last, RefString* name,
                      RefString* value);
  void AddDirective(const RefString& name, const RefString& value);
  void SetSourceListDirective(const RefString& name, const RefString& value,
                              CspSourceList** member);
  void SetMediaTypeDirective(const RefString& name, const RefString& value,
                             CspMediaTypeList** member);
  void ParseReportUri(const RefString& name, const RefString& value);
  void ParseRequireSriFor(const RefString& name, const RefString& value);
  void ApplySandboxPolicy(const RefString& name, const RefString& value);

  // The directive that governs `type`: its own, else the fallbacks of the type, else null.
  CspSourceList* OperativeDirective(int32_t type) const;

  // Silent checks of one directive (null allows everything). An empty URL is taken as the
  // policy's fallback URL. URLs match by the rules of `effective_type` (the directive's own
  // type when 0): under 'strict-dynamic' a list serving script-src allows no URL.
  bool CheckSource(const CspSourceList* directive, const runtime_base::ParsedUrl& url,
                   int32_t redirect_status, int32_t effective_type = 0) const;
  // Every ancestor of `frame`, from its parent to the root, by its security origin.
  bool CheckAncestors(const CspSourceList* directive, const CspFrameAncestry* frame) const;
  bool CheckMediaType(const CspMediaTypeList* directive, const RefString& type,
                      const RefString& type_attribute) const;
  // Whether `set` is not empty and every digest in it is one of the directive's hash sources.
  bool AreAllMatchingHashesPresent(const CspSourceList* directive,
                                   const IntegrityMetadataSet& set) const;

  // Resource checks: true when allowed (or, with kCspSendReport in a report-only list, after
  // reporting).
  bool AllowScriptFromSource(const runtime_base::ParsedUrl& url, const RefString& nonce,
                             const IntegrityMetadataSet& integrity, int32_t parser_disposition,
                             int32_t redirect_status, int32_t reporting) const;
  bool AllowStyleFromSource(const runtime_base::ParsedUrl& url, const RefString& nonce,
                            int32_t redirect_status, int32_t reporting) const;
  bool AllowObjectFromSource(const runtime_base::ParsedUrl& url, int32_t redirect_status,
                             int32_t reporting) const;
  bool AllowFrameFromSource(const runtime_base::ParsedUrl& url, int32_t redirect_status,
                            int32_t reporting) const;
  bool AllowBaseUri(const runtime_base::ParsedUrl& url, int32_t redirect_status,
                    int32_t reporting) const;
  bool AllowWorkerFromSource(const runtime_base::ParsedUrl& url, int32_t redirect_status,
                             int32_t reporting) const;

  // Check and report: each writes one console message and sends one report for a refusal, and
  // answers true when allowed or when the list is report-only.
  bool CheckSourceAndReportViolation(const CspSourceList* directive,
                                     const runtime_base::ParsedUrl& url, int32_t effective_type,
                                     int32_t redirect_status) const;
  bool CheckAncestorsAndReportViolation(const CspSourceList* directive,
                                        const CspFrameAncestry* frame,
                                        const runtime_base::ParsedUrl& url) const;
  bool CheckMediaTypeAndReportViolation(const CspMediaTypeList* directive, const RefString& type,
                                        const RefString& type_attribute,
                                        const std::string& console_prefix) const;
  bool CheckRequestWithoutIntegrityAndReportViolation(int32_t request_context,
                                                      const runtime_base::ParsedUrl& url,
                                                      int32_t redirect_status) const;
  bool CheckEvalAndReportViolation(const CspSourceList* directive,
                                   const std::string& console_prefix,
                                   int32_t exception_status) const;
  // `directive` is required.
  bool CheckInlineAndReportViolation(const CspSourceList* directive,
                                     const std::string& console_prefix, Element* element,
                                     const RefString& source, const std::string& context_url,
                                     int32_t context_line, bool is_script,
                                     const RefString& hash_text) const;

  // Reports (the console message and the report to the endpoints).
  void ReportViolation(const RefString& directive_text, int32_t effective_type,
                       const std::string& message, const runtime_base::ParsedUrl& blocked_url,
                       int32_t redirect_status) const;
  void ReportViolationWithFrame(const RefString& directive_text, int32_t effective_type,
                                const std::string& message,
                                const runtime_base::ParsedUrl& blocked_url,
                                const CspFrameAncestry* frame) const;
  void ReportViolationWithLocation(const RefString& directive_text, int32_t effective_type,
                                   const std::string& message,
                                   const runtime_base::ParsedUrl& blocked_url,
                                   const std::string& context_url, int32_t context_line,
                                   Element* element, const std::string& sample) const;
  void ReportEvalViolation(const RefString& directive_text, int32_t effective_type,
                           const std::string& message, const runtime_base::ParsedUrl& blocked_url,
                           int32_t exception_status) const;

  // Embedded enforcement: whether this (required) list allows no more than `others` (the
  // embedded document's lists) allow together.
  bool Subsumes(const std::vector<const CspDirectiveList*>& others) const;
  void ExportForEmbedder(CspExportedPolicy* out) const;

  CspPolicyHooks* policy() const { return policy_; }
  const RefString& header() const { return header_; }
  int32_t header_type() const { return header_type_; }
  int32_t header_source() const { return header_source_; }
  bool IsReportOnly() const { return header_type_ == kCspHeaderReportOnly; }
  bool sandbox_seen() const { return sandbox_seen_ != 0; }
  bool block_all_mixed_content_seen() const { return block_all_mixed_content_seen_ != 0; }
  bool upgrade_insecure_requests_seen() const { return upgrade_insecure_requests_seen_ != 0; }
  bool treat_as_public_address_seen() const { return treat_as_public_address_seen_ != 0; }
  const CspMediaTypeList* plugin_types() const { return plugin_types_; }
  // The source-list member of `type` (null for a type without one, or when not set).
  CspSourceList* SourceListMember(int32_t type) const;
  uint8_t request_integrity() const { return request_integrity_; }
  const BufferVector<RefString>& report_endpoints() const { return report_endpoints_; }
  const RefString& eval_disabled_message() const { return eval_disabled_message_; }

 private:
  CspSourceList** MemberSlot(int32_t type);
  void SendConsoleMessage(std::string text, const std::string& url, int32_t line,
                          const CspFrameAncestry* frame, bool to_frame) const;
  CspViolationReport MakeReport(const RefString& directive_text, int32_t effective_type,
                                const std::string& message,
                                const runtime_base::ParsedUrl& blocked_url) const;
  std::string ConsoleText(const std::string& message) const;

  CspPolicyHooks* policy_ = nullptr;
  RefString header_;
  int32_t header_type_ = kCspHeaderEnforce;
  int32_t header_source_ = kCspHeaderFromResponse;
  uint8_t sandbox_seen_ = 0;
  uint8_t block_all_mixed_content_seen_ = 0;
  uint8_t upgrade_insecure_requests_seen_ = 0;
  uint8_t treat_as_public_address_seen_ = 0;
  CspMediaTypeList* plugin_types_ = nullptr;
  CspSourceList* base_uri_ = nullptr;
  CspSourceList* child_src_ = nullptr;
  CspSourceList* connect_src_ = nullptr;
  CspSourceList* default_src_ = nullptr;
  CspSourceList* font_src_ = nullptr;
  CspSourceList* form_action_ = nullptr;
  CspSourceList* frame_ancestors_ = nullptr;
  CspSourceList* frame_src_ = nullptr;
  CspSourceList* img_src_ = nullptr;
  CspSourceList* media_src_ = nullptr;
  CspSourceList* manifest_src_ = nullptr;
  CspSourceList* object_src_ = nullptr;
  CspSourceList* script_src_ = nullptr;
  CspSourceList* style_src_ = nullptr;
  CspSourceList* worker_src_ = nullptr;
  uint8_t request_integrity_ = 0;
  BufferVector<RefString> report_endpoints_;
  RefString eval_disabled_message_;
};

// The operative directives of `type` over `lists`, in order; a 'none' one stands alone. The
// directives stay alive through the lists.
std::vector<const CspSourceList*> CollectOperativeDirectives(
    int32_t type, const std::vector<const CspDirectiveList*>& lists);

// The flags a sandbox value sets (every restriction not lifted by one of its allow- tokens), and
// the tokens it did not recognise (quoted, comma-separated; empty for none).
int32_t ParseCspSandboxTokens(const std::vector<std::string>& tokens, std::string* unrecognised);

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CSP_DIRECTIVE_LIST_H_
