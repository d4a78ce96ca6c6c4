// DocumentViewerSupport: the application's internal pages as the page contents sees them. The
// internal scheme "kilnui"; a PDF document (by the type its server gave) is shown by the document
// viewer page, kilnui://doc-viewer/?src=<the document's address, escaped>#<its fragment>; the
// internal-page factory is CreateInternalPageController (app/api/plugins/pdf_viewer_page.h);
// the page's named messages are its channel messages on kDocumentViewerChannel (ChannelMessage,
// routed to its main frame, with the name and the list of arguments), and a call into its script
// is a message on the same channel delivered to the main frame (not to its children), with the
// function's dotted name and its arguments, which the viewer's messages.js calls. A message on the
// channel that does not read so is logged and left to the view like any channel message.
//
//   runtime_base::InternalPageSupport* before =
//       runtime_base::SetInternalPageSupport(app::GetDocumentViewerSupport());
//
// Stateless; main thread.

#ifndef APP_API_PLUGINS_DOCUMENT_VIEWER_SUPPORT_H_
#define APP_API_PLUGINS_DOCUMENT_VIEWER_SUPPORT_H_

#include <memory>
#include <string>

#include "runtime_base/page/internal_page_support.h"

namespace app {

inline constexpr char kInternalPageScheme[] = "kilnui";
// The page channel the viewer's named messages travel on, both ways: (name, [arguments]).
inline constexpr char kDocumentViewerChannel[] = "document-viewer";
// The document type the viewer shows.
inline constexpr char kViewedDocumentType[] = "application/pdf";

class DocumentViewerSupport final : public runtime_base::InternalPageSupport {
 public:
  bool IsInternalAddress(const runtime_base::ParsedUrl& url) const override;
  runtime_base::ParsedUrl InternalPageFor(const runtime_base::ParsedUrl& document,
                                          const std::string& mime_type) const override;
  std::unique_ptr<runtime_base::InternalPageController> CreateController(
      const runtime_base::InternalPageProfile& profile, runtime_base::PageMessageRouter* router,
      const runtime_base::ParsedUrl& page_address) override;
  bool ReadNamedMessage(const runtime_base::HostMessage& message, std::string* name,
                        base::ValueList* arguments) const override;
  std::unique_ptr<runtime_base::HostMessage> MakeScriptCall(
      int32_t routing_id, const std::string& name, const base::ValueList& arguments) const override;
};

// The process's one support.
DocumentViewerSupport* GetDocumentViewerSupport();

// The viewer page's address for the document `document`.
runtime_base::ParsedUrl DocumentViewerAddressFor(const runtime_base::ParsedUrl& document);

}  // namespace app

#endif  // APP_API_PLUGINS_DOCUMENT_VIEWER_SUPPORT_H_
