// PreferenceListReceiver: keeps the latest preference list that the main side broadcasts to
// every page process (control message 0x2b0038).
//
//   app::PreferenceListReceiver receiver;
//   thread->AddObserver(&receiver);          // the page client does this at process start
//   const base::ValueList* list = receiver.list();   // null until the first list
//
// A list that does not read flags its message and leaves the held list as it was. Page side's
// main thread; the receiver owns its copy of the list.

#ifndef APP_HOST_PAGE_SIDE_PREFERENCE_LIST_RECEIVER_H_
#define APP_HOST_PAGE_SIDE_PREFERENCE_LIST_RECEIVER_H_

#include <memory>

#include "base/values/value_list.h"
#include "runtime_base/ipc/page_process_thread.h"

namespace app {

class PreferenceListReceiver final : public runtime_base::HostMessageObserver {
 public:
  PreferenceListReceiver() = default;
  PreferenceListReceiver(const PreferenceListReceiver&) = delete;
  PreferenceListReceiver& operator=(const PreferenceListReceiver&) = delete;
  ~PreferenceListReceiver() override = default;

  // True for 0x2b0038 (read or not), false for every other type.
  bool OnControlMessageReceived(const runtime_base::HostMessage& message) override;

  // The held list becomes a deep copy of `list`.
  void SetList(const base::ValueList& list);
  const base::ValueList* list() const { return list_.get(); }

 private:
  void OnPreferenceList(const base::ValueList& list) { SetList(list); }

  std::unique_ptr<base::ValueList> list_;
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_PREFERENCE_LIST_RECEIVER_H_
