/*
 * Ends a notification along one path: a report goes to the sink, Destroy takes the object off its
 * host's list, and the destructor sends the final report. The raw pointers in live_ carry
 * ownership, because CreateNotification releases the new object into that list. Whatever deletes
 * an entry must therefore also unlist it.
 */
#include "app/services/notifications/desktop_notification.h"

#include <algorithm>
#include <utility>

namespace app {

DesktopNotification::DesktopNotification(NotificationEventSink* sink, NotificationHost* host)
    : sink_(sink), host_(host) {}

DesktopNotification::~DesktopNotification() {
  if (sink_ != nullptr) sink_->Destroyed();
  weak_links_.Invalidate();
  // Released only after the Destroyed report, since sink_ may point at this very object.
  owned_sink_.reset();
}

void DesktopNotification::TakeSink(std::unique_ptr<NotificationEventSink> sink) {
  sink_ = sink.get();
  owned_sink_ = std::move(sink);
}

void DesktopNotification::NotifyClicked() {
  if (sink_ != nullptr) sink_->Clicked();
  Destroy();
}

void DesktopNotification::NotifyClosed() {
  if (sink_ != nullptr) sink_->Closed();
  Destroy();
}

void DesktopNotification::NotifyFailed() {
  if (sink_ != nullptr) sink_->Failed();
  Destroy();
}

void DesktopNotification::Destroy() {
  if (host_ != nullptr) host_->Forget(this);
  delete this;
}

NotificationHost::~NotificationHost() {
  // Moved out first, so a Forget during the loop searches live_ and not the vector being walked.
  std::vector<DesktopNotification*> live = std::move(live_);
  live_.clear();
  for (DesktopNotification* notification : live) delete notification;
}

base::WeakLink<DesktopNotification> NotificationHost::CreateNotification(
    NotificationEventSink* sink) {
  DesktopNotification* notification = MakeNotification(sink).release();
  live_.push_back(notification);
  return notification->GetWeakLink();
}

void NotificationHost::Forget(DesktopNotification* notification) {
  auto it = std::find(live_.begin(), live_.end(), notification);
  if (it != live_.end()) live_.erase(it);
}

}  // namespace app
