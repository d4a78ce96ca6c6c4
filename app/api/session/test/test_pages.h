// TestPage and TestFrame: hosted pages and frames for tests, with a settable process id and
// being-destroyed flag.
//
//   app::TestPage page(/*process_id=*/7);
//   app::TestFrame frame(&page);
//   app::PagePreferences::CreateFromValues(&page, {});   // now FindPageByProcessId(7) finds it

#ifndef APP_API_SESSION_TEST_TEST_PAGES_H_
#define APP_API_SESSION_TEST_TEST_PAGES_H_

#include <stdint.h>

#include "runtime_base/page/hosted_page.h"

namespace app {

class TestProcessHost : public runtime_base::PageProcessHost {
 public:
  explicit TestProcessHost(int32_t id) : id_(id) {}
  int32_t GetId() const override { return id_; }

 private:
  int32_t id_;
};

class TestPage : public runtime_base::HostedPage {
 public:
  explicit TestPage(int32_t process_id) : host_(process_id) {}
  runtime_base::PageProcessHost* GetProcessHost() override { return &host_; }
  bool IsBeingDestroyed() override { return being_destroyed_; }
  void set_being_destroyed(bool value) { being_destroyed_ = value; }
  TestProcessHost* host() { return &host_; }

 private:
  TestProcessHost host_;
  bool being_destroyed_ = false;
};

class TestFrame : public runtime_base::HostedFrame {
 public:
  explicit TestFrame(TestPage* page) : page_(page) {}
  runtime_base::PageProcessHost* GetProcessHost() override { return page_->host(); }
  runtime_base::HostedPage* GetPage() override { return page_; }

 private:
  TestPage* page_;
};

}  // namespace app

#endif  // APP_API_SESSION_TEST_TEST_PAGES_H_
