#include "runtime_base/ui/menu_accelerator_map.h"

namespace runtime_base {
namespace {

// A submenu chain deeper than this is not followed.
constexpr int32_t kMaxDepth = 64;

void AddAccelerators(MenuAcceleratorMap* table, MenuItemsModel* model, int32_t depth) {
  if (model == nullptr || depth > kMaxDepth) return;
  for (int32_t i = 0; i < model->GetItemCount(); ++i) {
    if (model->GetTypeAt(i) == MenuItemType::kSubmenu) {
      AddAccelerators(table, model->GetSubmenuModelAt(i), depth + 1);
      continue;
    }
    KeyboardAccelerator accelerator;
    if (model->GetAcceleratorAt(i, /*for_table=*/true, &accelerator)) {
      (*table)[accelerator] = MenuAcceleratorEntry{i, model};
    }
  }
}

}  // namespace

void BuildAcceleratorTable(MenuAcceleratorMap* table, MenuItemsModel* model) {
  AddAccelerators(table, model, 0);
}

bool TriggerAccelerator(const MenuAcceleratorMap& table, const KeyboardAccelerator& accelerator) {
  auto found = table.find(accelerator);
  if (found == table.end()) return false;
  const MenuAcceleratorEntry& entry = found->second;
  if (!entry.model->IsEnabledAt(entry.index)) return false;
  entry.model->ActivatedAt(entry.index, accelerator.modifiers);
  return true;
}

}  // namespace runtime_base
