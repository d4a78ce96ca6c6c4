// The timers a document runs for its page: the page client's notice and the layout timer.

#include "base/callback/code_location.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"

namespace engine {

void Document::SchedulePageClientNotification() {
  if (frame_ == nullptr || !DomServices::Current().frame->HasPage(frame_)) return;
  if (parsing_state_ != kParsingStateFinished || page_client_notification_timer_.IsActive()) return;
  // A fresh task: whatever asked finishes its own work before the page hears of it.
  page_client_notification_timer_.Start(base::Duration(), KILN_FROM_HERE);
}

void Document::DidAssociateFormControl() { SchedulePageClientNotification(); }

void Document::PageClientNotificationTimerFired() {
  if (frame_ == nullptr) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (frames.HasPage(frame_)) frames.NotifyPageClient(frame_);
}

void Document::LayoutTimerFired() { RunStyleAndLayoutUpdate(); }

}  // namespace engine
