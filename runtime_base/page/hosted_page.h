// HostedPage and HostedFrame: a page of the main process and one of its frames as the session's
// services see them (the permission manager, the page preference records): the process host
// that renders them, whether the page is being destroyed, and per-page user data.
//
//   runtime_base::HostedPage* page = frame->GetPage();
//   int32_t process_id = frame->GetProcessHost()->GetId();
//   page->SetUserData(&kMyKey, std::make_unique<MyRecord>());
//
// Interfaces with a small concrete part (the user data): the page contents of the page processes
// implement them. Main thread only. A page owns its user data and destroys it with itself.

#ifndef RUNTIME_BASE_PAGE_HOSTED_PAGE_H_
#define RUNTIME_BASE_PAGE_HOSTED_PAGE_H_

#include <stdint.h>

#include <map>
#include <memory>

namespace runtime_base {

// The host of the child process that renders a page.
class PageProcessHost {
 public:
  virtual int32_t GetId() const = 0;

 protected:
  virtual ~PageProcessHost() = default;
};

class HostedPage {
 public:
  // Data a page carries for another part of the system, destroyed with the page.
  class UserData {
   public:
    virtual ~UserData() = default;
  };

  HostedPage();
  HostedPage(const HostedPage&) = delete;
  HostedPage& operator=(const HostedPage&) = delete;
  virtual ~HostedPage();

  // The host of the page's process; null while it has none.
  virtual PageProcessHost* GetProcessHost() = 0;
  // True while the page is being torn down.
  virtual bool IsBeingDestroyed() = 0;

  // The data stored under `key`, or null.
  UserData* GetUserData(const void* key) const;
  // Stores `data` under `key`, destroying what was there (null just removes it).
  void SetUserData(const void* key, std::unique_ptr<UserData> data);
  // Takes the data of `key` out without destroying it; null when there is none.
  std::unique_ptr<UserData> TakeUserData(const void* key);

 private:
  std::map<const void*, std::unique_ptr<UserData>> user_data_;
};

class HostedFrame {
 public:
  virtual PageProcessHost* GetProcessHost() = 0;
  virtual HostedPage* GetPage() = 0;

 protected:
  virtual ~HostedFrame() = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_HOSTED_PAGE_H_
