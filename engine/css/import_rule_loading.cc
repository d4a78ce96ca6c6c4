// The download of an import rule's sheet: the request with its cycle check, the finished
// notification and the sheet built from it.

#include <string>
#include <utility>

#include "engine/css/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/style_rule.h"
#include "engine/css/style_sheet_resource.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

namespace {

// Feature-use counts of the URLs of sheets on an import chain.
constexpr uint16_t kImportChainUrlWithStrippedWhitespace = 1768;
constexpr uint16_t kImportChainUrlWithStrippedWhitespaceAndLessThan = 1770;
constexpr uint16_t kImportChainUrlPlain = 1771;

// Whether the text holds the tabs or line breaks URL parsing strips.
bool HasStrippedWhitespace(const std::string& text) {
  return text.find_first_of("\t\n\r") != std::string::npos;
}

void CountChainUrl(Document& document, const std::string& text) {
  if (HasStrippedWhitespace(text)) {
    document.CountFeatureUse(kImportChainUrlWithStrippedWhitespace);
    if (text.find('<') != std::string::npos) {
      document.CountFeatureUse(kImportChainUrlWithStrippedWhitespaceAndLessThan);
    }
  } else {
    document.CountFeatureUse(kImportChainUrlPlain);
  }
}

// The bits of StyleEngineState::reported_import_refusals.
constexpr uint8_t kReportedTooDeep = 0x01;
constexpr uint8_t kReportedTooMany = 0x02;

// Tells the console of the first refusal under one bound; later ones under it are silent, so a
// sheet tree that keeps asking for more does not flood the console.
void ReportRefusedImport(Document& document, uint8_t bound, const std::string& url) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr || (state->reported_import_refusals() & bound) != 0) return;
  state->set_reported_import_refusals(state->reported_import_refusals() | bound);
  // A long URL (a data URL) is shortened: its start names it well enough.
  constexpr size_t kShownUrlBytes = 200;
  std::string shown = url.size() > kShownUrlBytes ? url.substr(0, kShownUrlBytes) + "..." : url;
  std::string text = "The style sheet '" + shown + "' was not loaded: it is imported ";
  if (bound == kReportedTooDeep) {
    text += "more than " + std::to_string(kMaxImportDepth) + " levels deep";
  } else {
    text += "after the document's " + std::to_string(kMaxImportRequestsPerDocument) +
            " imported style sheets";
  }
  text += "; further imports past this bound are refused without a message.";
  document.AddConsoleMessage({kConsoleSourceRendering, kConsoleLevelWarning, std::move(text)});
}

}  // namespace

void ImportRuleLoader::OnSheetFinished(const RefString& url,
                                       const runtime_base::ParsedUrl& base_url,
                                       int32_t referrer_policy, const RefString& charset,
                                       StyleSheetResource* resource) {
  rule_->OnSheetLoaded(url, base_url, referrer_policy, charset, resource);
}

void StyleRuleImport::RequestSheet() {
  if (parent_sheet_ == nullptr) return;
  Document* document = parent_sheet_->SingleOwnerDocument();
  StyleSheetFetcher* fetcher = GetStyleSheetFetcher();
  if (document == nullptr || fetcher == nullptr || !fetcher->HasLoader(*document)) return;

  const StyleParserContext* context = parent_sheet_->context();
  std::string href = RefStringToUtf8(href_);
  runtime_base::ParsedUrl document_url(document->url());
  runtime_base::ParsedUrl resolved = context != nullptr && context->base_url().is_valid()
                                         ? context->base_url().Resolve(href)
                                         : document_url.Resolve(href);
  if (!resolved.is_valid()) return;

  // A sheet never imports itself or a sheet above it on the chain.
  uint32_t depth = 0;
  for (ParsedStyleSheet* sheet = parent_sheet_; sheet != nullptr; sheet = sheet->ParentSheet()) {
    ++depth;
    const StyleParserContext* sheet_context = sheet->context();
    if (sheet_context != nullptr && sheet_context->base_url().is_valid() &&
        sheet_context->base_url().text() == resolved.text()) {
      return;
    }
    std::string own_text = RefStringToUtf8(sheet->url());
    runtime_base::ParsedUrl own = document_url.Resolve(own_text);
    if (!own.is_valid()) continue;
    CountChainUrl(*document, own_text);
    if (own.text() == resolved.text()) return;
  }

  // Note: both bounds are checked after the cycle check, so a cycle is never reported as one.
  if (depth > kMaxImportDepth) {
    ReportRefusedImport(*document, kReportedTooDeep, resolved.text());
    return;
  }
  if (StyleEngineState* state = document->style_engine()) {
    if (state->import_requests() >= kMaxImportRequestsPerDocument) {
      ReportRefusedImport(*document, kReportedTooMany, resolved.text());
      return;
    }
    state->CountImportRequest();
  }

  StyleSheetRequest request;
  request.url = resolved;
  MakeRefString(&request.url_text, resolved.text().c_str());
  request.initiator = kImportInitiatorName;
  if (context != nullptr) request.charset = context->charset();
  StyleSheetResource* resource = fetcher->FetchStyleSheetResource(*document, request);
  if (resource == nullptr) return;
  pending_resource_ = resource;
  HeapWriteBarrier(this, pending_resource_);
  // A sheet whose owners already heard it loaded is loading again.
  parent_sheet_->NotifyImportStarted();
  loading_ = true;
  // A resource that has already finished tells the loader at once.
  resource->AddClient(loader_);
}

void StyleRuleImport::OnSheetLoaded(const RefString& url, const runtime_base::ParsedUrl& base_url,
                                    int32_t referrer_policy, const RefString& charset,
                                    StyleSheetResource* resource) {
  if (imported_sheet_ != nullptr) imported_sheet_->DetachOwnerRule();

  const StyleParserContext* context = StyleParserContext::Default();
  Document* document = nullptr;
  if (parent_sheet_ != nullptr) {
    document = parent_sheet_->SingleOwnerDocument();
    if (parent_sheet_->context() != nullptr) context = parent_sheet_->context();
  }
  const StyleParserContext* derived =
      StyleParserContext::CreateDerived(*context, base_url, referrer_policy, charset, document);
  imported_sheet_ = ParsedStyleSheet::Create(this, url, derived);
  HeapWriteBarrier(this, imported_sheet_);
  // An error body is not a style sheet (it may not even be one the document could read): a
  // failed download gives an empty sheet, and the parent records the failure below.
  if (!resource->IsError()) imported_sheet_->ParseResourceText(*resource);

  loading_ = false;
  if (parent_sheet_ != nullptr) {
    parent_sheet_->OnImportFinished(*resource);
    parent_sheet_->NotifyLoadCompleted();
  }
}

void StyleRuleImport::CancelLoad() {
  if (pending_resource_ != nullptr) {
    pending_resource_->RemoveClient(loader_);
    pending_resource_ = nullptr;
  }
  loading_ = false;
}

}  // namespace engine
