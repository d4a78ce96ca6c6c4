#include "app/api/menu/menu_model.h"

#include <algorithm>

namespace app {

MenuModel::MenuModel(runtime_base::MenuItemsDelegate* delegate) : MenuItemsModel(delegate) {}

MenuModel::~MenuModel() { observers_.clear(); }

void MenuModel::ActivateAt(int32_t index, int32_t event_flags) { ActivatedAt(index, event_flags); }

void MenuModel::SetRoleForCommandId(int32_t command_id, const std::u16string& role) {
  roles_[command_id] = role;
}

std::u16string MenuModel::GetRoleForCommandId(int32_t command_id) const {
  auto found = roles_.find(command_id);
  return found == roles_.end() ? std::u16string() : found->second;
}

void MenuModel::AddObserver(MenuModelObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void MenuModel::RemoveObserver(MenuModelObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void MenuModel::NotifyObservers() {
  MenuItemsModel::NotifyObservers();
  // A copy to walk, so observers may remove themselves or others; a removed one is skipped.
  const std::vector<MenuModelObserver*> walk = observers_;
  for (MenuModelObserver* observer : walk) {
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
      observer->OnMenuModelChanged();
    }
  }
}

}  // namespace app
