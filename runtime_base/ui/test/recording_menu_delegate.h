// RecordingMenuDelegate: a menu delegate for tests whose answers are tables and which records the
// commands it runs.
//
//   runtime_base::test::RecordingMenuDelegate delegate;
//   delegate.accelerators[7] = {79, runtime_base::kAcceleratorControl, 0};
//   delegate.disabled.insert(8);
//   runtime_base::MenuItemsModel model(&delegate);
//   ... delegate.executed == {{7, 0}}
//
// Every command is enabled and visible unless listed; checked only when listed.

#ifndef RUNTIME_BASE_UI_TEST_RECORDING_MENU_DELEGATE_H_
#define RUNTIME_BASE_UI_TEST_RECORDING_MENU_DELEGATE_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "runtime_base/ui/menu_items_model.h"

namespace runtime_base::test {

class RecordingMenuDelegate : public MenuItemsDelegate {
 public:
  bool IsCommandChecked(int32_t command_id) override { return checked.count(command_id) != 0; }
  bool IsCommandEnabled(int32_t command_id) override { return disabled.count(command_id) == 0; }
  bool IsCommandVisible(int32_t command_id) override { return hidden.count(command_id) == 0; }
  bool GetCommandAcceleratorWithFlag(int32_t command_id, bool for_table,
                                     KeyboardAccelerator* out) override {
    accelerator_flags.push_back(for_table);
    auto found = accelerators.find(command_id);
    if (found == accelerators.end()) return false;
    *out = found->second;
    return true;
  }
  void ExecuteCommand(int32_t command_id, int32_t event_flags) override {
    executed.emplace_back(command_id, event_flags);
    if (on_execute) on_execute(command_id);
  }
  void MenuWillShow() override {
    ++will_show_count;
    if (on_will_show) on_will_show();
  }

  std::set<int32_t> checked;
  std::set<int32_t> disabled;
  std::set<int32_t> hidden;
  std::map<int32_t, KeyboardAccelerator> accelerators;
  std::vector<bool> accelerator_flags;
  std::vector<std::pair<int32_t, int32_t>> executed;
  int will_show_count = 0;
  std::function<void(int32_t)> on_execute;
  std::function<void()> on_will_show;
};

}  // namespace runtime_base::test

#endif  // RUNTIME_BASE_UI_TEST_RECORDING_MENU_DELEGATE_H_
