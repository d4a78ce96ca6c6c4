// The resource checks of a directive list, their violation messages and the reports they send.

#include <string>
#include <utility>
#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive_list.h"
#include "engine/html/csp/csp_directive_type.h"

namespace engine {
namespace {

// "<what> '<url>" then kViolatesText, the directive's text and kClosingText.
constexpr char kViolatesText[] = "' was refused: the Content Security Policy directive \"";
constexpr char kClosingText[] = "\" does not allow it.";
// An evaluation refused: "<prefix>: the ... directive \"<text>" then this.
constexpr char kNoUnsafeEvalText[] = "\" does not have 'unsafe-eval'.";
constexpr char kLineEnd[] = "\n";
constexpr char kReportOnlyPrefix[] = "Reported only, not enforced: ";
constexpr char kStrictDynamicNote[] =
    " With 'strict-dynamic' in the directive, its host and scheme sources do not count.";

// The refusal prefix of a URL check, by the type whose rule was broken.
const char* RefusalPrefix(int32_t effective_type) {
  switch (effective_type) {
    case kCspBaseUri:
      return "The base URL '";
    case kCspConnectSrc:
      return "The connection to '";
    case kCspFrameSrc:
      return "The frame of '";
    case kCspFontSrc:
      return "The font '";
    case kCspFormAction:
      return "Sending the form to '";
    case kCspImgSrc:
      return "The image '";
    case kCspManifestSrc:
      return "The manifest '";
    case kCspMediaSrc:
      return "The media '";
    case kCspObjectSrc:
      return "The plugin data '";
    case kCspScriptSrc:
      return "The script '";
    case kCspStyleSrc:
      return "The style sheet '";
    case kCspWorkerSrc:
      return "The worker script '";
  }
  return "";
}

int32_t HashBitOfIntegrityAlgorithm(int32_t algorithm) {
  switch (algorithm) {
    case kIntegritySha256:
      return kCspHashSha256;
    case kIntegritySha384:
      return kCspHashSha384;
    case kIntegritySha512:
      return kCspHashSha512;
  }
  return 0;
}

bool IsTrimmedNonceIn(const CspSourceList* directive, const RefString& nonce) {
  if (directive == nullptr || nonce.IsNull()) return false;
  std::u16string units = CspWidenText(nonce);
  size_t begin = 0;
  size_t end = units.size();
  while (begin < end && IsCspWhitespace(units[begin])) ++begin;
  while (end > begin && IsCspWhitespace(units[end - 1])) --end;
  if (begin == end) return false;
  RefString trimmed = MakeRefString16(units.data() + begin, static_cast<uint32_t>(end - begin));
  return directive->nonces().Contains(trimmed.record());
}

bool IsAlwaysAllowedFrameUrl(const runtime_base::ParsedUrl& url) {
  return url.SchemeIs(kCspAlwaysAllowedFrameScheme);
}

std::string Utf8(const RefString& text) { return RefStringToUtf8(text); }

RefString TypeNameText(int32_t type) {
  RefString name;
  MakeRefString(&name, DirectiveTypeName(type));
  return name;
}

}  // namespace

// Silent checks. ----------------------------------------------------------------------------------

bool CspDirectiveList::CheckSource(const CspSourceList* directive,
                                   const runtime_base::ParsedUrl& url, int32_t redirect_status,
                                   int32_t effective_type) const {
  if (directive == nullptr) return true;
  int32_t type = effective_type != 0 ? effective_type : directive->directive_type();
  if (url.is_empty()) return directive->Matches(policy_->FallbackUrl(), redirect_status, type);
  return directive->Matches(url, redirect_status, type);
}

bool CspDirectiveList::CheckAncestors(const CspSourceList* directive,
                                      const CspFrameAncestry* frame) const {
  if (frame == nullptr || directive == nullptr) return true;
  for (const CspFrameAncestry* ancestor = frame->ParentFrame(); ancestor != nullptr;
       ancestor = ancestor->ParentFrame()) {
    runtime_base::ParsedUrl origin_url(ancestor->SecurityOriginText());
    if (!directive->Matches(origin_url, kCspNotRedirected)) return false;
  }
  return true;
}

bool CspDirectiveList::CheckMediaType(const CspMediaTypeList* directive, const RefString& type,
                                      const RefString& type_attribute) const {
  if (directive == nullptr) return true;
  if (type_attribute.IsEmpty()) return false;
  std::u16string attribute = CspWidenText(type_attribute);
  size_t begin = 0;
  size_t end = attribute.size();
  while (begin < end && IsCspWhitespace(attribute[begin])) ++begin;
  while (end > begin && IsCspWhitespace(attribute[end - 1])) --end;
  if (attribute.substr(begin, end - begin) != CspWidenText(type)) return false;
  return directive->Allows(type);
}

bool CspDirectiveList::AreAllMatchingHashesPresent(const CspSourceList* directive,
                                                   const IntegrityMetadataSet& set) const {
  if (directive == nullptr || set.empty()) return false;
  bool all_present = true;
  set.ForEach([&](const RefString& digest_text, int32_t algorithm) {
    if (!all_present) return;
    int32_t bit = HashBitOfIntegrityAlgorithm(algorithm);
    std::vector<uint8_t> digest;
    if (!ParseBase64Digest(CspWidenText(digest_text), &digest)) {
      all_present = false;
      return;
    }
    CspHashValue value =
        CspHashValue::Make(bit, digest.data(), static_cast<uint32_t>(digest.size()));
    if (!directive->hashes().Contains(value)) all_present = false;
  });
  return all_present;
}

// Resource checks. --------------------------------------------------------------------------------

bool CspDirectiveList::AllowScriptFromSource(const runtime_base::ParsedUrl& url,
                                             const RefString& nonce,
                                             const IntegrityMetadataSet& integrity,
                                             int32_t parser_disposition, int32_t redirect_status,
                                             int32_t reporting) const {
  const CspSourceList* directive = OperativeDirective(kCspScriptSrc);
  if (IsTrimmedNonceIn(directive, nonce)) return true;
  // A script that another script inserted is trusted by 'strict-dynamic'.
  if (parser_disposition == kCspNotParserInserted &&
      (directive == nullptr || directive->allow_dynamic())) {
    return true;
  }
  if (AreAllMatchingHashesPresent(directive, integrity)) return true;
  // Note: both paths match by the script rules, so a default-src list with 'strict-dynamic'
  // refuses alike whether the check reports or not.
  if (reporting != kCspSendReport) {
    return CheckSource(directive, url, redirect_status, kCspScriptSrc);
  }
  if (directive == nullptr) return true;
  return CheckSourceAndReportViolation(directive, url, kCspScriptSrc, redirect_status);
}

bool CspDirectiveList::AllowStyleFromSource(const runtime_base::ParsedUrl& url,
                                            const RefString& nonce, int32_t redirect_status,
                                            int32_t reporting) const {
  const CspSourceList* directive = OperativeDirective(kCspStyleSrc);
  if (IsTrimmedNonceIn(directive, nonce)) return true;
  if (reporting != kCspSendReport) return CheckSource(directive, url, redirect_status);
  if (directive == nullptr) return true;
  return CheckSourceAndReportViolation(directive, url, kCspStyleSrc, redirect_status);
}

bool CspDirectiveList::AllowObjectFromSource(const runtime_base::ParsedUrl& url,
                                             int32_t redirect_status, int32_t reporting) const {
  if (IsAlwaysAllowedFrameUrl(url)) return true;
  const CspSourceList* directive = OperativeDirective(kCspObjectSrc);
  if (reporting != kCspSendReport) return CheckSource(directive, url, redirect_status);
  if (directive == nullptr) return true;
  return CheckSourceAndReportViolation(directive, url, kCspObjectSrc, redirect_status);
}

bool CspDirectiveList::AllowFrameFromSource(const runtime_base::ParsedUrl& url,
                                            int32_t redirect_status, int32_t reporting) const {
  if (IsAlwaysAllowedFrameUrl(url)) return true;
  const CspSourceList* directive = OperativeDirective(kCspFrameSrc);
  if (reporting != kCspSendReport) return CheckSource(directive, url, redirect_status);
  if (directive == nullptr) return true;
  return CheckSourceAndReportViolation(directive, url, kCspFrameSrc, redirect_status);
}

bool CspDirectiveList::AllowBaseUri(const runtime_base::ParsedUrl& url, int32_t redirect_status,
                                    int32_t reporting) const {
  bool allowed;
  if (reporting == kCspSendReport) {
    allowed = base_uri_ == nullptr ||
              CheckSourceAndReportViolation(base_uri_, url, kCspBaseUri, redirect_status);
  } else {
    allowed = CheckSource(base_uri_, url, redirect_status);
  }
  if (!allowed) return false;
  // Counted to learn how many pages default-src would break if it governed base URLs too.
  if (!CheckSource(default_src_, url, redirect_status, kCspBaseUri)) {
    policy_->CountFeatureUse(kCspBaseUriRefusedByDefaultSrcFeature);
  }
  return allowed;
}

bool CspDirectiveList::AllowWorkerFromSource(const runtime_base::ParsedUrl& url,
                                             int32_t redirect_status, int32_t reporting) const {
  const CspSourceList* scripts = script_src_ != nullptr ? script_src_ : default_src_;
  const CspSourceList* workers = worker_src_ != nullptr ? worker_src_ : scripts;
  if (workers == nullptr || workers->allow_dynamic()) return true;
  // Workers were once governed by child-src; a page that still relies on it keeps working.
  if (!CheckSource(workers, url, redirect_status, kCspWorkerSrc) && worker_src_ == nullptr &&
      child_src_ != nullptr && CheckSource(child_src_, url, redirect_status)) {
    policy_->CountDeprecation(kCspWorkerAllowedByChildSrcDeprecation);
    return true;
  }
  if (reporting == kCspSendReport) {
    return CheckSourceAndReportViolation(workers, url, kCspWorkerSrc, redirect_status);
  }
  return CheckSource(workers, url, redirect_status, kCspWorkerSrc);
}

// Check and report. -------------------------------------------------------------------------------

bool CspDirectiveList::CheckSourceAndReportViolation(const CspSourceList* directive,
                                                     const runtime_base::ParsedUrl& url,
                                                     int32_t effective_type,
                                                     int32_t redirect_status) const {
  if (CheckSource(directive, url, redirect_status, effective_type)) return true;
  std::string suffix;
  // 'strict-dynamic' only turns the URL rules off for scripts.
  if (directive->allow_dynamic() && effective_type == kCspScriptSrc) suffix = kStrictDynamicNote;
  std::string served_by = Utf8(directive->name());
  if (served_by != DirectiveTypeName(effective_type)) {
    suffix += std::string(" There is no '") + DirectiveTypeName(effective_type) +
              "' directive, so '" + served_by + "' applies.";
  }
  const runtime_base::ParsedUrl& blocked = url.is_empty() ? policy_->FallbackUrl() : url;
  std::string message = RefusalPrefix(effective_type) + blocked.text() + kViolatesText +
                        Utf8(directive->text()) + kClosingText + suffix + kLineEnd;
  ReportViolation(directive->text(), effective_type, message, blocked, redirect_status);
  return IsReportOnly();
}

bool CspDirectiveList::CheckAncestorsAndReportViolation(const CspSourceList* directive,
                                                        const CspFrameAncestry* frame,
                                                        const runtime_base::ParsedUrl& url) const {
  if (CheckAncestors(directive, frame)) return true;
  std::string message = "Showing '" + url.text() + "' in a frame" + kViolatesText +
                        Utf8(directive->text()) + kClosingText + kLineEnd;
  ReportViolationWithFrame(directive->text(), kCspFrameAncestors, message, url, frame);
  return IsReportOnly();
}

bool CspDirectiveList::CheckMediaTypeAndReportViolation(const CspMediaTypeList* directive,
                                                        const RefString& type,
                                                        const RefString& type_attribute,
                                                        const std::string& console_prefix) const {
  if (CheckMediaType(directive, type, type_attribute)) return true;
  std::string message = console_prefix + ": the Content Security Policy directive \"" +
                        Utf8(directive->text()) + kClosingText;
  if (type_attribute.IsEmpty()) {
    message +=
        " Under 'plugin-types' the element must name the plugin's media type in its 'type' "
        "attribute, as in <object type=\"application/pdf\">.";
  }
  message += kLineEnd;
  ReportViolation(directive->text(), kCspPluginTypes, message, runtime_base::ParsedUrl(),
                  kCspNotRedirected);
  return IsReportOnly();
}

bool CspDirectiveList::CheckRequestWithoutIntegrityAndReportViolation(
    int32_t request_context, const runtime_base::ParsedUrl& url, int32_t redirect_status) const {
  if (request_integrity_ == 0) return true;
  const char* word = nullptr;
  if ((request_integrity_ & kCspRequireSriForScript) != 0) {
    switch (request_context) {
      case kCspRequestImport:
      case kCspRequestScript:
        word = "script";
        break;
      case kCspRequestServiceWorker:
        word = "service worker";
        break;
      case kCspRequestSharedWorker:
        word = "shared worker";
        break;
      case kCspRequestWorker:
        word = "worker";
        break;
    }
  }
  if ((request_integrity_ & kCspRequireSriForStyle) != 0 && request_context == kCspRequestStyle) {
    word = "stylesheet";
  }
  if (word == nullptr) return true;
  std::string message = std::string("The ") + word + " '" + url.text() +
                        "' was refused: the 'require-sri-for' directive asks every " + word +
                        " to have an integrity attribute.";
  ReportViolation(TypeNameText(kCspRequireSriFor), kCspRequireSriFor, message, url,
                  redirect_status);
  return IsReportOnly();
}

bool CspDirectiveList::CheckEvalAndReportViolation(const CspSourceList* directive,
                                                   const std::string& console_prefix,
                                                   int32_t exception_status) const {
  if (directive == nullptr || directive->allow_eval()) return true;
  std::string suffix;
  if (directive == default_src_) {
    suffix = " There is no 'script-src' directive, so 'default-src' applies.";
  }
  std::string message = console_prefix + ": the Content Security Policy directive \"" +
                        Utf8(directive->text()) + kNoUnsafeEvalText + suffix + kLineEnd;
  ReportEvalViolation(directive->text(), kCspScriptSrc, message, runtime_base::ParsedUrl(),
                      exception_status);
  if (IsReportOnly()) return true;
  policy_->DidBlockScriptExecution(directive->text());
  return false;
}

bool CspDirectiveList::CheckInlineAndReportViolation(const CspSourceList* directive,
                                                     const std::string& console_prefix,
                                                     Element* element, const RefString& source,
                                                     const std::string& context_url,
                                                     int32_t context_line, bool is_script,
                                                     const RefString& hash_text) const {
  if (directive->AllowsAllInline()) return true;
  std::string suffix;
  if (directive->allow_inline() && directive->HasHashOrNonce()) {
    suffix =
        " Its 'unsafe-inline' does not count, because the directive also lists a hash or a "
        "nonce.";
  } else {
    suffix = " To allow it, the directive needs 'unsafe-inline', the hash '" + Utf8(hash_text) +
             "' or a nonce ('nonce-...').";
    if (directive == default_src_) {
      suffix += std::string(" There is no '") + (is_script ? "script" : "style") +
                "-src' directive, so 'default-src' applies.";
    }
  }
  std::string message = console_prefix + ": the Content Security Policy directive \"" +
                        Utf8(directive->text()) + kClosingText + suffix + kLineEnd;
  ReportViolationWithLocation(directive->text(), is_script ? kCspScriptSrc : kCspStyleSrc, message,
                              runtime_base::ParsedUrl(), context_url, context_line, element,
                              directive->report_sample() ? Utf8(source) : std::string());
  if (IsReportOnly()) return true;
  if (is_script) policy_->DidBlockScriptExecution(directive->text());
  return false;
}

// Reports. ----------------------------------------------------------------------------------------

std::string CspDirectiveList::ConsoleText(const std::string& message) const {
  return IsReportOnly() ? kReportOnlyPrefix + message : message;
}

void CspDirectiveList::SendConsoleMessage(std::string text, const std::string& url, int32_t line,
                                          const CspFrameAncestry* frame, bool to_frame) const {
  ConsoleMessage console;
  console.source = kConsoleSourceSecurity;
  console.level = kConsoleLevelError;
  console.text = std::move(text);
  console.url = url;
  console.line = line;
  if (to_frame) {
    policy_->LogToFrameConsole(std::move(console), frame);
  } else {
    policy_->AddConsoleMessage(std::move(console));
  }
}

CspViolationReport CspDirectiveList::MakeReport(const RefString& directive_text,
                                                int32_t effective_type, const std::string& message,
                                                const runtime_base::ParsedUrl& blocked_url) const {
  CspViolationReport report;
  report.directive_text = directive_text;
  report.effective_type = effective_type;
  report.message = message;
  report.blocked_url = blocked_url.text();
  for (const RefString& endpoint : report_endpoints_) report.endpoints.push_back(Utf8(endpoint));
  report.header = header_;
  report.header_type = header_type_;
  return report;
}

void CspDirectiveList::ReportViolation(const RefString& directive_text, int32_t effective_type,
                                       const std::string& message,
                                       const runtime_base::ParsedUrl& blocked_url,
                                       int32_t redirect_status) const {
  SendConsoleMessage(ConsoleText(message), std::string(), -1, nullptr, false);
  CspViolationReport report = MakeReport(directive_text, effective_type, message, blocked_url);
  report.message = ConsoleText(message);
  report.violation_type = kCspUrlViolation;
  report.redirect_status = redirect_status;
  policy_->ReportViolation(report);
}

void CspDirectiveList::ReportViolationWithFrame(const RefString& directive_text,
                                                int32_t effective_type, const std::string& message,
                                                const runtime_base::ParsedUrl& blocked_url,
                                                const CspFrameAncestry* frame) const {
  SendConsoleMessage(ConsoleText(message), std::string(), -1, frame, true);
  CspViolationReport report = MakeReport(directive_text, effective_type, message, blocked_url);
  report.message = ConsoleText(message);
  report.violation_type = kCspUrlViolation;
  report.frame = frame;
  report.redirect_status = kCspRedirected;
  policy_->ReportViolation(report);
}

void CspDirectiveList::ReportViolationWithLocation(
    const RefString& directive_text, int32_t effective_type, const std::string& message,
    const runtime_base::ParsedUrl& blocked_url, const std::string& context_url,
    int32_t context_line, Element* element, const std::string& sample) const {
  // The console counts lines from 0, reports from 1.
  SendConsoleMessage(ConsoleText(message), context_url, context_line, nullptr, false);
  CspViolationReport report = MakeReport(directive_text, effective_type, message, blocked_url);
  report.message = ConsoleText(message);
  report.violation_type = kCspInlineViolation;
  report.source_url = context_url;
  report.source_line = context_line + 1;
  report.redirect_status = kCspNotRedirected;
  report.element = element;
  report.sample = sample;
  policy_->ReportViolation(report);
}

void CspDirectiveList::ReportEvalViolation(const RefString& directive_text, int32_t effective_type,
                                           const std::string& message,
                                           const runtime_base::ParsedUrl& blocked_url,
                                           int32_t exception_status) const {
  // An exception the caller raises tells the author already; only the report goes out then.
  if (IsReportOnly() || exception_status == kCspNoException) {
    SendConsoleMessage(ConsoleText(message), std::string(), -1, nullptr, false);
  }
  CspViolationReport report = MakeReport(directive_text, effective_type, message, blocked_url);
  report.violation_type = kCspEvalViolation;
  report.redirect_status = kCspRedirected;
  policy_->ReportViolation(report);
}

}  // namespace engine
