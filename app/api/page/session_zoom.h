// The zoom levels of a session's pages: the session's ZoomService fed from and written back to
// the partition's preference store (PartitionZoomStore), so that the levels of hosts are kept
// across restarts; and the PageZoomRecord of one page contents, kept with the contents so that
// every view of the page shares it.
//
//   runtime_base::ZoomService* zoom = app::GetSessionZoomService(session);   // store attached
//   app::PageZoomRecord* record = app::EnsurePageZoomRecord(contents, session);
//   record->SetLevel(2.0);              // the page's host now shows 2.0, in the session's file
//   double level = app::AnswerZoomRequest(record, &requested);   // a page's zoom request
//
// Main thread only. The record lives as long as the contents; the session must outlive the
// contents (a page view holds a use of it).

#ifndef APP_API_PAGE_SESSION_ZOOM_H_
#define APP_API_PAGE_SESSION_ZOOM_H_

#include "app/api/page/page_zoom_record.h"
#include "app/api/session/session_context.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/zoom_service.h"

namespace app {

// The session's zoom service, with its levels loaded from the partition's store and their changes
// written back (set up on the first call).
runtime_base::ZoomService* GetSessionZoomService(SessionContext* session);

// The record kept with `contents`, made over `session`'s zoom service when there is none yet and
// `session` is given; null when there is none and no session.
PageZoomRecord* EnsurePageZoomRecord(runtime_base::HostedPageContents* contents,
                                     SessionContext* session);

// A page's zoom request: sets `*requested` as the view's level when given (null: only asks),
// then answers the level in force, which the held mode keeps at its own level.
double AnswerZoomRequest(PageZoomRecord* record, const double* requested);

}  // namespace app

#endif  // APP_API_PAGE_SESSION_ZOOM_H_
