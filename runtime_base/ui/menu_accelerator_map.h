// MenuAcceleratorMap: the accelerators of a menu tree, each mapped to the item it triggers, for a
// window whose menu answers key presses.
//
//   runtime_base::MenuAcceleratorMap table;
//   runtime_base::BuildAcceleratorTable(&table, &menu_model);    // every item, submenus too
//   if (runtime_base::TriggerAccelerator(table, pressed)) ...    // the item ran; key consumed
//
// The entries borrow their models: rebuild the table whenever the menu changes, and drop it
// before the models go. Where two items share an accelerator the later one in depth-first order
// wins. The thread that runs the menus.

#ifndef RUNTIME_BASE_UI_MENU_ACCELERATOR_MAP_H_
#define RUNTIME_BASE_UI_MENU_ACCELERATOR_MAP_H_

#include <stdint.h>

#include <map>

#include "runtime_base/ui/keyboard_accelerator.h"
#include "runtime_base/ui/menu_items_model.h"

namespace runtime_base {

struct MenuAcceleratorEntry {
  int32_t index = -1;
  MenuItemsModel* model = nullptr;
};

using MenuAcceleratorMap = std::map<KeyboardAccelerator, MenuAcceleratorEntry>;

// Adds the accelerator of every item of `model` and of its submenus (asked with the table flag
// set); a later item replaces an earlier one with the same accelerator.
void BuildAcceleratorTable(MenuAcceleratorMap* table, MenuItemsModel* model);

// Runs the item of `accelerator` when the table has one and the item is enabled; true when it
// ran, false when the key press should go on as ordinary input.
bool TriggerAccelerator(const MenuAcceleratorMap& table, const KeyboardAccelerator& accelerator);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_MENU_ACCELERATOR_MAP_H_
