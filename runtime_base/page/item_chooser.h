// ItemChooser: what a page's request to pick one item from a list that fills over time talks to.
// The page side adds the items it discovers and reports the state of the discovery; the chooser
// answers once through the reply it was made with, as a ChooserReplyCode and the chosen item's
// id.
//
//   chooser->AddItem("item-7", u"Desk lamp");
//   chooser->OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
//   // reply.Run(runtime_base::kChooserItemChosen, "item-7") when the user picked it
//
// Who makes the chooser owns it and deletes it when the page goes. Main thread only.

#ifndef RUNTIME_BASE_PAGE_ITEM_CHOOSER_H_
#define RUNTIME_BASE_PAGE_ITEM_CHOOSER_H_

#include <stdint.h>

#include <string>

#include "base/callback/callback.h"

namespace runtime_base {

enum ChooserReplyCode : int32_t {
  kChooserNothingChosen = 1,
  kChooserItemChosen = 2,
  kChooserLookAgain = 3,
};

// Discovery states and events.
inline constexpr int32_t kChooserStateIdle = 0;
inline constexpr int32_t kChooserStateFailed = 1;
inline constexpr int32_t kChooserStateScanning = 2;
inline constexpr int32_t kChooserDiscoveryCancelled = 0;
inline constexpr int32_t kChooserDiscoveryStarted = 1;
inline constexpr int32_t kChooserDiscoveryFound = 2;

// (reply code, item id); may run more than once (look again, then a choice).
using ChooserReply = base::Callback<void(int32_t, std::string)>;

class ItemChooser {
 public:
  virtual ~ItemChooser() = default;
  virtual void AddItem(const std::string& id, const std::u16string& display_name) = 0;
  virtual void OnDiscoveryState(int32_t state) = 0;
  virtual void OnDiscoveryEvent(int32_t event) = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_ITEM_CHOOSER_H_
