/*
 * Runs the integrity checks with a fresh message collector for each call, then hands what was
 * collected to the document whether the check passed or failed, so that callers see only the
 * verdict.
 */
#include "engine/html/csp/document_integrity.h"

#include <string>
#include <utility>

#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

void ReportTo(Document* document, IntegrityMessages& messages) {
  if (document == nullptr) return;
  for (uint16_t feature : messages.features) document->CountFeatureUse(feature);
  for (std::string& text : messages.console_errors) {
    // The texts are moved out, which leaves `messages` spent; both callers drop it right after
    // this call.
    document->AddConsoleMessage({kConsoleSourceSecurity, kConsoleLevelError, std::move(text)});
  }
}

}  // namespace

bool CheckIntegrityForDocument(const IntegrityMetadataSet& set, Document& document,
                               const void* data, size_t size, std::string_view url,
                               runtime_base::FetchResponseType response_type) {
  IntegrityMessages messages;
  bool passed = CheckIntegrityMetadata(set, response_type, data, size, url, &messages);
  ReportTo(&document, messages);
  return passed;
}

bool CheckIntegrityAttribute(std::string_view integrity, Document* document,
                             runtime_base::FetchResponseType response_type, const void* data,
                             size_t size, std::string_view url) {
  IntegrityMessages messages;
  // The argument order and the IntegrityMessages pointer select the collecting overload here, so
  // this call does not recurse.
  bool passed = CheckIntegrityAttribute(integrity, response_type, data, size, url, &messages);
  ReportTo(document, messages);
  return passed;
}

}  // namespace engine
