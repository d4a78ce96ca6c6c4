// PageReplyTarget: the target through which a page view answers the page's waiting channel
// messages: it sends a reply to the page while the page lives, and tells the reply events that
// still hold an answer when it goes.
//
//   PageReplyTarget target(contents);                 // one per page view
//   event->SetPendingReply(&target, MakeReply(request));
//   target.set_contents(nullptr);                      // the page is gone: later sends fail
//
// The answering events are ReplyEvents (app/api/binding/reply_event.h). Main thread only; the
// target does not own the page.

#ifndef APP_API_PAGE_PAGE_REPLY_TARGET_H_
#define APP_API_PAGE_PAGE_REPLY_TARGET_H_

#include <memory>

#include "runtime_base/ipc/reply_target.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PageReplyTarget final : public runtime_base::ReplyTarget {
 public:
  explicit PageReplyTarget(runtime_base::HostedPageContents* contents) : contents_(contents) {}
  ~PageReplyTarget() override = default;

  // Sends `message` to the page; false once the page is gone or its process has ended.
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    return contents_ != nullptr && contents_->Send(std::move(message));
  }
  // The page replies go to; null when it is gone, so every later send fails.
  void set_contents(runtime_base::HostedPageContents* contents) { contents_ = contents; }

 private:
  runtime_base::HostedPageContents* contents_;
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_REPLY_TARGET_H_
