#include "runtime_base/ui/menu_model.h"

#include <utility>

namespace runtime_base {
namespace {

// Deeper submenu chains than this are not followed (the model refuses none, but a walk must end).
constexpr int32_t kMaxSubmenuDepth = 64;

}  // namespace

BaseMenuModel::BaseMenuModel(MenuModelDelegate* delegate) : delegate_(delegate) {}

BaseMenuModel::~BaseMenuModel() { weak_links_.Invalidate(); }

bool BaseMenuModel::InsertAt(int32_t index, Item item) {
  if (index < 0 || index > GetItemCount()) return false;
  items_.insert(items_.begin() + index, std::move(item));
  NotifyObservers();
  return true;
}

bool BaseMenuModel::InsertItemAt(int32_t index, int32_t command_id, const std::u16string& label) {
  Item item;
  item.command_id = command_id;
  item.label = label;
  return InsertAt(index, std::move(item));
}

bool BaseMenuModel::InsertCheckItemAt(int32_t index, int32_t command_id,
                                      const std::u16string& label) {
  Item item;
  item.type = MenuItemType::kCheck;
  item.command_id = command_id;
  item.label = label;
  return InsertAt(index, std::move(item));
}

bool BaseMenuModel::InsertRadioItemAt(int32_t index, int32_t command_id,
                                      const std::u16string& label, int32_t group_id) {
  Item item;
  item.type = MenuItemType::kRadio;
  item.command_id = command_id;
  item.label = label;
  item.group_id = group_id;
  return InsertAt(index, std::move(item));
}

bool BaseMenuModel::InsertSeparatorAt(int32_t index, int32_t separator_kind) {
  Item item;
  item.type = MenuItemType::kSeparator;
  item.separator_kind = separator_kind;
  return InsertAt(index, std::move(item));
}

bool BaseMenuModel::InsertSubmenuAt(int32_t index, int32_t command_id, const std::u16string& label,
                                    BaseMenuModel* submenu) {
  Item item;
  item.type = MenuItemType::kSubmenu;
  item.command_id = command_id;
  item.label = label;
  if (submenu != nullptr) item.submenu = submenu->GetWeakLink();
  return InsertAt(index, std::move(item));
}

bool BaseMenuModel::SetIconAt(int32_t index, const ImageValue& icon) {
  if (!IsValidIndex(index)) return false;
  items_[index].icon = icon;
  NotifyObservers();
  return true;
}

bool BaseMenuModel::SetSublabelAt(int32_t index, const std::u16string& sublabel) {
  if (!IsValidIndex(index)) return false;
  items_[index].sublabel = sublabel;
  NotifyObservers();
  return true;
}

void BaseMenuModel::Clear() {
  items_.clear();
  NotifyObservers();
}

int32_t BaseMenuModel::GetIndexOfCommandId(int32_t command_id) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].type != MenuItemType::kSeparator && items_[i].command_id == command_id) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

MenuItemType BaseMenuModel::GetTypeAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].type : MenuItemType::kCommand;
}

int32_t BaseMenuModel::GetCommandIdAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].command_id : -1;
}

std::u16string BaseMenuModel::GetLabelAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].label : std::u16string();
}

std::u16string BaseMenuModel::GetSublabelAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].sublabel : std::u16string();
}

ImageValue BaseMenuModel::GetIconAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].icon : ImageValue();
}

int32_t BaseMenuModel::GetGroupIdAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].group_id : -1;
}

int32_t BaseMenuModel::GetSeparatorKindAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].separator_kind : 0;
}

BaseMenuModel* BaseMenuModel::GetSubmenuModelAt(int32_t index) const {
  return IsValidIndex(index) ? items_[index].submenu.get() : nullptr;
}

bool BaseMenuModel::IsItemCheckedAt(int32_t index) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  const MenuItemType type = items_[index].type;
  if (type != MenuItemType::kCheck && type != MenuItemType::kRadio) return false;
  return delegate_->IsCommandChecked(items_[index].command_id);
}

bool BaseMenuModel::IsEnabledAt(int32_t index) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  if (items_[index].type == MenuItemType::kSeparator) return false;
  return delegate_->IsCommandEnabled(items_[index].command_id);
}

bool BaseMenuModel::IsVisibleAt(int32_t index) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  if (items_[index].type == MenuItemType::kSeparator) return true;
  return delegate_->IsCommandVisible(items_[index].command_id);
}

bool BaseMenuModel::GetAcceleratorAt(int32_t index, bool for_table,
                                     KeyboardAccelerator* out) const {
  if (!IsValidIndex(index) || delegate_ == nullptr) return false;
  const MenuItemType type = items_[index].type;
  if (type == MenuItemType::kSeparator || type == MenuItemType::kSubmenu) return false;
  return delegate_->GetCommandAcceleratorWithFlag(items_[index].command_id, for_table, out);
}

void BaseMenuModel::ActivatedAt(int32_t index, int32_t event_flags) {
  if (!IsValidIndex(index) || delegate_ == nullptr) return;
  const MenuItemType type = items_[index].type;
  if (type == MenuItemType::kSeparator || type == MenuItemType::kSubmenu) return;
  delegate_->ExecuteCommand(GetCommandIdAt(index), event_flags);
}

void BaseMenuModel::MenuWillShow() {
  if (delegate_ != nullptr) delegate_->MenuWillShow();
}

bool BaseMenuModel::Contains(const BaseMenuModel* other) const { return ContainsWithin(other, 0); }

bool BaseMenuModel::ContainsWithin(const BaseMenuModel* other, int32_t depth) const {
  if (other == this) return true;
  if (depth >= kMaxSubmenuDepth) return false;
  for (const Item& item : items_) {
    const BaseMenuModel* submenu = item.submenu.get();
    if (submenu != nullptr && submenu->ContainsWithin(other, depth + 1)) return true;
  }
  return false;
}

}  // namespace runtime_base
