/*
 * Ties PDF documents to the viewer page and translates between channel messages and named calls. A
 * valid, non-internal document of the PDF type gets a viewer address carrying its own address as
 * an escaped query value, and the controller is then created from such an internal address.
 * Messages in both directions share one shape, a name followed by a list of arguments. The support
 * object holds no data, so a single instance serves all callers.
 */
#include "app/api/plugins/document_viewer_support.h"

#include <ctype.h>

#include "app/api/plugins/document_viewer_resources.h"
#include "app/api/plugins/pdf_viewer_page.h"
#include "app/messages/host_message_kinds.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

// Escapes every byte but the unreserved ones, so the text is one query value.
std::string EscapeQueryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    // A negative char would be an invalid argument to isalnum and a bad index into kHex, hence the
    // unsigned byte. '%' is escaped as well, so "%41" becomes "%2541" and decoding once restores
    // the original text.
    const auto byte = static_cast<unsigned char>(c);
    if (isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      escaped.push_back(c);
      continue;
    }
    escaped.push_back('%');
    escaped.push_back(kHex[byte >> 4]);
    escaped.push_back(kHex[byte & 0xf]);
  }
  return escaped;
}

// The type without its parameters, in lower case.
std::string BareType(const std::string& mime_type) {
  std::string bare;
  // Without a ';' find gives npos and the whole text is kept. " Application/PDF; charset=binary"
  // becomes "application/pdf".
  for (const char c : mime_type.substr(0, mime_type.find(';'))) {
    if (c != ' ' && c != '\t')
      bare.push_back(static_cast<char>(tolower(static_cast<unsigned char>(c))));
  }
  return bare;
}

}  // namespace

bool DocumentViewerSupport::IsInternalAddress(const runtime_base::ParsedUrl& url) const {
  return url.is_valid() && url.SchemeIs(kInternalPageScheme);
}

runtime_base::ParsedUrl DocumentViewerSupport::InternalPageFor(
    const runtime_base::ParsedUrl& document, const std::string& mime_type) const {
  // Refusing internal addresses keeps the viewer from being wrapped in another viewer. The invalid
  // address returned here means that the document shows itself.
  if (!document.is_valid() || IsInternalAddress(document) ||
      BareType(mime_type) != kViewedDocumentType) {
    return runtime_base::ParsedUrl();
  }
  return DocumentViewerAddressFor(document);
}

std::unique_ptr<runtime_base::InternalPageController> DocumentViewerSupport::CreateController(
    const runtime_base::InternalPageProfile& profile, runtime_base::PageMessageRouter* router,
    const runtime_base::ParsedUrl& page_address) {
  if (!IsInternalAddress(page_address)) return nullptr;
  return CreateInternalPageController(profile, router, page_address);
}

bool DocumentViewerSupport::ReadNamedMessage(const runtime_base::HostMessage& message,
                                             std::string* name, base::ValueList* arguments) const {
  if (message.type() != ChannelMessage::kType) return false;
  ChannelMessage::Params fields;
  if (!ChannelMessage::Read(message, &fields) ||
      std::get<0>(fields) != base::ConvertUtf8ToWide(kDocumentViewerChannel)) {
    return false;
  }
  // (name, [arguments]): anything else on the channel is no named message.
  const base::ValueList& values = std::get<1>(fields);
  // `list` points into `fields`, which ends with this call, so its contents are cloned for the
  // caller. `name` may already be written when the list lookup fails; use the outputs only on
  // true.
  const base::ValueList* list = nullptr;
  if (values.size() != 2 || !values.LookupStringAt(0, name) || !values.LookupListAt(1, &list)) {
    KILN_LOG(base::kLogWarning) << "a page sent a named message that does not read; ignored";
    return false;
  }
  *arguments = std::move(*list->Clone());
  return true;
}

std::unique_ptr<runtime_base::HostMessage> DocumentViewerSupport::MakeScriptCall(
    int32_t routing_id, const std::string& name, const base::ValueList& arguments) const {
  base::ValueList values;
  values.AddString(name);
  // The list is nested, not spread out, giving for example ["kiln.resolveCallback", ["viewer-1"]];
  // cloning leaves the caller's list untouched.
  values.AddLast(arguments.Clone());
  return std::make_unique<ChannelDeliverMessage>(
      routing_id, false, base::ConvertUtf8ToWide(kDocumentViewerChannel), values);
}

DocumentViewerSupport* GetDocumentViewerSupport() {
  static DocumentViewerSupport support;
  return &support;
}

runtime_base::ParsedUrl DocumentViewerAddressFor(const runtime_base::ParsedUrl& document) {
  const std::string& text = document.text();
  const size_t hash = text.find('#');
  std::string address = std::string(kDocumentViewerAddress) + "?" + kDocumentViewerSourceKey + "=" +
                        EscapeQueryValue(std::string_view(text).substr(0, hash));
  if (hash != std::string::npos) address += text.substr(hash);
  return runtime_base::ParsedUrl(address);
}

}  // namespace app
