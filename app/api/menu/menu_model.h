// MenuModel: the items of a script menu. It is the native menu framework's model with the menu's
// delegate, the role texts of its commands (the role map), and observers told of every change.
//
//   app::MenuModel model(&delegate);
//   model.InsertItemAt(0, 3, u"Copy");
//   model.SetRoleForCommandId(3, u"copy");
//   model.ActivateAt(0, runtime_base::kAcceleratorControl);   // delegate.ExecuteCommand(3, 4)
//
// Observers are not owned; one removed while they are told is not told. The delegate must outlive
// the model. The engine thread of the menu.

#ifndef APP_API_MENU_MENU_MODEL_H_
#define APP_API_MENU_MENU_MODEL_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "runtime_base/ui/menu_items_model.h"

namespace app {

class MenuModelObserver {
 public:
  virtual void OnMenuModelChanged() = 0;

 protected:
  ~MenuModelObserver() = default;
};

class MenuModel final : public runtime_base::MenuItemsModel {
 public:
  explicit MenuModel(runtime_base::MenuItemsDelegate* delegate);
  ~MenuModel() override;

  // Runs the command of the item at `index` through the delegate, as a choice of that item with
  // the event's modifier flags; nothing for an index that names no command.
  void ActivateAt(int32_t index, int32_t event_flags);

  // Replaces the role of the command id; the empty text for a command without one.
  void SetRoleForCommandId(int32_t command_id, const std::u16string& role);
  std::u16string GetRoleForCommandId(int32_t command_id) const;
  void ClearRoles() { roles_.clear(); }

  void AddObserver(MenuModelObserver* observer);
  void RemoveObserver(MenuModelObserver* observer);

 protected:
  void NotifyObservers() override;

 private:
  std::map<int32_t, std::u16string> roles_;
  std::vector<MenuModelObserver*> observers_;
};

}  // namespace app

#endif  // APP_API_MENU_MENU_MODEL_H_
