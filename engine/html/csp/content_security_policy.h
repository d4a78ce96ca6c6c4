// ContentSecurityPolicy: the content security policy of one document: every policy text it was
// sent (response headers, meta elements), each parsed into a CspDirectiveList, and the checks
// that loaders, script and style elements, event-handler attributes, javascript: URLs, plug-ins
// and evaluation ask of it. What a list refuses becomes a console message, a violation record, a
// report posted as JSON to each of the list's report endpoints (once per distinct report) and a
// securitypolicyviolation event, fired from a task at the element or the document.
//
//   ContentSecurityPolicy* policy = ContentSecurityPolicy::For(*document);  // bound on first use
//   policy->AddPoliciesFromResponseHeaders({enforced_text, report_only_text});
//   bool ok = policy->CheckRequest(kFetchScript, url, nonce, integrity, kParserInserted,
//                                  kNotRedirected, kReportViolations);
//
// A policy made without a document (ContentSecurityPolicy::Create) keeps the messages it logs
// until BindToDocument, which delivers them in the order they were logged. The document keeps its
// policy alive as its delivered policy; the policy keeps its lists. Main thread only.

#ifndef ENGINE_HTML_CSP_CONTENT_SECURITY_POLICY_H_
#define ENGINE_HTML_CSP_CONTENT_SECURITY_POLICY_H_

#include <stdint.h>
#include <v8.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/content_security_policy.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "engine/html/csp/csp_directive_list.h"
#include "engine/html/csp/csp_policy_hooks.h"
#include "engine/html/csp/csp_source.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class Document;
class Event;

// The integer kind of a directive name: 0 for none, 1 to 22 (kCspBaseUri ... kCspWorkerSrc).
using CspDirectiveKind = int32_t;
// Its fixed name ("" for 0 and any number outside 1 to 22).
const char* CspDirectiveNameOfKind(CspDirectiveKind kind);
// The first kind whose name equals `name` ignoring ASCII case, else 0.
CspDirectiveKind CspDirectiveKindOfName(std::string_view name);

enum CspDisposition : int32_t { kCspReportOnly = 0, kCspEnforce = 1 };
enum CspHeaderSource : int32_t { kCspResponseHeader = 0, kCspMetaElement = 1 };
enum RedirectState : int32_t { kFollowedRedirect = 0, kNotRedirected = 1 };
enum ReportingMode : int32_t { kCheckSilently = 0, kReportViolations = 1 };
enum ParserInsertion : int32_t { kParserInserted = 0, kNotParserInserted = 1 };
enum CspViolationType : int32_t { kInlineViolation = 0, kEvalViolation = 1, kUrlViolation = 2 };

// The request kinds of the checks, the Fetch standard's request contexts in alphabetical order.
enum FetchRequestContext : int32_t {
  kFetchUnspecified = 0,
  kFetchAudio = 1,
  kFetchBeacon = 2,
  kFetchCspReport = 3,
  kFetchDownload = 4,
  kFetchEmbed = 5,
  kFetchEventSource = 6,
  kFetchFavicon = 7,
  kFetchFetch = 8,
  kFetchFont = 9,
  kFetchForm = 10,
  kFetchFrame = 11,
  kFetchHyperlink = 12,
  kFetchIframe = 13,
  kFetchImage = 14,
  kFetchImageSet = 15,
  kFetchImport = 16,
  kFetchInternal = 17,
  kFetchLocation = 18,
  kFetchManifest = 19,
  kFetchObject = 20,
  kFetchPing = 21,
  kFetchPlugin = 22,
  kFetchPrefetch = 23,
  kFetchScript = 24,
  kFetchServiceWorker = 25,
  kFetchSharedWorker = 26,
  kFetchSubresource = 27,
  kFetchStyle = 28,
  kFetchTrack = 29,
  kFetchVideo = 30,
  kFetchWorker = 31,
  kFetchXmlHttpRequest = 32,
  kFetchXslt = 33,
};

// The areas a scheme may be exempt from policies for.
inline constexpr int32_t kCspExemptEverywhere = -1;
inline constexpr int32_t kCspExemptImages = 1;
inline constexpr int32_t kCspExemptStyleSheets = 2;
// Whether the scheme of `url` (of its inner URL for blob: and filesystem: URLs) is exempt for
// `area`: a scheme registered for kCspExemptEverywhere is exempt for every area.
bool IsSchemeExemptFromPolicy(const runtime_base::ParsedUrl& url, int32_t area);
// Registers (lower-case) `scheme` as exempt for `area`; for the embedder's own schemes and tests.
void RegisterSchemeExemptFromPolicy(const std::string& scheme, int32_t area);
void ClearSchemesExemptFromPolicy();

// Process-wide switches of the policy checks: stored nonces of script elements; nonce hiding,
// hashed attributes and the exempt-scheme rule for parser-inserted scripts; the address-space
// directive.
struct CspSwitches {
  bool stored_script_nonces = true;
  bool nonce_hiding_and_hashed_attributes = true;
  bool address_space = false;
};
CspSwitches& CspRuntimeSwitches();

// The request checks of one directive over a policy's lists: the AND of every list's answer (each
// is asked, so each refusing list reports), allowed at once for a scheme exempt everywhere.
using CspListVector = GcHeapVector<CspDirectiveList*>;
bool CheckMediaFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                          RedirectState redirect, ReportingMode reporting);
bool CheckConnectInLists(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                         RedirectState redirect, ReportingMode reporting);
bool CheckObjectFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                           RedirectState redirect, ReportingMode reporting);
bool CheckImageInLists(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                       RedirectState redirect, ReportingMode reporting);
bool CheckFontFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                         RedirectState redirect, ReportingMode reporting);
// Form targets: form-action alone, never default-src.
bool CheckFormAction(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                     RedirectState redirect, ReportingMode reporting);
bool CheckFrameFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                          RedirectState redirect, ReportingMode reporting);
bool CheckManifestFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                             RedirectState redirect, ReportingMode reporting);
bool CheckWorkerInLists(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                        RedirectState redirect, ReportingMode reporting);
bool CheckStyleFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                          const std::string& nonce, RedirectState redirect,
                          ReportingMode reporting);

// The source 'self' stands for: the policy's own scheme, host and port, no path, no wildcards.
using CspSelfSource = CspSource;

// A violation as its event and its report carry it; each number with its presence flag.
struct CspViolationRecord {
  RefString blocked_uri;
  bool has_column_number = false;
  int32_t column_number = 0;
  RefString disposition;
  RefString document_uri;
  RefString effective_directive;
  bool has_line_number = false;
  int32_t line_number = 0;
  RefString original_policy;
  RefString referrer;
  RefString sample;
  RefString source_file;
  bool has_status_code = false;
  uint16_t status_code = 0;
  RefString violated_directive;
};

// Fills `record` for a violation in `context` (see the .cc for the rules of each member).
// `source_url` and `source_line` (one-based, 0 for none) say where the refused content was.
void BuildViolationRecord(CspViolationRecord* record, Document* context,
                          CspDirectiveKind effective_kind, const runtime_base::ParsedUrl& blocked,
                          const RefString& policy_text, RedirectState redirect,
                          CspDisposition disposition, CspViolationType type,
                          const std::string& source_url, int32_t source_line, int32_t source_column,
                          const std::string& sample);
// How a violation names `url` to `context`: null for an invalid URL, the scheme alone for a URL
// without authority or of the data scheme, the URL without credentials and fragment when the
// context may see it, else its origin.
RefString ReportableUrl(Document* context, const runtime_base::ParsedUrl& url,
                        RedirectState redirect, CspDirectiveKind kind);
// Fires the securitypolicyviolation event of `record` at `element` when it is connected and of
// `context`, else at `context`.
void DeliverViolationEvent(Document* context, const CspViolationRecord& record, Element* element);
// The JSON report body of `record`, members in report order, zero numbers and an empty source
// file left out.
std::string ViolationReportBody(const CspViolationRecord& record);

// What the layers above the policy do for it: make the script-visible violation event, and post
// a report body to a URL for a document's frame.
using CspViolationEventMaker = Event* (*)(const CspViolationRecord& record);
using CspReportSender = void (*)(Document& document, const std::string& url,
                                 const std::string& body, bool cross_origin);
void SetCspViolationEventMaker(CspViolationEventMaker maker);
void SetCspReportSender(CspReportSender sender);

// The report bodies one policy has sent, kept whole: a body goes out once, a different one always.
class CspSentReports {
 public:
  // True (and kept) when `body` was not sent before.
  bool Insert(const std::string& body) { return bodies_.insert(body).second; }
  size_t size() const { return bodies_.size(); }

 private:
  std::unordered_set<std::string> bodies_;
};

// The two policy headers of a response; an empty text is no header.
struct CspResponseHeaders {
  std::string enforced;
  std::string report_only;
};

// The policy fields of a response: every Content-Security-Policy field (enforced) and every
// Content-Security-Policy-Report-Only field, several of one name joined by commas.
CspResponseHeaders CspHeadersFromFields(
    const std::vector<std::pair<std::string, std::string>>& fields);

struct CspHeaderEntry {
  RefString text;
  CspDisposition disposition = kCspEnforce;
  CspHeaderSource source = kCspResponseHeader;
};

class ContentSecurityPolicy final : public CspPolicyHooks, public DeliveredSecurityPolicy {
  KILN_GC_MIXIN(ContentSecurityPolicy)

 public:
  // The policy of `document`, made, bound and installed as its delivered policy on first use. A
  // document of a local scheme that shares its parent's policy gets one of its own, starting with
  // copies of the parent's lists.
  static ContentSecurityPolicy* For(Document& document);
  // A policy bound to nothing yet.
  static ContentSecurityPolicy* Create();
  // Whether the running script's world is an isolated world with a policy of its own, which
  // then stands in for the page's: the page's checks are skipped for it.
  static bool IsBypassedForCurrentWorld(v8::Isolate* isolate);
  ContentSecurityPolicy();
  ~ContentSecurityPolicy();

  void Trace(runtime_base::GcTracer* tracer) const;
  // The directive lists, the part of the trace each list's own trace reaches through the policy.
  void TracePolicyDirectiveChain(runtime_base::GcTracer* tracer) const;

  // Binds the policy to `document` (its self source becomes the document's origin) and delivers
  // the messages logged before, in order.
  void BindToDocument(Document* document);
  Document* OwnerDocument() const { return document_; }

  // Intake of policy texts.
  void AddPoliciesFromResponseHeaders(const CspResponseHeaders& headers);
  void AddPoliciesFromHeaderList(const std::vector<CspHeaderEntry>& list);
  void AddPoliciesFromHeaderValue(const RefString& text, CspDisposition disposition,
                                  CspHeaderSource source);
  // Splits `text` at commas into one directive list per piece (a report-only policy in a meta
  // element is refused with a warning). AddPolicyFromHeader is the same step.
  void ParseHeaderValue(const RefString& text, CspDisposition disposition, CspHeaderSource source);
  void AddPolicyFromHeader(const RefString& text, CspDisposition disposition,
                           CspHeaderSource source) {
    ParseHeaderValue(text, disposition, source);
  }
  // Every list's policy text and disposition, in order.
  std::vector<std::pair<RefString, CspDisposition>> HeaderList() const;
  // Every list as the embedder's navigation checks read it.
  std::vector<CspExportedPolicy> CopyPoliciesToClient() const;
  const GcHeapVector<CspDirectiveList*>& lists() const { return lists_; }

  void SetSelfFromOrigin(const runtime_base::SecurityOrigin& origin);
  void SetSelfFromUrl(const runtime_base::ParsedUrl& url);
  bool SelfProtocolMatches(std::string_view protocol) const;

  // Console: to the bound document, else kept until it is bound. With the document of a frame
  // (a refusal of framing, reported where the framing document can see it), to that document.
  void LogMessage(const std::string& text, int32_t level);
  void LogConsoleMessage(ConsoleMessage message, Document* frame_document);
  const std::vector<ConsoleMessage>& pending_console_messages() const { return pending_; }

  // Whether `element` may use its nonce: it has one, and no attribute name or value holds
  // "<script" or "<style" (a sign of injected markup). Counted on the page.
  bool IsNonceUsableOnElement(Element& element);

  // Inline content, AND over every list (each is asked).
  bool CheckInlineScript(Element* element, const std::string& context_url, const std::string& nonce,
                         int32_t line, const RefString& content, ReportingMode reporting,
                         ParserInsertion insertion);
  bool CheckInlineStyle(Element* element, const std::string& context_url, const std::string& nonce,
                        int32_t line, const RefString& content);
  bool CheckInlineEventHandler(Element* element, const RefString& content,
                               const std::string& context_url, int32_t line);
  bool CheckScriptUrl(Element* element, const RefString& content, const std::string& context_url,
                      int32_t line, ReportingMode reporting);
  // Whether a digest of `content` under one of `mask`'s algorithms is accepted by every list
  // (`inline_type` 1: an attribute, which needs 'unsafe-hashed-attributes').
  bool CheckInlineScriptHash(const RefString& content, int32_t inline_type, uint8_t mask) const;
  bool CheckInlineStyleHash(const RefString& content, uint8_t mask) const;

  bool CheckPluginType(const RefString& type, const RefString& type_attribute,
                       const runtime_base::ParsedUrl& url);
  // The document's policy, and for a plug-in document in a child frame its parent's too.
  static bool CheckPluginTypeForDocument(Document& document, const RefString& type,
                                         const RefString& type_attribute,
                                         const runtime_base::ParsedUrl& url,
                                         bool plugin_document = false);
  // Whether a response may be embedded under `parent_origin` by its embedding header.
  static bool AcceptsEmbedderPolicy(const runtime_base::ParsedUrl& response_url,
                                    const std::string& allow_header_value,
                                    const runtime_base::SecurityOrigin& parent_origin);
  // Whether scripts of an isolated world of `document` bypass its policy.
  static bool IsMainWorldExempt(Document* document);
  bool Subsumes(const ContentSecurityPolicy& other) const;

  // Requests.
  bool CheckRequest(FetchRequestContext kind, const runtime_base::ParsedUrl& url,
                    const std::string& nonce, const IntegrityMetadataSet& integrity,
                    ParserInsertion insertion, RedirectState redirect, ReportingMode reporting);
  bool CheckRequestWithoutIntegrity(FetchRequestContext kind, const runtime_base::ParsedUrl& url,
                                    RedirectState redirect, ReportingMode reporting);
  bool CheckScriptFromSource(const runtime_base::ParsedUrl& url, const std::string& nonce,
                             const IntegrityMetadataSet& integrity, ParserInsertion insertion,
                             RedirectState redirect, ReportingMode reporting);
  bool CheckWorkerFromSource(const runtime_base::ParsedUrl& url, RedirectState redirect,
                             ReportingMode reporting);
  bool CheckImageFromSource(const runtime_base::ParsedUrl& url, RedirectState redirect,
                            ReportingMode reporting);
  bool CheckConnectToSource(const runtime_base::ParsedUrl& url, RedirectState redirect,
                            ReportingMode reporting);
  bool CheckBaseUri(const runtime_base::ParsedUrl& url, ReportingMode reporting);
  // The base-URL check of `document`'s policy (allowed without one), for the document's base
  // element processing.
  static bool CheckBaseUrlOfDocument(Document& document, const runtime_base::ParsedUrl& url);
  bool CheckFrameAncestors(const CspFrameAncestry* frame, const runtime_base::ParsedUrl& url);
  void ReportMixedContent(const runtime_base::ParsedUrl& url, RedirectState redirect);

  // Diagnostics of a policy text (each one console message, security source).
  void WarnReportOnlyInMeta(const RefString& policy_text);
  void WarnReportOnlyWithoutEndpoints(const RefString& policy_text);
  void WarnValueIgnored(const RefString& name, const RefString& value);
  void WarnIgnoredInReportOnly(const RefString& name);
  void WarnIgnoredInMeta(const RefString& name);
  void WarnDuplicateDirective(const RefString& name);
  void WarnUnknownDirective(const RefString& name);
  void WarnDirectiveAsSourceExpression(const RefString& name, const RefString& expression);
  void WarnInvalidPluginType(const RefString& value);
  void WarnInvalidDirectiveValue(const RefString& name, const RefString& value);
  void WarnInvalidPathCharacter(const RefString& name, const RefString& value, char16_t character);
  void WarnInvalidSourceExpression(const RefString& name, const RefString& source);

  // Sends `record`'s report to `endpoints` (resolved against `base` when it is valid, else by
  // the document), once per distinct body.
  void SendViolationReport(const CspViolationRecord& record, Document* document,
                           const std::vector<std::string>& endpoints,
                           const runtime_base::ParsedUrl& base);
  const CspSentReports& sent_reports() const { return sent_reports_; }
  const RefString& eval_disabled_message() const { return eval_disabled_message_; }

  // CspPolicyHooks.
  const RefString& SelfScheme() const override { return self_protocol_; }
  CspSource* SelfSource() const override { return self_source_; }
  void ReportDirectiveAsSourceExpression(const RefString& directive_name,
                                         const RefString& source) override;
  void ReportInvalidSourceExpression(const RefString& directive_name,
                                     const RefString& source) override;
  void ReportInvalidPathCharacter(const RefString& directive_name, const RefString& path,
                                  char16_t character) override;
  void ReportInvalidMediaType(const RefString& entry) override;
  void CountFeatureUse(uint16_t feature) override;
  void ReportUnsupportedDirective(const RefString& text) override;
  void ReportInvalidDirectiveValue(const RefString& name, const RefString& value) override;
  void ReportDuplicateDirective(const RefString& name) override;
  void ReportInvalidInMeta(const RefString& name) override;
  void ReportInvalidInReportOnly(const RefString& name) override;
  void ReportValueIgnored(const RefString& name, const RefString& value) override;
  void ReportMissingReportUri(const RefString& policy_text) override;
  void LogToConsole(const std::string& text, ConsoleLevel level) override;
  void AddConsoleMessage(ConsoleMessage message) override;
  void ReportViolation(const CspViolationReport& report) override;
  runtime_base::ParsedUrl FallbackUrl() const override;
  bool RequestIntegrityDirectiveEnabled() const override {
    return CspRuntimeSwitches().nonce_hiding_and_hashed_attributes;
  }
  bool TreatAsPublicAddressEnabled() const override { return CspRuntimeSwitches().address_space; }

  // DeliveredSecurityPolicy.
  bool AllowsEvalSilently() const override;
  std::string EvalDisabledMessage() const override;
  bool AllowEval(const std::string& console_prefix, int32_t exception_status) override;
  bool ReportsEval() const override;
  bool AllowInlineScript(Element* element, const std::string& nonce, const RefString& source,
                         const std::string& context_url, int32_t line,
                         bool parser_inserted) override;
  bool AllowInlineStyle(Element* element, const RefString& source, const std::string& context_url,
                        int32_t line) override;
  bool AllowScriptFromUrl(const std::string& url, const std::string& nonce,
                          bool parser_inserted) override;
  bool AllowInlineEventHandler(Element* element, const RefString& source,
                               const std::string& context_url, int32_t line) override;
  bool AllowJavaScriptUrl(Element* element, const RefString& source, const std::string& context_url,
                          int32_t line) override;
  bool AllowObjectFromSource(const std::string& url) override;
  bool AllowConnectToSource(const std::string& url) override;
  bool AllowPluginTypeForDocument(const std::string& url, const std::string& mime_type,
                                  const std::string& declared_type) override;
  void MarkAndTrace(runtime_base::GcTracer* tracer) const override;

 private:
  Document* document_ = nullptr;
  GcHeapVector<CspDirectiveList*> lists_;
  std::vector<ConsoleMessage> pending_;
  CspSentReports sent_reports_;
  RefString eval_disabled_message_;
  RefString self_protocol_;
  CspSelfSource* self_source_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_CSP_CONTENT_SECURITY_POLICY_H_
