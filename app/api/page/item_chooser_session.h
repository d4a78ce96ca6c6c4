// ItemChooserSession: a page view's answer to its page's request to pick one item from a list
// that the page side fills over time. The view's script picks through an event carrying the items
// and a reply function, or the session answers by itself.
//
//   auto session = std::make_unique<app::ItemChooserSession>(view, reply);  // reply(code, id)
//   session->AddItem("item-7", u"Desk lamp");
//   session->OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
//   ...a listener: view.on('item-chooser-discovered', (event, items, choose) => {
//         event.preventDefault(); choose(items[0].entryKey); })
//
// Answers: an idle or failed discovery, and a cancelled one, answer nothing chosen. A discovery
// that found nothing answers look again five times, then nothing chosen. One that found items
// emits kChooserEvent with the items (objects with kItemNameKey and kItemIdKey, in the order
// added) and a reply function; unless a listener prevented the event the first item is chosen at
// once. The reply function, called with a string, chooses that id (an empty one answers nothing
// chosen); called without one, or collected uncalled, it answers nothing chosen, so a prevented
// request is always answered. Deleting the session (its page went) answers every prevented
// request still waiting with nothing chosen. Each request is answered at most once.
//
// The owner must outlive the session. Main thread only.

#ifndef APP_API_PAGE_ITEM_CHOOSER_SESSION_H_
#define APP_API_PAGE_ITEM_CHOOSER_SESSION_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/script_exposed_object.h"
#include "runtime_base/page/item_chooser.h"

namespace app {

struct ChooserItem {
  std::string id;
  std::u16string display_name;
};

class ItemChooserSession final : public runtime_base::ItemChooser {
 public:
  static constexpr char kChooserEvent[] = "item-chooser-discovered";
  static constexpr char kItemNameKey[] = "entryTitle";
  static constexpr char kItemIdKey[] = "entryKey";
  // Discoveries without items that answer look again before the session gives up.
  static constexpr int32_t kLookAgainLimit = 5;

  ItemChooserSession(ScriptExposedObject* owner, runtime_base::ChooserReply reply);
  ItemChooserSession(const ItemChooserSession&) = delete;
  ItemChooserSession& operator=(const ItemChooserSession&) = delete;
  ~ItemChooserSession() override;

  // runtime_base::ItemChooser.
  void AddItem(const std::string& id, const std::u16string& display_name) override;
  void OnDiscoveryState(int32_t state) override;
  void OnDiscoveryEvent(int32_t event) override;

  const std::vector<ChooserItem>& items() const { return items_; }

  // One request put to the script; answered once.
  class PendingChoice;

 private:
  // Emits the event with the items and a reply function for `pending`; whether a listener
  // prevented it (false without a wrapper).
  bool EmitChooserEvent(const std::shared_ptr<PendingChoice>& pending);

  std::vector<ChooserItem> items_;
  ScriptExposedObject* owner_;
  runtime_base::ChooserReply reply_;
  int32_t empty_answers_ = 0;
  // Prevented requests that may still wait for the script.
  std::vector<std::weak_ptr<PendingChoice>> waiting_;
};

}  // namespace app

#endif  // APP_API_PAGE_ITEM_CHOOSER_SESSION_H_
