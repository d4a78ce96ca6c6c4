/*
 * Runs menu models as popups that nobody sees: it records what a popup would show and settles it
 * with a queued answer or with keys handed in. Answers and records sit in one process-wide book
 * behind a lock, shared by the runners and the dump functions. Show appends a record and remembers
 * its index; PlayAnswer or RunItem later writes the outcome there. Delegate calls and callbacks
 * can run script that closes the popup or deletes a model, so weak links are taken before such
 * calls and tested afterwards. The lock is not held across those calls, because script may come
 * back to the book and the mutex is not recursive.
 */
#include "runtime_base/ui/menu_runner.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/ui/desktop_dump.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/monitors.h"
#include "win/desktop/system_pictures.h"

namespace runtime_base {
namespace {

// Submenu chains deeper than this are not recorded or searched.
constexpr int32_t kMaxDepth = 64;

// The keys a popup run for the keyboard answers.
constexpr uint16_t kKeyEnter = 0x0D;
constexpr uint16_t kKeyEscape = 0x1B;
constexpr uint16_t kKeySpace = 0x20;
constexpr uint16_t kKeyLeft = 0x25;
constexpr uint16_t kKeyUp = 0x26;
constexpr uint16_t kKeyRight = 0x27;
constexpr uint16_t kKeyDown = 0x28;

// The character a label's first single '&' marks, upper-cased; 0 when none.
char16_t MarkedCharacter(const std::u16string& label) {
  // Stopping one short of the end means a trailing '&' marks nothing, and an empty label skips the
  // loop. "Save && E&xit" steps over the pair and gives 'X'.
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != u'&') continue;
    if (label[i + 1] == u'&') {
      ++i;  // a literal '&'
      continue;
    }
    const char16_t marked = label[i + 1];
    // Upper-casing covers a to z alone, which is what lets HandleKey compare the result with a
    // letter's key code; other characters come back unchanged.
    return marked >= u'a' && marked <= u'z' ? static_cast<char16_t>(marked - u'a' + u'A') : marked;
  }
  return 0;
}

// The mutex guards both containers. Release it before asking a delegate or running a callback:
// either may queue an answer or read the records, and would then block on its own thread.
struct PopupBook {
  std::mutex mutex;
  std::deque<MenuAnswer> answers;
  std::vector<MenuPopupRecord> records;
};

// The static is initialised once even when several threads arrive together, and since only a
// pointer is static, no destructor takes the book away from threads still running at exit.
PopupBook& Book() {
  static PopupBook* const book = new PopupBook;  // never destroyed
  return *book;
}

using ModelLink = base::WeakLink<MenuItemsModel>;

// The delegate's answers run script, which may change the menu or delete a model (a menu
// destroyed from its own callback): every step below reaches the model through its weak link
// again, and the walk ends where the model is gone. Indexes are checked by the model.
template <typename T, typename Ask>
T AskModel(const ModelLink& link, T otherwise, Ask ask) {
  // `otherwise` is what the caller sees when the model is gone. The loops pass false for
  // IsValidIndex, so a deleted model looks like the end of the menu.
  MenuItemsModel* model = link.get();
  return model == nullptr ? otherwise : ask(model);
}

// Walks by index until the model refuses one instead of fetching a count first, so items that
// script adds or removes on the way are taken as they stand when reached. If the model goes
// midway, the items read so far are returned.
std::vector<MenuItemRecord> RecordItems(const ModelLink& link, int32_t depth) {
  std::vector<MenuItemRecord> items;
  for (int32_t i = 0; AskModel(link, false, [i](MenuItemsModel* m) { return m->IsValidIndex(i); });
       ++i) {
    // Not null here: the loop condition has just had a true answer through the same link. The
    // plain pointer serves up to the checked state; the questions after that go through the link
    // again.
    MenuItemsModel* model = link.get();
    MenuItemRecord item;
    item.type = model->GetTypeAt(i);
    item.command_id = model->GetCommandIdAt(i);
    item.label = model->GetLabelAt(i);
    item.sublabel = model->GetSublabelAt(i);
    const ImageValue icon = model->GetIconAt(i);
    if (!icon.IsEmpty()) item.icon_size = icon.GetSize();
    item.checked = model->IsItemCheckedAt(i);
    item.enabled = AskModel(link, false, [i](MenuItemsModel* m) { return m->IsEnabledAt(i); });
    item.visible = AskModel(link, false, [i](MenuItemsModel* m) { return m->IsVisibleAt(i); });
    KeyboardAccelerator accelerator;
    if (AskModel(link, false, [&](MenuItemsModel* m) {
          return m->GetAcceleratorAt(i, /*for_table=*/false, &accelerator);
        })) {
      item.accelerator = AcceleratorToText(accelerator);
    }
    MenuItemsModel* submenu = AskModel<MenuItemsModel*>(
        link, nullptr, [i](MenuItemsModel* m) { return m->GetSubmenuModelAt(i); });
    // The top menu is depth 0, so items at depth 64 are still recorded, but with an empty submenu
    // list. This also bounds the recursion when a menu contains itself.
    if (submenu != nullptr && depth < kMaxDepth) {
      item.submenu = RecordItems(submenu->GetWeakLink(), depth + 1);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// The model (this one or a submenu's) holding an enabled, visible item of the command, and the
// item's index there.
bool FindCommand(const ModelLink& link, int32_t command_id, int32_t depth, ModelLink* found,
                 int32_t* index) {
  // Searches depth first in item order and stops at the first match that can run. If command 7 is
  // disabled at index 1 and enabled at index 4, the result is 4. The out parameters are written
  // only on success.
  for (int32_t i = 0; AskModel(link, false, [i](MenuItemsModel* m) { return m->IsValidIndex(i); });
       ++i) {
    MenuItemsModel* model = link.get();
    const MenuItemType type = model->GetTypeAt(i);
    if (type == MenuItemType::kSubmenu) {
      MenuItemsModel* submenu = model->GetSubmenuModelAt(i);
      if (submenu == nullptr || depth >= kMaxDepth) continue;
      // Taken before IsEnabledAt is asked, because that answer may run script that deletes the
      // submenu.
      ModelLink submenu_link = submenu->GetWeakLink();
      // A disabled submenu hides everything inside it from the search, even items that are enabled
      // themselves.
      if (model->IsEnabledAt(i) && FindCommand(submenu_link, command_id, depth + 1, found, index)) {
        return true;
      }
      continue;
    }
    // Separators are passed over whatever id they carry. A submenu item's own id cannot match
    // either, since the branch above has already moved on.
    if (type == MenuItemType::kSeparator || model->GetCommandIdAt(i) != command_id) continue;
    if (!model->IsEnabledAt(i)) continue;
    if (!AskModel(link, false, [i](MenuItemsModel* m) { return m->IsVisibleAt(i); })) continue;
    *found = link;
    *index = i;
    return true;
  }
  return false;
}

const char* ItemTypeName(MenuItemType type) {
  switch (type) {
    case MenuItemType::kCommand:
      return "command";
    case MenuItemType::kCheck:
      return "check";
    case MenuItemType::kRadio:
      return "radio";
    case MenuItemType::kSeparator:
      return "separator";
    case MenuItemType::kSubmenu:
      return "submenu";
  }
  return "command";
}

// Calls itself for submenus; the depth is bounded by the limit RecordItems kept when it built the
// records.
std::unique_ptr<base::ValueList> ItemsValue(const std::vector<MenuItemRecord>& items) {
  auto list = std::make_unique<base::ValueList>();
  for (const MenuItemRecord& item : items) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreStringForKey("type", ItemTypeName(item.type));
    entry->StoreIntegerForKey("commandId", item.command_id);
    entry->StoreString16AtPath("label", item.label);
    entry->StoreString16AtPath("sublabel", item.sublabel);
    entry->StoreBooleanForKey("checked", item.checked);
    entry->StoreBooleanForKey("enabled", item.enabled);
    entry->StoreBooleanForKey("visible", item.visible);
    if (item.accelerator.empty()) {
      // A default-constructed value stands for "none", so the key is present in every entry; the
      // icon below does the same.
      entry->StoreForKey("accelerator", std::make_unique<base::Value>());
    } else {
      entry->StoreStringForKey("accelerator", item.accelerator);
    }
    if (item.icon_size) {
      auto size = std::make_unique<base::ValueList>();
      size->AddInteger(item.icon_size->width);
      size->AddInteger(item.icon_size->height);
      entry->StoreForKey("icon", std::move(size));
    } else {
      entry->StoreForKey("icon", std::make_unique<base::Value>());
    }
    // Decided by the type, not by whether there are items, so a submenu recorded without items
    // still appears as an empty list.
    if (item.type == MenuItemType::kSubmenu)
      entry->StoreForKey("submenu", ItemsValue(item.submenu));
    list->AddLast(std::move(entry));
  }
  return list;
}

std::unique_ptr<base::ValueDictionary> AnswerValue(const MenuAnswer& answer) {
  auto entry = std::make_unique<base::ValueDictionary>();
  if (answer.dismiss) {
    entry->StoreBooleanForKey("dismiss", true);
  } else {
    entry->StoreIntegerForKey("command", answer.command_id);
    entry->StoreIntegerForKey("eventFlags", answer.event_flags);
  }
  return entry;
}

// Counts from 1: index 0 gives "menu-1.png". The record and the pictures both name a popup by its
// position in the book, which is how an entry finds its image.
std::string MenuPngName(size_t index) { return "menu-" + std::to_string(index + 1) + ".png"; }

win::MenuPictureItem::Kind PictureKind(MenuItemType type) {
  switch (type) {
    case MenuItemType::kCommand:
      return win::MenuPictureItem::kCommand;
    case MenuItemType::kCheck:
      return win::MenuPictureItem::kCheck;
    case MenuItemType::kRadio:
      return win::MenuPictureItem::kRadio;
    case MenuItemType::kSeparator:
      return win::MenuPictureItem::kSeparator;
    case MenuItemType::kSubmenu:
      return win::MenuPictureItem::kSubmenu;
  }
  return win::MenuPictureItem::kCommand;
}

// Declared ahead because InstallMenuPopupRecords takes its address before the definition. Both
// unnamed namespace blocks are the same namespace within this source, so this is the function
// defined below.
std::vector<DesktopDumpPicture> MenuPopupPictures();

}  // namespace

void AddMenuAnswer(const MenuAnswer& answer) {
  PopupBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  book.answers.push_back(answer);
}

// Returns a copy and leaves the queue as it is. An answer whose pointer points are being played
// still counts as unused, as it stays at the front until it is taken.
std::vector<MenuAnswer> GetUnusedMenuAnswers() {
  PopupBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  return {book.answers.begin(), book.answers.end()};
}

std::vector<MenuPopupRecord> GetMenuPopupRecords() {
  PopupBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  return book.records;
}

// A running menu may still hold an index into the records cleared here, which is why the code
// writing an outcome compares its index with the current size first.
void ResetMenuPopups() {
  PopupBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  book.answers.clear();
  book.records.clear();
}

std::unique_ptr<base::Value> MenuPopupsRecord() {
  auto record = std::make_unique<base::ValueDictionary>();
  auto popups = std::make_unique<base::ValueList>();
  for (const MenuPopupRecord& popup : GetMenuPopupRecords()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    // A double holds whole numbers exactly up to 2^53.
    entry->StoreDoubleForKey("window", static_cast<double>(popup.window));
    auto point = std::make_unique<base::ValueList>();
    point->AddInteger(popup.point.x);
    point->AddInteger(popup.point.y);
    entry->StoreForKey("point", std::move(point));
    entry->StoreIntegerForKey("runFlags", popup.run_flags);
    entry->StoreForKey("items", ItemsValue(popup.items));
    entry->StoreBooleanForKey("answered", popup.answered);
    // A popup can be answered and still have no chosen command: a dismissal, or an answer whose
    // command was not found. The event flags are then left out.
    if (popup.chosen_command) {
      entry->StoreIntegerForKey("chosen", *popup.chosen_command);
      entry->StoreIntegerForKey("eventFlags", popup.event_flags);
    } else {
      entry->StoreForKey("chosen", std::make_unique<base::Value>());
    }
    if (popup.keyboard) entry->StoreBooleanForKey("keyboard", true);
    // The size is read before this entry is added, so the first popup gets index 0 and
    // "menu-1.png".
    entry->StoreStringForKey("png", MenuPngName(popups->size()));
    popups->AddLast(std::move(entry));
  }
  record->StoreForKey("popups", std::move(popups));
  auto unused = std::make_unique<base::ValueList>();
  for (const MenuAnswer& answer : GetUnusedMenuAnswers()) unused->AddLast(AnswerValue(answer));
  record->StoreForKey("unusedAnswers", std::move(unused));
  return record;
}

win::SurfaceImage DrawMenuPopupPicture(const MenuPopupRecord& popup) {
  std::vector<win::MenuPictureItem> items;
  for (const MenuItemRecord& item : popup.items) {
    // Hidden items leave no gap, so a row in the picture need not match the item's index in the
    // model. Only the top level is drawn, not the contents of submenus.
    if (!item.visible) continue;
    win::MenuPictureItem shown;
    shown.label = item.label;
    shown.accelerator = base::ConvertUtf8ToWide(item.accelerator);
    shown.kind = PictureKind(item.type);
    shown.checked = item.checked;
    shown.enabled = item.enabled;
    items.push_back(std::move(shown));
  }
  return win::DrawMenuPicture(items, win::kDefaultDpi);
}

void InstallMenuPopupRecords() {
  RegisterDesktopDumpSection("menus", &MenuPopupsRecord);
  RegisterDesktopDumpPictures("menus", &MenuPopupPictures);
}

namespace {

std::vector<DesktopDumpPicture> MenuPopupPictures() {
  std::vector<DesktopDumpPicture> pictures;
  for (const MenuPopupRecord& popup : GetMenuPopupRecords()) {
    pictures.push_back({MenuPngName(pictures.size()), DrawMenuPopupPicture(popup)});
  }
  return pictures;
}

}  // namespace

MenuRunner::MenuRunner(MenuItemsModel* model, int32_t run_flags, base::Callback<void()> closed)
    : model_(model), run_flags_(run_flags), closed_(std::move(closed)) {}

// Dropping the links keeps a posted PlayAnswer from reaching the destroyed runner. That task would
// have released the input, so the hold has to be given back here.
MenuRunner::~MenuRunner() {
  weak_links_.Invalidate();
  ReleaseInput();
}

// The flag limits a runner to one hold at a time, keeping holds and releases paired however often
// either method is called.
void MenuRunner::HoldInput() {
  if (holds_input_) return;
  holds_input_ = true;
  win::HoldThreadInput();
}

void MenuRunner::ReleaseInput() {
  if (!holds_input_) return;
  holds_input_ = false;
  win::ReleaseThreadInput();
}

void MenuRunner::RunMenuAt(win::HWND widget, const void*, const win::RECT& bounds, int32_t,
                           int32_t) {
  // After false, members must not be touched: the script behind MenuWillShow may have destroyed
  // this runner.
  if (!Show(widget, bounds, /*keyboard=*/false)) return;
  if ((run_flags_ & kMenuRunAsynchronous) != 0 && base::HasCurrentTaskRunner()) {
    HoldInput();
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce(&MenuRunner::PlayAnswer, weak_links_.GetWeakLink()));
    return;
  }
  PlayAnswer();
}

void MenuRunner::RunMenuForKeys(win::HWND widget, const win::RECT& bounds) {
  if (!Show(widget, bounds, /*keyboard=*/true)) return;
  KeyLevel top{model_->GetWeakLink(), -1};
  // Searches forward from index 0. The highlight stays -1 when nothing can be selected, and the
  // level is opened all the same.
  top.highlighted = NextSelectable(top, 0, 1);
  levels_.push_back(std::move(top));
}

bool MenuRunner::Show(win::HWND widget, const win::RECT& bounds, bool keyboard) {
  // A run while one is showing replaces it: the earlier popup's answer is not played.
  weak_links_.Invalidate();
  // The earlier run's posted task can no longer do this once its link is gone.
  ReleaseInput();
  levels_.clear();
  running_ = true;
  // The delegate's script may close this popup or destroy the menu from here on.
  base::WeakLink<MenuRunner> self = weak_links_.GetWeakLink();
  // Both links are taken before the delegate is asked, because afterwards neither `this` nor
  // `model_` can be relied on. Cancel invalidates the runner's links, so the one test on `self`
  // covers closing as well as destruction.
  ModelLink model = model_->GetWeakLink();
  model_->MenuWillShow();
  if (self.get() == nullptr || model.get() == nullptr) return false;
  MenuPopupRecord record;
  record.window = reinterpret_cast<uintptr_t>(widget);
  record.point = win::POINT{bounds.left, bounds.top};
  record.run_flags = run_flags_;
  record.items = RecordItems(model, 0);
  record.keyboard = keyboard;
  {
    PopupBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mutex);
    // Recording the items asked the delegate too, so the runner is tested again before a member is
    // written. The size before the push is the new record's index: with two records present it is
    // 2.
    if (self.get() != nullptr) record_index_ = book.records.size();
    book.records.push_back(std::move(record));
  }
  return self.get() != nullptr;
}

// Disabled items can be highlighted; RunItem is what refuses to run them.
int32_t MenuRunner::NextSelectable(const KeyLevel& level, int32_t start, int32_t step) {
  const int32_t count =
      AskModel(level.model, 0, [](MenuItemsModel* m) { return m->GetItemCount(); });
  for (int32_t tried = 0; tried < count; ++tried) {
    // C++ remainders keep the sign of the dividend, hence the added count. With three items, start
    // -1 and step -1 the order is 2, 1, 0. Each index is tried once, and a count of 0 skips the
    // loop and so the division.
    const int32_t index = ((start + step * tried) % count + count) % count;
    const bool selectable = AskModel(level.model, false, [index](MenuItemsModel* m) {
      return m->IsValidIndex(index) && m->GetTypeAt(index) != MenuItemType::kSeparator &&
             m->IsVisibleAt(index);
    });
    if (selectable) return index;
  }
  return -1;
}

int32_t MenuRunner::highlighted_command() const {
  if (levels_.empty()) return -1;
  const KeyLevel& level = levels_.back();
  return AskModel(level.model, -1, [&](MenuItemsModel* m) {
    return m->IsValidIndex(level.highlighted) ? m->GetCommandIdAt(level.highlighted) : -1;
  });
}

// Needs at least one open level, which HandleKey checks. A disabled submenu, or a popup already 64
// levels deep, opens nothing and gives false.
bool MenuRunner::OpenHighlightedSubmenu() {
  const KeyLevel& level = levels_.back();
  const int32_t index = level.highlighted;
  MenuItemsModel* submenu =
      AskModel<MenuItemsModel*>(level.model, nullptr, [index](MenuItemsModel* m) {
        return m->IsValidIndex(index) && m->GetTypeAt(index) == MenuItemType::kSubmenu &&
                       m->IsEnabledAt(index)
                   ? m->GetSubmenuModelAt(index)
                   : nullptr;
      });
  if (submenu == nullptr || levels_.size() >= static_cast<size_t>(kMaxDepth)) return false;
  KeyLevel inner{submenu->GetWeakLink(), -1};
  inner.highlighted = NextSelectable(inner, 0, 1);
  levels_.push_back(std::move(inner));
  return true;
}

void MenuRunner::RunItem(int32_t index, int32_t event_flags) {
  // A copy, because clearing the levels below destroys the link held there.
  ModelLink owner = levels_.back().model;
  const bool runs = AskModel(owner, false, [index](MenuItemsModel* m) {
    return m->IsValidIndex(index) && m->GetTypeAt(index) != MenuItemType::kSeparator &&
           m->GetTypeAt(index) != MenuItemType::kSubmenu && m->IsEnabledAt(index) &&
           m->IsVisibleAt(index);
  });
  // The popup stays open when the item cannot run, as with Enter on a disabled item or with
  // nothing highlighted.
  if (!runs) return;
  const int32_t command = owner->GetCommandIdAt(index);
  // The command runs script, which may destroy this runner or the menu: the popup is closed in
  // the records first, and the closed callback runs only while the runner lives.
  base::WeakLink<MenuRunner> self = weak_links_.GetWeakLink();
  // With the run already marked as over, a Cancel or a key coming from the command's own script
  // does nothing, so the closed callback is not run twice.
  levels_.clear();
  running_ = false;
  {
    PopupBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mutex);
    if (record_index_ < book.records.size()) {
      book.records[record_index_].answered = true;
      book.records[record_index_].chosen_command = command;
      book.records[record_index_].event_flags = event_flags;
    }
  }
  if (owner.get() != nullptr) owner->ActivatedAt(index, event_flags);
  if (self.get() == nullptr) return;
  // Run from a local copy, because the callback may destroy the runner and its `closed_` member
  // while it is still executing.
  base::Callback<void()> closed = closed_;
  if (closed) closed.Run();
}

MenuKeyResult MenuRunner::HandleKey(uint16_t key_code, int32_t event_flags) {
  // A popup waiting for a queued answer has no levels, so it ignores keys even while it is
  // running.
  if (!running_ || levels_.empty()) return MenuKeyResult::kIgnored;
  KeyLevel& level = levels_.back();
  switch (key_code) {
    case kKeyUp:
    case kKeyDown: {
      const int32_t step = key_code == kKeyDown ? 1 : -1;
      // With four selectable items and no highlight, Down starts at 0 and Up at -1, which
      // NextSelectable wraps to 3. From item 0, Up likewise gives -1 and lands on 3.
      const int32_t from = level.highlighted < 0 ? (step > 0 ? 0 : -1) : level.highlighted + step;
      level.highlighted = NextSelectable(level, from, step);
      return MenuKeyResult::kHandled;
    }
    case kKeyRight:
      return OpenHighlightedSubmenu() ? MenuKeyResult::kHandled : MenuKeyResult::kNext;
    case kKeyLeft:
      if (levels_.size() == 1) return MenuKeyResult::kPrevious;
      levels_.pop_back();
      return MenuKeyResult::kHandled;
    case kKeyEscape:
      if (levels_.size() > 1) {
        levels_.pop_back();
      } else {
        // The closed callback may destroy this runner, so only a constant is returned afterwards.
        Cancel();
      }
      return MenuKeyResult::kHandled;
    case kKeyEnter:
    case kKeySpace:
      // `level` refers into `levels_`, which a successful open may reallocate. It is read again
      // only when the open failed and nothing was pushed.
      if (!OpenHighlightedSubmenu()) RunItem(level.highlighted, event_flags);
      return MenuKeyResult::kHandled;
    default:
      break;
  }
  // A letter or digit runs (or opens) the first visible item its '&' marks.
  const bool letter = (key_code >= 'A' && key_code <= 'Z') || (key_code >= '0' && key_code <= '9');
  if (!letter) return MenuKeyResult::kIgnored;
  const int32_t count =
      AskModel(level.model, 0, [](MenuItemsModel* m) { return m->GetItemCount(); });
  for (int32_t index = 0; index < count; ++index) {
    // Key codes of letters and digits equal their upper-case characters, so they compare directly:
    // "E&xit" answers to 'X', 0x58.
    const bool marked = AskModel(level.model, false, [&](MenuItemsModel* m) {
      return m->IsValidIndex(index) && m->IsVisibleAt(index) &&
             MarkedCharacter(m->GetLabelAt(index)) == key_code;
    });
    if (!marked) continue;
    // The highlight moves even if the item turns out to be disabled. The search ends here all the
    // same; a later item with the same mark is not tried.
    level.highlighted = index;
    if (!OpenHighlightedSubmenu()) RunItem(index, event_flags);
    return MenuKeyResult::kHandled;
  }
  // A letter or digit that marks no item still counts as handled, so the owner does not take it
  // for a key the popup left alone.
  return MenuKeyResult::kHandled;
}

void MenuRunner::Cancel() {
  if (!running_) return;
  if (pointer_played_) {
    // The answer whose pointer closed this popup is used up with it.
    pointer_played_ = false;
    PopupBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mutex);
    // The queue can be empty here if the book was reset after the points were played.
    if (!book.answers.empty()) book.answers.pop_front();
  }
  // The posted answer is dropped with the links.
  weak_links_.Invalidate();
  ReleaseInput();
  // Cleared before the closed callback runs, so a Cancel made from inside it returns at once.
  running_ = false;
  levels_.clear();
  base::Callback<void()> closed = closed_;
  if (closed) closed.Run();
}

bool MenuRunner::PlayPointer() {
  std::vector<win::POINT> points;
  {
    PopupBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mutex);
    if (book.answers.empty() || book.answers.front().pointer.empty()) return false;
    // Swapping takes the points out but leaves the answer queued. The next PlayAnswer finds no
    // points at the front and goes on to take the answer itself.
    points.swap(book.answers.front().pointer);
  }
  // Set before the first point is offered, so a Cancel from the callback knows to use up this
  // answer.
  pointer_played_ = true;
  base::WeakLink<MenuRunner> self = weak_links_.GetWeakLink();
  for (const win::POINT& point : points) {
    // A point that closed the popup ends the playing; the remaining points are not offered.
    if (self.get() == nullptr || !running_) return true;
    base::Callback<void(const win::POINT&)> callback = pointer_callback_;
    if (callback) callback.Run(point);
  }
  return true;
}

void MenuRunner::PlayAnswer() {
  // Points need a later task to play the answer in, so a synchronous run, or a thread without a
  // task runner, goes straight to the answer and leaves its points unplayed.
  if ((run_flags_ & kMenuRunAsynchronous) != 0 && base::HasCurrentTaskRunner() && PlayPointer()) {
    // What the pointer callback posted runs before the answer.
    if (running_) {
      base::GetCurrentTaskRunner()->PostTask(
          KILN_FROM_HERE, base::BindOnce(&MenuRunner::PlayAnswer, weak_links_.GetWeakLink()));
    }
    return;
  }
  // From here a Cancel must not remove an answer: this run takes its own below, and the next in
  // the queue belongs to another popup.
  pointer_played_ = false;
  std::optional<MenuAnswer> answer;
  // Copied to a local because the search below may run script that destroys the runner, and the
  // record is still updated after it.
  const size_t record_index = record_index_;
  {
    PopupBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mutex);
    if (!book.answers.empty()) {
      // Read and removed under one lock, so two threads cannot take the same answer.
      answer = book.answers.front();
      book.answers.pop_front();
    }
  }
  if (!answer) {
    KILN_LOG(base::kLogWarning) << "a popup menu found no answer and was dismissed";
  }
  // Finding the item asks the delegate, whose script may close the popup or destroy the menu.
  base::WeakLink<MenuRunner> self = weak_links_.GetWeakLink();
  ModelLink owner;
  int32_t index = -1;
  // The links are tested last because FindCommand itself runs script. A queued answer naming no
  // usable item leaves this false: the record then says answered, with no chosen command.
  const bool chosen = answer && !answer->dismiss &&
                      FindCommand(model_->GetWeakLink(), answer->command_id, 0, &owner, &index) &&
                      owner.get() != nullptr && self.get() != nullptr;
  {
    PopupBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mutex);
    if (record_index < book.records.size()) {  // the records may have been reset since
      MenuPopupRecord& record = book.records[record_index];
      record.answered = answer.has_value();
      if (chosen) {
        record.chosen_command = answer->command_id;
        record.event_flags = answer->event_flags;
      }
    }
  }
  // The popup has its answer: the input queued behind it is read again once the command, run
  // in this task, is done.
  ReleaseInput();
  // The command may destroy this runner (closing the popup, or the menu itself): only the weak
  // link says whether the closed callback is still ours to run.
  if (chosen) owner->ActivatedAt(index, answer->event_flags);
  // A Cancel made by the command also drops the link, having run the closed callback itself, so
  // leaving here keeps it from running a second time.
  if (self.get() == nullptr) return;
  // Unlike in RunItem, the menu still counts as running while its command executes, so a Cancel
  // from there takes effect.
  running_ = false;
  base::Callback<void()> closed = closed_;
  if (closed) closed.Run();
}

}  // namespace runtime_base
