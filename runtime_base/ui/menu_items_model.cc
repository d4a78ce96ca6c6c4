#include "runtime_base/ui/menu_items_model.h"

#include <utility>

namespace runtime_base {
namespace {

// Deeper submenu chains than this are not followed (the model refuses none, but a walk must end).
constexpr int32_t kMaxSubmenuDepth = 64;

}  // namespace

MenuItemsModel::MenuItemsModel(MenuItemsDelegate* delegate) : delegate_(delegate) {}

MenuItemsModel::~MenuItemsModel() { weak_links_.Invalidate(); }

bool MenuItemsModel::InsertAt(int32_t index, Item item) {
  if (index < 0 || index > GetItemCount()) return false;
  items_.insert(items_.begin() + index, std::move(item));
  NotifyObservers();
  return true;
}

bool MenuItemsModel::InsertItemAt(int32_t index, int32_t command_id, const std::u16string& label) {
  Item item;
  item.command_id = command_id;
  item.label = label;
  return InsertAt(index, std::move(item));
}

bool MenuItemsModel::InsertCheckItemAt(int32_t index, int32_t command_id,
                                       const std::u16string& label) {
  Item item;
  item.type = MenuItemType::kCheck;
  item.command_id = command_id;
  item.label = label;
  return InsertAt(index, std::move(item));
}

bool MenuItemsModel::InsertRadioItemAt(int32_t index, int32_t command_id,
                                       const std::u16string& label, int32_t group_id) {
  Item item;
  item.type = MenuItemType::kRadio;
  item.command_id = command_id;
  item.label = label;
  item.group_id = group_id;
  return InsertAt(index, std::move(item));
}

bool MenuItemsModel::InsertSeparatorAt(int32_t index, int32_t separator_kind) {
  Item item;
  item.type = MenuItemType::kSeparator;
  item.separator_kind = separator_kind;
  return InsertAt(index, std::move(item));
}

bool MenuItemsModel::InsertSubmenuAt(int32_t index, int32_t command_id, const std::u16string& label,
                                     MenuItemsModel* submenu) {
  Item item;
  item.type = MenuItemType::kSubmenu;
  item.command_id = command_id;
  item.label = label;
  if (submenu != nullptr) item.submenu = submenu->GetWeakLink();
  return InsertAt(index, std::move(item));
}

bool MenuItemsModel::SetIconAt(int32_t index, const ImageValue& icon) {
  if (!IsValidIndex(index)) return false;
  items_[index].icon = icon;
  NotifyObservers();
  return true;
}

bool MenuItemsModel::SetSublabelAt(int32_t index, const std::u16string& sublabel) {
  if (!IsValidIndex(index)) return false;
  items_[index].sublabel = sublabel;
  NotifyObservers();
  return true;
}

void MenuItemsModel::Clear() {
  items_.clear();
  NotifyObservers();
}

int32_t MenuItemsModel::GetIndexOfCommandId(int32_t command_id) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].type != MenuItemType::kSeparator && items_[i].command_id == command_id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

MenuItemType MenuItemsModel::GetTypeAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].type : MenuItemType::kCommand;
}

int32_t MenuItemsModel::GetCommandIdAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].command_id : -1;
}

std::u16string MenuItemsModel::GetLabelAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].label : std::u16string();
}

std::u16string MenuItemsModel::GetSublabelAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].sublabel : std::u16string();
}

ImageValue MenuItemsModel::GetIconAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].icon : ImageValue();
}

int32_t MenuItemsModel::GetGroupIdAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].group_id : -1;
}

int32_t MenuItemsModel::GetSeparatorKindAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].separator_kind : 0;
}

MenuItemsModel* MenuItemsModel::GetSubmenuModelAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].submenu.get() : nullptr;
}

bool MenuItemsModel::IsItemCheckedAt(int32_t index) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  const MenuItemType type = items_[index].type;
  if (type != MenuItemType::kCheck && type != MenuItemType::kRadio) return false;
  return delegate_->IsCommandChecked(items_[index].command_id);
}

bool MenuItemsModel::IsEnabledAt(int32_t index) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  if (items_[index].type == MenuItemType::kSeparator) return false;
  return delegate_->IsCommandEnabled(items_[index].command_id);
}

bool MenuItemsModel::IsVisibleAt(int32_t index) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  if (items_[index].type == MenuItemType::kSeparator) return true;
  return delegate_->IsCommandVisible(items_[index].command_id);
}

bool MenuItemsModel::GetAcceleratorAt(int32_t index, bool for_table,
                                      KeyboardAccelerator* out) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  const MenuItemType type = items_[index].type;
  if (type == MenuItemType::kSeparator || type == MenuItemType::kSubmenu) return false;
  return delegate_->GetCommandAcceleratorWithFlag(items_[index].command_id, for_table, out);
}

void MenuItemsModel::ActivatedAt(int32_t index, int32_t event_flags) {
  if (!IsValidIndex(index) || delegate_ == nullptr) return;
  const MenuItemType type = items_[index].type;
  if (type == MenuItemType::kSeparator || type == MenuItemType::kSubmenu) return;
  delegate_->ExecuteCommand(GetCommandIdAt(index), event_flags);
}

void MenuItemsModel::MenuWillShow() {
  if (delegate_ != nullptr) delegate_->MenuWillShow();
}

bool MenuItemsModel::Contains(const MenuItemsModel* other) const {
  return ContainsWithin(other, 0);
}

bool MenuItemsModel::ContainsWithin(const MenuItemsModel* other, int32_t depth) const {
  if (other == this) return true;
  if (depth >= kMaxSubmenuDepth) return false;
  for (const Item& item : items_) {
    const MenuItemsModel* submenu = item.submenu.get();
    if (submenu != nullptr && submenu->ContainsWithin(other, depth + 1)) return true;
  }
  return false;
}

}  // namespace runtime_base
