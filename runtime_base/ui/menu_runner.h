// MenuRunner: shows a menu model as a popup menu on the headless desktop. No user sits in front of
// the desktop, so each popup takes its answer (an item chosen, or a dismissal) from the answers a
// test or the scenario file queued; every popup is recorded with its items, position and flags.
//
//   runtime_base::AddMenuAnswer({.command_id = 7, .event_flags = 2});      // or the scenario
//   runtime_base::MenuRunner runner(&model, runtime_base::kMenuRunContextMenu,
//                                   base::BindOnce(&Owner::OnMenuClosed, weak_owner));
//   runner.RunMenuAt(window, nullptr, {x, y, x, y}, 0, 1);
//   // model's delegate: MenuWillShow(), then ExecuteCommand(7, 2); then OnMenuClosed()
//   runtime_base::GetMenuPopupRecords().back().chosen_command   // 7
//
// A run asks the model's delegate MenuWillShow, records the popup, takes the first queued answer
// and, when it chooses an item that the menu (or one of its submenus) has and that is enabled,
// runs it with the answer's event flags; an answer naming no such item, or no answer at all,
// dismisses the popup (a missing answer is logged, as a user's cancel). Then the closed callback
// runs. Without kMenuRunAsynchronous all this happens inside RunMenuAt; with it RunMenuAt returns
// at once and the answer plays in a task posted to the calling thread's task runner (at once when
// the thread has none). Destroying the runner before then drops the answer and the callback.
// The closed callback runs after every run (make it with BindRepeating) and may destroy the
// runner.
//
// A popup run for the keyboard (RunMenuForKeys) takes no queued answer: it stays open with its
// first item highlighted and answers the keys its owner hands it (HandleKey), the way a user
// moves through a menu: Up and Down move the highlight over the visible items (separators
// skipped, wrapping round), Right or Enter opens a highlighted submenu inside it, Left or Escape
// closes that again, Enter (or Space) runs a highlighted enabled item with the given event flags
// and closes the popup, a letter runs the first item whose '&' marks it, and Escape at the top
// closes the popup as a dismissal. Left at the top and Right on an item without a submenu are
// the owner's to act on (a menu bar moves to the neighbouring menu).
//
// Runners live on the thread that runs the menus; the answer queue and the records may be used
// from any thread (one lock guards them).

#ifndef RUNTIME_BASE_UI_MENU_RUNNER_H_
#define RUNTIME_BASE_UI_MENU_RUNNER_H_

#include <stdint.h>

#include <stddef.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/values/value.h"
#include "runtime_base/ui/menu_items_model.h"
#include "win/geometry.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"
#include "win/desktop/window_surface.h"

namespace runtime_base {

// Run flags.
inline constexpr int32_t kMenuRunKeyboardNavigation = 1;
inline constexpr int32_t kMenuRunContextMenu = 8;
inline constexpr int32_t kMenuRunAsynchronous = 64;

// One popup's answer: the command id of the item chosen, with the modifier bits of the choosing
// event, or a dismissal.
struct MenuAnswer {
  bool dismiss = false;
  int32_t command_id = 0;
  int32_t event_flags = 0;
  // Screen points the pointer moves over while the popup is open, before the answer: each is
  // offered to the runner's pointer callback (a menu bar opens its neighbour's menu from there).
  // When they close the popup (MenuRunner::Cancel), the answer goes with it.
  std::vector<win::POINT> pointer = {};
};

// Queues an answer; popups take them in order.
void AddMenuAnswer(const MenuAnswer& answer);
// The answers no popup took yet.
std::vector<MenuAnswer> GetUnusedMenuAnswers();

// One item as the popup showed it.
struct MenuItemRecord {
  MenuItemType type = MenuItemType::kCommand;
  int32_t command_id = -1;
  std::u16string label;
  std::u16string sublabel;
  bool checked = false;
  bool enabled = false;
  bool visible = false;
  // Empty when the item has none.
  std::string accelerator;
  // Null when the item has no icon.
  std::optional<ImageSize> icon_size;
  std::vector<MenuItemRecord> submenu;
};

struct MenuPopupRecord {
  uint64_t window = 0;  // the desktop handle the popup was shown over
  win::POINT point = {};
  int32_t run_flags = 0;
  std::vector<MenuItemRecord> items;
  // Whether a queued answer was taken; the command chosen (only when an item ran).
  bool answered = false;
  std::optional<int32_t> chosen_command;
  int32_t event_flags = 0;
  // Run for the keyboard: answered by keys, not by a queued answer.
  bool keyboard = false;
};

// What a popup run for the keyboard made of a key.
enum class MenuKeyResult {
  kHandled,   // the popup moved, opened or closed a submenu, ran an item or closed
  kIgnored,   // not a key the popup answers
  kPrevious,  // Left at the top: the owner's menu before this one
  kNext,      // Right on an item without a submenu: the owner's next menu
};

// Every popup so far, in the order they were shown.
std::vector<MenuPopupRecord> GetMenuPopupRecords();
// Forgets the records and the queued answers.
void ResetMenuPopups();
// The records as desktop.json's "menus" section: {"popups": [...], "unusedAnswers": [...]}; each
// popup names its picture, "png": "menu-N.png" (N from 1 in the order shown).
std::unique_ptr<base::Value> MenuPopupsRecord();
// The popup as the desktop would have drawn it (win/desktop/system_pictures.h): its visible items, with
// their labels, accelerators, check marks and submenu arrows.
win::SurfaceImage DrawMenuPopupPicture(const MenuPopupRecord& popup);
// Registers MenuPopupsRecord as the dump's "menus" section and the popups' pictures as its
// menu-N.png files; registering twice changes nothing.
void InstallMenuPopupRecords();

class MenuRunner {
 public:
  // `model` must outlive the runner.
  MenuRunner(MenuItemsModel* model, int32_t run_flags, base::Callback<void()> closed);
  MenuRunner(const MenuRunner&) = delete;
  MenuRunner& operator=(const MenuRunner&) = delete;
  ~MenuRunner();

  // Shows the menu at the top-left corner of `bounds` (screen coordinates) over `widget`. The
  // parent item, the anchor and the source kind are accepted for the callers' shape; the headless
  // desktop draws no popup, so they change nothing.
  void RunMenuAt(win::HWND widget, const void* parent_item, const win::RECT& bounds, int32_t anchor,
                 int32_t source_kind);

  // Shows the menu as RunMenuAt does, for the keyboard: its first visible item is highlighted
  // and it stays open until a key handed to HandleKey closes it (or Cancel). No queued answer is
  // taken.
  void RunMenuForKeys(win::HWND widget, const win::RECT& bounds);
  // One key press (a key code of runtime_base/ui/key_codes.h) for a popup run for the keyboard;
  // kIgnored when no such popup is open. Running an item runs script, which may destroy this
  // runner: the closed callback runs only while it lives.
  MenuKeyResult HandleKey(uint16_t key_code, int32_t event_flags);
  // The command id of the highlighted item of the innermost open level (-1 when none, or when
  // the popup is not run for the keyboard), and how many levels are open (0 when none).
  int32_t highlighted_command() const;
  size_t open_levels() const { return levels_.size(); }

  // Ends a running menu now as a dismissal and runs the closed callback; nothing when no menu
  // runs. The menu's answer is not taken (the next popup gets it), unless its pointer points
  // already played: then the pointer's moves closed this popup and the answer is used up.
  void Cancel();

  // Told of the points of an answer's `pointer` while the menu is open. An asynchronous run
  // offers them in its posted task and then plays the answer in a task posted after them, so
  // work the callback posts (a Cancel) comes first.
  void SetPointerCallback(base::Callback<void(const win::POINT&)> callback) {
    pointer_callback_ = std::move(callback);
  }

  bool is_running() const { return running_; }
  int32_t run_flags() const { return run_flags_; }

 private:
  // One open level of a popup run for the keyboard: its model and highlighted item.
  struct KeyLevel {
    base::WeakLink<MenuItemsModel> model;
    int32_t highlighted = -1;
  };

  // Asks the delegate MenuWillShow and records the popup; false when the delegate's script
  // closed the popup or destroyed the menu meanwhile.
  bool Show(win::HWND widget, const win::RECT& bounds, bool keyboard);
  void PlayAnswer();
  // The first visible non-separator item of `level`'s model from `start` in `step`s (+1 or -1),
  // wrapping round; -1 when none.
  static int32_t NextSelectable(const KeyLevel& level, int32_t start, int32_t step);
  // Opens the highlighted submenu of the innermost level; false when it has none.
  bool OpenHighlightedSubmenu();
  // Runs the item at `index` of the innermost level (when it is an enabled command) and closes.
  void RunItem(int32_t index, int32_t event_flags);
  // Offers the first answer's pointer points; true when there were any.
  bool PlayPointer();
  // The thread's input waits while an asynchronous run's answer is still to be played, as a
  // user's keys would go to the open popup: input queued behind it reaches the windows only once
  // it has closed, whatever the tasks and messages in between.
  void HoldInput();
  void ReleaseInput();

  MenuItemsModel* model_;
  int32_t run_flags_;
  base::Callback<void()> closed_;
  base::Callback<void(const win::POINT&)> pointer_callback_;
  bool running_ = false;
  // The first answer's pointer points were offered and the answer is not played yet.
  bool pointer_played_ = false;
  bool holds_input_ = false;
  // This run's place in the records.
  size_t record_index_ = 0;
  // The open levels of a popup run for the keyboard, outermost first; empty otherwise.
  std::vector<KeyLevel> levels_;
  base::WeakLinkIssuerFor<MenuRunner> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_MENU_RUNNER_H_
