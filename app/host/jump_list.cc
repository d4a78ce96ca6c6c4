/*
 * Builds a Windows jump list through the shell's custom destination list. Begin opens a list, the
 * append methods turn items into shell links or shell items gathered in a COM collection, and
 * Commit publishes the outcome or Abort drops it. An item that fails is logged and left out while
 * the others go on, and the results of the categories are folded into one code. SetJumpListTasks
 * runs the whole sequence for user tasks, while ReadRemovedJumpListItems works the other way, from
 * shell objects back to items.
 */
#include "app/host/jump_list.h"

#include <utility>

#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/shell/shell_item.h"
#include "win/shell/shell_link.h"

namespace app {

namespace {

// Releases a COM interface on every path.
template <typename Interface>
class Held {
 public:
  Held() = default;
  // A copy would release the same reference a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (object_ != nullptr) object_->Release();
  }
  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  // For calls that hand back a counted reference, such as CoCreateInstance and QueryInterface; the
  // destructor gives that reference up. Use it for one successful call per holder, since a pointer
  // already held would be overwritten without a Release.
  void** out() { return reinterpret_cast<void**>(&object_); }

 private:
  Interface* object_ = nullptr;
};

std::string Utf8(const std::u16string& text) { return base::ConvertWideToUtf8(text); }

bool CreateCollection(Held<win::IObjectCollection>* collection) {
  return win::Succeeded(win::CoCreateInstance(win::kClsidEnumerableObjectCollection, nullptr,
                                              win::kClsctxAll, win::kIidIObjectCollection,
                                              collection->out()));
}

bool SetTextProperty(win::IPropertyStore* store, const win::PROPERTYKEY& key,
                     const std::u16string& text) {
  // The variant's string pointer is not const, so it borrows a local copy. It does not own that
  // buffer, which is why PropVariantClear is not called here: it would hand the string's memory to
  // the COM allocator.
  std::u16string copy = text;
  win::PROPVARIANT value = {};
  value.vt = win::kVtLpwstr;
  value.pwszVal = copy.data();
  return win::Succeeded(store->SetValue(key, value));
}

bool AppendTaskToCollection(const JumpListItem& item, win::IObjectCollection* collection) {
  Held<win::IShellLinkW> link;
  if (!win::Succeeded(win::CoCreateInstance(win::kClsidShellLink, nullptr, win::kClsctxAll,
                                            win::kIidIShellLinkW, link.out())) ||
      !win::Succeeded(link->SetPath(item.path.c_str())) ||
      !win::Succeeded(link->SetArguments(item.arguments.c_str())) ||
      !win::Succeeded(link->SetDescription(item.description.c_str()))) {
    return false;
  }
  // Without an icon path the link's icon is left unset, and the index is ignored.
  if (!item.icon_path.empty() &&
      !win::Succeeded(link->SetIconLocation(item.icon_path.c_str(), item.icon_index))) {
    return false;
  }
  // IShellLinkW has no setter for a title, so the title goes through the link's property store. It
  // is committed before the link joins the collection.
  Held<win::IPropertyStore> store;
  if (!win::Succeeded(link->QueryInterface(win::kIidIPropertyStore, store.out())) ||
      store.get() == nullptr) {
    return false;
  }
  // An empty title is set all the same: the shell shows what the property holds.
  if (!SetTextProperty(store.get(), win::kPkeyTitle, item.title) ||
      !win::Succeeded(store->Commit())) {
    return false;
  }
  return win::Succeeded(collection->AddObject(link.get()));
}

// A separator is a shell link with no path or title, marked by a property that the shell reads as
// a dividing line.
bool AppendSeparatorToCollection(win::IObjectCollection* collection) {
  Held<win::IShellLinkW> link;
  if (!win::Succeeded(win::CoCreateInstance(win::kClsidShellLink, nullptr, win::kClsctxAll,
                                            win::kIidIShellLinkW, link.out()))) {
    return false;
  }
  Held<win::IPropertyStore> store;
  if (!win::Succeeded(link->QueryInterface(win::kIidIPropertyStore, store.out()))) return false;
  win::PROPVARIANT value = {};
  value.vt = win::kVtBool;
  // The COM true value is -1 rather than 1, hence the named constant.
  value.boolVal = win::kVariantTrue;
  if (!win::Succeeded(store->SetValue(win::kPkeyAppUserModelIsDestListSeparator, value)) ||
      !win::Succeeded(store->Commit())) {
    return false;
  }
  return win::Succeeded(collection->AddObject(link.get()));
}

bool AppendFileToCollection(const JumpListItem& item, win::IObjectCollection* collection) {
  Held<win::IShellItem> shell_item;
  // A path that the shell cannot resolve fails here, and AppendCategory then skips the item.
  if (!win::Succeeded(win::SHCreateItemFromParsingName(item.path.c_str(), nullptr,
                                                       win::kIidIShellItem, shell_item.out()))) {
    return false;
  }
  return win::Succeeded(collection->AddObject(shell_item.get()));
}

// Gives an empty string when the item has no file-system path. The shell allocates the name with
// the COM allocator, so it is copied first and then freed with CoTaskMemFree.
std::u16string ShellItemToPath(win::IShellItem* item) {
  char16_t* name = nullptr;
  if (!win::Succeeded(item->GetDisplayName(win::kSigdnFileSysPath, &name)) || name == nullptr) {
    return std::u16string();
  }
  std::u16string path(name);  // cut at the first NUL
  win::CoTaskMemFree(name);
  return path;
}

bool TextPropertyOf(win::IPropertyStore* store, const win::PROPERTYKEY& key, std::u16string* text) {
  win::PROPVARIANT value = {};
  // The variant starts out empty, so clearing it below is harmless even when GetValue fails. The
  // text is written only when a string was found; otherwise the caller's value stays.
  const bool found = win::Succeeded(store->GetValue(key, &value)) && value.vt == win::kVtLpwstr &&
                     value.pwszVal != nullptr;
  if (found) *text = value.pwszVal;
  // This frees the string that GetValue returned, so the copy above has to come first.
  win::PropVariantClear(&value);
  return found;
}

bool ShellLinkToJumpListItem(win::IShellLinkW* link, JumpListItem* item) {
  item->type = JumpListItem::kTask;
  char16_t path[260] = {};
  // The path is the one thing a link must yield. The reads after it are optional, and one that
  // fails leaves the item's default in place.
  if (!win::Succeeded(link->GetPath(path, 260, nullptr, 0))) return false;
  Held<win::IPropertyStore> store;
  if (win::Succeeded(link->QueryInterface(win::kIidIPropertyStore, store.out()))) {
    TextPropertyOf(store.get(), win::kPkeyLinkArguments, &item->arguments);
    TextPropertyOf(store.get(), win::kPkeyTitle, &item->title);
  }
  char16_t icon[260] = {};
  int icon_index = 0;
  if (win::Succeeded(link->GetIconLocation(icon, 260, &icon_index))) {
    item->icon_path = icon;
    item->icon_index = icon_index;
  }
  char16_t description[1024] = {};
  if (win::Succeeded(link->GetDescription(description, 1024))) item->description = description;
  return true;
}

}  // namespace

// Success never changes the overall result, and a specific error, once recorded, stays. Results 2,
// 3, 5 in that order give 2, then 3, then still 3; a later 0 or 2 leaves the 3 as well.
JumpListResult FoldJumpListResult(JumpListResult overall, JumpListResult category_result) {
  if (category_result == kJumpListSuccess) return overall;
  if (overall != kJumpListSuccess && overall != kJumpListGenericError) return overall;
  return category_result;
}

JumpList::JumpList(std::u16string app_id) : app_id_(std::move(app_id)) {
  if (!win::Succeeded(win::CoCreateInstance(win::kClsidDestinationList, nullptr, win::kClsctxAll,
                                            win::kIidICustomDestinationList,
                                            reinterpret_cast<void**>(&list_)))) {
    // Creation failure is not reported here: the null pointer makes Begin, the append methods and
    // Commit fail later.
    list_ = nullptr;
  }
}

JumpList::JumpList(std::u16string app_id, win::ICustomDestinationList* list)
    : app_id_(std::move(app_id)), list_(list) {
  // The added reference pairs with the Release in the destructor, so the caller keeps its own.
  if (list_ != nullptr) list_->AddRef();
}

JumpList::~JumpList() {
  if (list_ != nullptr) list_->Release();
}

bool JumpList::Begin(int32_t* minimum_slots, std::vector<JumpListItem>* removed) {
  // The application id is set before BeginList so that the list opened belongs to that
  // application.
  if (list_ == nullptr || !win::Succeeded(list_->SetAppID(app_id_.c_str()))) return false;
  Held<win::IObjectArray> removed_array;
  win::UINT slots = 0;
  if (!win::Succeeded(list_->BeginList(&slots, win::kIidIObjectArray, removed_array.out()))) {
    return false;
  }
  if (minimum_slots != nullptr) *minimum_slots = static_cast<int32_t>(slots);
  if (removed != nullptr && removed_array.get() != nullptr) {
    // Items are added to the end of the caller's vector; what it already holds is kept.
    ReadRemovedJumpListItems(removed_array.get(), removed);
  }
  return true;
}

JumpListResult JumpList::AppendCategory(const JumpListCategory& category) {
  if (list_ == nullptr) return kJumpListGenericError;
  // An empty category counts as success and never reaches the shell, though a missing list is
  // still an error.
  if (category.items.empty()) return kJumpListSuccess;
  Held<win::IObjectCollection> collection;
  if (!CreateCollection(&collection)) return kJumpListGenericError;
  const bool tasks = category.type == JumpListCategory::kTasks;
  JumpListResult result = kJumpListSuccess;
  size_t added = 0;
  for (const JumpListItem& item : category.items) {
    bool appended = false;
    switch (item.type) {
      case JumpListItem::kTask:
        appended = AppendTaskToCollection(item, collection.get());
        break;
      case JumpListItem::kSeparator:
        if (!tasks) {
          KILN_LOG(base::kLogError) << "A separator in the jump-list category "
                                    << Utf8(category.name) << " is skipped: only tasks have them";
          result = kJumpListCustomSeparatorError;
          // Continues the loop over the items, not just the switch, so a misplaced separator is
          // logged once and never counted as added.
          continue;
        }
        appended = AppendSeparatorToCollection(collection.get());
        break;
      case JumpListItem::kFile:
        appended = AppendFileToCollection(item, collection.get());
        break;
    }
    if (!appended) {
      KILN_LOG(base::kLogError) << "The jump-list item " << Utf8(item.path)
                                << " could not be added to " << Utf8(category.name);
      continue;
    }
    ++added;
  }
  // The code for any shortfall: 3 once a separator was misplaced, otherwise 2.
  const JumpListResult failed = result == kJumpListSuccess ? kJumpListGenericError : result;
  // Nothing went in: every item failed (2) or was a misplaced separator (3).
  if (added == 0) return failed;
  // A partly filled category is still handed to the shell, but its result tells of the gap. Two
  // files of which one fails give added 1 of 2 and result 2; a file and a separator in a custom
  // category give 3.
  if (added < category.items.size()) result = failed;
  win::IObjectArray* array = collection.get();
  if (tasks) {
    if (!win::Succeeded(list_->AddUserTasks(array))) {
      KILN_LOG(base::kLogError) << "The jump-list tasks could not be added";
      return failed;
    }
    return result;
  }
  const win::HRESULT appended = list_->AppendCategory(category.name.c_str(), array);
  if (win::Succeeded(appended)) return result;
  KILN_LOG(base::kLogError) << "The jump-list category " << Utf8(category.name)
                            << " could not be added";
  // These two refusals have codes of their own, which replace any item or separator error found
  // above. Other refusals return the code worked out before.
  if (appended == win::kDestinationFileTypeNotRegistered) {
    return kJumpListMissingFileTypeRegistrationError;
  }
  if (appended == win::kEAccessDenied) return kJumpListCustomCategoryAccessDeniedError;
  return failed;
}

JumpListResult JumpList::AppendKnownCategory(const JumpListCategory& category, int known) {
  // A missing list takes the same logged path as a refusal by the shell.
  if (list_ != nullptr && win::Succeeded(list_->AppendKnownCategory(known))) {
    return kJumpListSuccess;
  }
  KILN_LOG(base::kLogError) << "The known jump-list category " << known << " could not be added";
  return kJumpListGenericError;
}

JumpListResult JumpList::AppendCategories(const std::vector<JumpListCategory>& categories) {
  JumpListResult overall = kJumpListSuccess;
  for (const JumpListCategory& category : categories) {
    JumpListResult result = kJumpListSuccess;
    switch (category.type) {
      case JumpListCategory::kCustom:
      case JumpListCategory::kTasks:
        result = AppendCategory(category);
        break;
      case JumpListCategory::kRecent:
        result = AppendKnownCategory(category, win::kKdcRecent);
        break;
      case JumpListCategory::kFrequent:
        result = AppendKnownCategory(category, win::kKdcFrequent);
        break;
      // The type is a plain integer, so a value outside the enum can arrive; it fails that
      // category alone.
      default:
        result = kJumpListGenericError;
        break;
    }
    // A failed category does not stop the loop. Categories that give 2, 4 and 0 end with 4.
    overall = FoldJumpListResult(overall, result);
  }
  return overall;
}

bool JumpList::Commit() { return list_ != nullptr && win::Succeeded(list_->CommitList()); }

bool JumpList::Abort() { return list_ != nullptr && win::Succeeded(list_->AbortList()); }

void ReadRemovedJumpListItems(win::IObjectArray* array, std::vector<JumpListItem>* items) {
  win::UINT count = 0;
  if (array == nullptr || !win::Succeeded(array->GetCount(&count))) return;
  for (win::UINT i = 0; i < count; ++i) {
    Held<win::IShellItem> shell_item;
    // The array does not say what kind of object an entry is, so it is asked for as a shell item
    // first and as a shell link only when that fails.
    if (win::Succeeded(array->GetAt(i, win::kIidIShellItem, shell_item.out()))) {
      JumpListItem item;
      item.type = JumpListItem::kFile;
      // The item is kept even when this path comes back empty.
      item.path = ShellItemToPath(shell_item.get());
      items->push_back(std::move(item));
      continue;
    }
    Held<win::IShellLinkW> link;
    if (!win::Succeeded(array->GetAt(i, win::kIidIShellLinkW, link.out()))) continue;
    JumpListItem item;
    if (ShellLinkToJumpListItem(link.get(), &item)) items->push_back(std::move(item));
  }
}

bool SetJumpListTasks(const std::u16string& app_id, const std::vector<UserTask>& tasks) {
  JumpList list(app_id);
  // The caller gets neither the slot count nor the removed items, so both are declined. Nothing
  // has been opened when this fails, so there is nothing to abort.
  if (!list.Begin(nullptr, nullptr)) return false;
  JumpListCategory category;
  category.type = JumpListCategory::kTasks;
  for (const UserTask& task : tasks) {
    JumpListItem item;
    item.type = JumpListItem::kTask;
    item.path = task.program;
    item.arguments = task.arguments;
    item.title = task.title;
    item.description = task.description;
    item.icon_path = task.icon_path;
    item.icon_index = task.icon_index;
    category.items.push_back(std::move(item));
  }
  list.AppendCategory(category);  // its result does not decide the outcome
  // Commits whatever went in. With no tasks, AppendCategory adds nothing and the committed list
  // has no user tasks.
  return list.Commit();
}

}  // namespace app
