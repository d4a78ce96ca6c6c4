// MenuItemsModel: the items of one menu (plain, check and radio items, separators, submenus) with
// their labels, sublabels and icons, and a delegate that answers for each command whether it is
// checked, enabled and visible, which accelerator it has, and runs it.
//
//   class Commands : public runtime_base::MenuItemsDelegate { ... };
//   Commands commands;
//   runtime_base::MenuItemsModel model(&commands);
//   model.InsertItemAt(0, 7, u"Open");
//   model.InsertSeparatorAt(1, 0);
//   model.IsEnabledAt(0);          // asks commands.IsCommandEnabled(7)
//   model.ActivatedAt(0, 0);       // commands.ExecuteCommand(7, 0)
//
// Every operation that names an item checks the index against the items: an insertion accepts
// 0..count, everything else 0..count-1. A refused index changes nothing; setters answer false and
// queries give their empty answer (-1, an empty text, false, null). A submenu item refers to its
// submenu's model without owning it and without keeping it alive: once that model is gone the
// item stays, with no submenu. The delegate must outlive the model. One thread: the one that runs
// the menus.

#ifndef RUNTIME_BASE_UI_MENU_ITEMS_MODEL_H_
#define RUNTIME_BASE_UI_MENU_ITEMS_MODEL_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/weak_link.h"
#include "runtime_base/media/image_value.h"
#include "runtime_base/ui/keyboard_accelerator.h"

namespace runtime_base {

enum class MenuItemType : int32_t {
  kCommand = 0,
  kCheck = 1,
  kRadio = 2,
  kSeparator = 3,
  kSubmenu = 5,
};

// The answers of a menu's owner about its commands.
class MenuItemsDelegate {
 public:
  virtual bool IsCommandChecked(int32_t command_id) = 0;
  virtual bool IsCommandEnabled(int32_t command_id) = 0;
  virtual bool IsCommandVisible(int32_t command_id) = 0;
  // True with `out` set when the command has an accelerator. `for_table` is set when the answer
  // goes into a window's accelerator table rather than onto a shown item.
  virtual bool GetCommandAcceleratorWithFlag(int32_t command_id, bool for_table,
                                             KeyboardAccelerator* out) = 0;
  // `event_flags`: the modifier bits of the event that chose the item (2 shift, 4 control, 8 alt,
  // 16 command).
  virtual void ExecuteCommand(int32_t command_id, int32_t event_flags) = 0;
  virtual void MenuWillShow() = 0;

 protected:
  ~MenuItemsDelegate() = default;
};

class MenuItemsModel {
 public:
  // `delegate` may be null: then nothing is checked, enabled, visible or run.
  explicit MenuItemsModel(MenuItemsDelegate* delegate);
  MenuItemsModel(const MenuItemsModel&) = delete;
  MenuItemsModel& operator=(const MenuItemsModel&) = delete;
  virtual ~MenuItemsModel();

  MenuItemsDelegate* delegate() const { return delegate_; }

  // Insertions; false when the index is not in 0..count.
  bool InsertItemAt(int32_t index, int32_t command_id, const std::u16string& label);
  bool InsertCheckItemAt(int32_t index, int32_t command_id, const std::u16string& label);
  bool InsertRadioItemAt(int32_t index, int32_t command_id, const std::u16string& label,
                         int32_t group_id);
  bool InsertSeparatorAt(int32_t index, int32_t separator_kind);
  bool InsertSubmenuAt(int32_t index, int32_t command_id, const std::u16string& label,
                       MenuItemsModel* submenu);
  // Setters of an existing item; false when the index names none.
  bool SetIconAt(int32_t index, const ImageValue& icon);
  bool SetSublabelAt(int32_t index, const std::u16string& sublabel);
  void Clear();

  int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
  bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetItemCount(); }
  // -1 for a command id no item has; the first item wins.
  int32_t GetIndexOfCommandId(int32_t command_id) const;
  // The item's fields; the empty answer for an index that names no item. Separators have
  // command id -1.
  MenuItemType GetTypeAt(int32_t index) const;
  virtual int32_t GetCommandIdAt(int32_t index) const;
  std::u16string GetLabelAt(int32_t index) const;
  std::u16string GetSublabelAt(int32_t index) const;
  ImageValue GetIconAt(int32_t index) const;
  int32_t GetGroupIdAt(int32_t index) const;
  int32_t GetSeparatorKindAt(int32_t index) const;
  // Null for an item that is no submenu, or whose submenu model is gone.
  MenuItemsModel* GetSubmenuModelAt(int32_t index) const;
  // The delegate's answers for the item's command: false for separators and submenus' checked
  // state, and for an index that names no item.
  bool IsItemCheckedAt(int32_t index) const;
  bool IsEnabledAt(int32_t index) const;
  bool IsVisibleAt(int32_t index) const;
  bool GetAcceleratorAt(int32_t index, bool for_table, KeyboardAccelerator* out) const;

  // The item was chosen: the delegate runs its command. Nothing for a separator, a submenu or an
  // index that names no item.
  void ActivatedAt(int32_t index, int32_t event_flags);
  // The menu is about to show.
  void MenuWillShow();

  // A link that reads as null once this model is gone.
  base::WeakLink<MenuItemsModel> GetWeakLink() { return weak_links_.GetWeakLink(); }

  // True when `other` is this model or is reachable from it through submenus.
  bool Contains(const MenuItemsModel* other) const;

 protected:
  // Called after every change of the items.
  virtual void NotifyObservers() {}

 private:
  struct Item {
    MenuItemType type = MenuItemType::kCommand;
    int32_t command_id = -1;
    std::u16string label;
    std::u16string sublabel;
    ImageValue icon;
    int32_t group_id = -1;
    int32_t separator_kind = 0;
    base::WeakLink<MenuItemsModel> submenu;
  };
  bool InsertAt(int32_t index, Item item);
  bool ContainsWithin(const MenuItemsModel* other, int32_t depth) const;

  MenuItemsDelegate* delegate_;
  std::vector<Item> items_;
  base::WeakLinkIssuerFor<MenuItemsModel> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_MENU_ITEMS_MODEL_H_
