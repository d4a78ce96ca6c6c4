#include "win/shell/destination_list.h"

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text/utf_conversion.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "win/com/com_memory.h"
#include "win/com/internal/com_object_base.h"
#include "win/internal/posix_files.h"
#include "win/shell/recent_documents.h"
#include "win/shell/shell_item.h"
#include "win/shell/shell_link.h"

namespace win {

namespace {

using Dictionary = std::unique_ptr<base::ValueDictionary>;
using List = std::unique_ptr<base::ValueList>;

constexpr UINT kMinimumSlots = 10;
constexpr std::size_t kLongestRecord = 4 << 20;

std::string RecordPath(const std::u16string& app_id) {
  static const char kHex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char c : base::ConvertWideToUtf8(app_id)) {
    name.push_back(kHex[c >> 4]);
    name.push_back(kHex[c & 15]);
  }
  const char* data = getenv("XDG_DATA_HOME");
  std::string folder;
  if (data != nullptr && data[0] == '/') {
    folder = data;
  } else {
    const char* home = getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return folder + "/kiln/jump-lists/" + name + ".json";
}

Dictionary ReadRecord(const std::u16string& app_id) {
  std::string text;
  if (internal::ReadWholeFileUpTo(RecordPath(app_id), &text, kLongestRecord)) {
    Dictionary record = base::ValueDictionary::TakeFromOwned(base::ReadJson(text));
    if (record != nullptr) return record;
  }
  return std::make_unique<base::ValueDictionary>();
}

bool WriteRecord(const std::u16string& app_id, const base::ValueDictionary& record) {
  std::string text;
  if (!base::JsonWriter::WriteDefault(record, &text)) return false;
  const std::string path = RecordPath(app_id);
  return internal::CreateDirectoryTree(path.substr(0, path.find_last_of('/'))) &&
         internal::WriteFileAtomically(path, text);
}

std::u16string TextProperty(IPropertyStore* store, const PROPERTYKEY& key) {
  PROPVARIANT value = {};
  std::u16string text;
  if (Succeeded(store->GetValue(key, &value)) && value.vt == kVtLpwstr && value.pwszVal) {
    text = value.pwszVal;
  }
  PropVariantClear(&value);
  return text;
}

bool BoolProperty(IPropertyStore* store, const PROPERTYKEY& key) {
  PROPVARIANT value = {};
  const bool set = Succeeded(store->GetValue(key, &value)) && value.vt == kVtBool &&
                   value.boolVal != kVariantFalse;
  PropVariantClear(&value);
  return set;
}

std::u16string LinkText(IShellLinkW* link, HRESULT (IShellLinkW::*get)(char16_t*, int)) {
  char16_t buffer[1024] = {};
  return Succeeded((link->*get)(buffer, 1024)) ? std::u16string(buffer) : std::u16string();
}

// The record of one object of a collection; null for an object that is neither kind.
Dictionary DescribeObject(IUnknown* object) {
  Dictionary item = std::make_unique<base::ValueDictionary>();
  IShellItem* shell_item = nullptr;
  if (Succeeded(object->QueryInterface(kIidIShellItem, reinterpret_cast<void**>(&shell_item)))) {
    item->StoreStringForKey("type", "file");
    item->StoreForKey(
        "path", std::make_unique<base::Value>(base::WideStringSpan(PathOfShellItem(shell_item))));
    shell_item->Release();
    return item;
  }
  IShellLinkW* link = nullptr;
  if (!Succeeded(object->QueryInterface(kIidIShellLinkW, reinterpret_cast<void**>(&link)))) {
    return nullptr;
  }
  char16_t path[260] = {};
  link->GetPath(path, 260, nullptr, 0);
  char16_t icon[260] = {};
  int icon_index = 0;
  link->GetIconLocation(icon, 260, &icon_index);
  auto text = [&item](const char* key, const std::u16string& value) {
    item->StoreForKey(key, std::make_unique<base::Value>(base::WideStringSpan(value)));
  };
  item->StoreStringForKey("type", "link");
  text("path", path);
  text("arguments", LinkText(link, &IShellLinkW::GetArguments));
  text("description", LinkText(link, &IShellLinkW::GetDescription));
  text("iconPath", icon);
  item->StoreIntegerForKey("iconIndex", icon_index);
  IPropertyStore* store = nullptr;
  bool has_title = false;
  if (Succeeded(link->QueryInterface(kIidIPropertyStore, reinterpret_cast<void**>(&store)))) {
    PROPVARIANT value = {};
    has_title = Succeeded(store->GetValue(kPkeyTitle, &value)) && value.vt == kVtLpwstr;
    PropVariantClear(&value);
    if (has_title) text("title", TextProperty(store, kPkeyTitle));
    item->StoreBooleanForKey("separator",
                             BoolProperty(store, kPkeyAppUserModelIsDestListSeparator));
    store->Release();
  }
  link->Release();
  return item;
}

HRESULT DescribeArray(IObjectArray* array, List* items) {
  UINT count = 0;
  if (array == nullptr || !Succeeded(array->GetCount(&count))) return kEInvalidArg;
  *items = std::make_unique<base::ValueList>();
  for (UINT i = 0; i < count; ++i) {
    IUnknown* object = nullptr;
    if (!Succeeded(array->GetAt(i, kIidIUnknown, reinterpret_cast<void**>(&object)))) {
      return kEInvalidArg;
    }
    Dictionary item = DescribeObject(object);
    object->Release();
    if (item == nullptr) return kEInvalidArg;
    (*items)->AddLast(std::move(item));
  }
  return kSOk;
}

// A shell link made from a removed item's record.
IUnknown* LinkFromRecord(const base::ValueDictionary& item) {
  IShellLinkW* link = nullptr;
  if (!Succeeded(CoCreateInstance(kClsidShellLink, nullptr, kClsctxInprocServer, kIidIShellLinkW,
                                  reinterpret_cast<void**>(&link)))) {
    return nullptr;
  }
  auto text = [&item](const char* key) {
    std::string value;
    item.LookupStringForKey(key, &value);
    return base::ConvertUtf8ToWide(value);
  };
  int32_t icon_index = 0;
  item.LookupIntegerForKey("iconIndex", &icon_index);
  link->SetPath(text("path").c_str());
  link->SetArguments(text("arguments").c_str());
  link->SetDescription(text("description").c_str());
  if (!text("iconPath").empty()) link->SetIconLocation(text("iconPath").c_str(), icon_index);
  IPropertyStore* store = nullptr;
  if (Succeeded(link->QueryInterface(kIidIPropertyStore, reinterpret_cast<void**>(&store)))) {
    auto set = [store](const PROPERTYKEY& key, std::u16string value_text) {
      PROPVARIANT value = {};
      value.vt = kVtLpwstr;
      value.pwszVal = value_text.data();
      store->SetValue(key, value);
    };
    // The shell keeps a link's arguments as a property too, as readers of removed items expect.
    set(kPkeyLinkArguments, text("arguments"));
    if (item.ContainsKey("title")) set(kPkeyTitle, text("title"));
    store->Commit();
    store->Release();
  }
  return link;
}

class ObjectCollection final : public internal::ComObject<IObjectCollection> {
 public:
  ObjectCollection() : ComObject({kIidIObjectArray, kIidIObjectCollection}) {}
  HRESULT GetCount(UINT* count) override {
    if (count == nullptr) return kEPointer;
    *count = static_cast<UINT>(objects_.size());
    return kSOk;
  }
  HRESULT GetAt(UINT index, const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    *object = nullptr;
    if (index >= objects_.size()) return kEInvalidArg;
    return objects_[index]->QueryInterface(iid, object);
  }
  HRESULT AddObject(IUnknown* object) override {
    if (object == nullptr) return kEPointer;
    object->AddRef();
    objects_.push_back(object);
    return kSOk;
  }
  HRESULT AddFromArray(IObjectArray* source) override {
    UINT count = 0;
    if (source == nullptr || !Succeeded(source->GetCount(&count))) return kEInvalidArg;
    for (UINT i = 0; i < count; ++i) {
      IUnknown* object = nullptr;
      if (Succeeded(source->GetAt(i, kIidIUnknown, reinterpret_cast<void**>(&object)))) {
        objects_.push_back(object);
      }
    }
    return kSOk;
  }
  HRESULT RemoveObjectAt(UINT index) override {
    if (index >= objects_.size()) return kEInvalidArg;
    objects_[index]->Release();
    objects_.erase(objects_.begin() + index);
    return kSOk;
  }
  HRESULT Clear() override {
    for (IUnknown* object : objects_) object->Release();
    objects_.clear();
    return kSOk;
  }

 private:
  ~ObjectCollection() override { Clear(); }

  std::vector<IUnknown*> objects_;
};

template <typename Object>
HRESULT MakeObject(const IID& iid, void** object) {
  return internal::MakeComObject<Object>(iid, object);
}

// The removed items of a record as an object array.
HRESULT RemovedArray(const std::u16string& app_id, const IID& iid, void** removed) {
  IObjectCollection* collection = nullptr;
  HRESULT result =
      MakeObject<ObjectCollection>(kIidIObjectCollection, reinterpret_cast<void**>(&collection));
  if (!Succeeded(result)) return result;
  Dictionary record = ReadRecord(app_id);
  const base::ValueList* items = nullptr;
  if (record->LookupListForKey("removed", &items)) {
    for (std::size_t i = 0; i < items->size(); ++i) {
      const base::ValueDictionary* item = nullptr;
      if (!items->LookupDictionaryAt(i, &item)) continue;
      std::string type, path;
      item->LookupStringForKey("type", &type);
      item->LookupStringForKey("path", &path);
      IUnknown* object = nullptr;
      if (type == "file") {
        SHCreateItemFromParsingName(base::ConvertUtf8ToWide(path).c_str(), nullptr, kIidIUnknown,
                                    reinterpret_cast<void**>(&object));
      } else if (type == "link") {
        object = LinkFromRecord(*item);
      }
      if (object == nullptr) continue;
      collection->AddObject(object);
      object->Release();
    }
  }
  result = collection->QueryInterface(iid, removed);
  collection->Release();
  return result;
}

class DestinationList final : public internal::ComObject<ICustomDestinationList> {
 public:
  DestinationList() : ComObject({kIidICustomDestinationList}) {}

  HRESULT SetAppID(const char16_t* app_id) override {
    if (app_id == nullptr || app_id[0] == 0) return kEInvalidArg;
    app_id_ = app_id;
    return kSOk;
  }
  HRESULT BeginList(UINT* min_slots, const IID& iid, void** removed) override {
    if (min_slots == nullptr || removed == nullptr) return kEPointer;
    *removed = nullptr;
    if (app_id_.empty()) return kEUnexpected;
    const HRESULT result = RemovedArray(app_id_, iid, removed);
    if (!Succeeded(result)) return result;
    *min_slots = kMinimumSlots;
    categories_ = std::make_unique<base::ValueList>();
    tasks_ = std::make_unique<base::ValueList>();
    return kSOk;
  }
  HRESULT AppendCategory(const char16_t* name, IObjectArray* items) override {
    if (categories_ == nullptr) return kEUnexpected;
    if (name == nullptr || name[0] == 0) return kEInvalidArg;
    List described;
    const HRESULT result = DescribeArray(items, &described);
    if (!Succeeded(result)) return result;
    Dictionary category = std::make_unique<base::ValueDictionary>();
    category->StoreForKey("name", std::make_unique<base::Value>(base::WideStringSpan(name)));
    category->StoreForKey("items", std::move(described));
    categories_->AddLast(std::move(category));
    return kSOk;
  }
  HRESULT AppendKnownCategory(int category) override {
    if (categories_ == nullptr) return kEUnexpected;
    if (category != kKdcFrequent && category != kKdcRecent) return kEInvalidArg;
    Dictionary known = std::make_unique<base::ValueDictionary>();
    known->StoreIntegerForKey("known", category);
    categories_->AddLast(std::move(known));
    return kSOk;
  }
  HRESULT AddUserTasks(IObjectArray* tasks) override {
    if (tasks_ == nullptr) return kEUnexpected;
    List described;
    const HRESULT result = DescribeArray(tasks, &described);
    if (!Succeeded(result)) return result;
    for (const base::Value& item : *described) tasks_->AddLast(item.Clone());
    return kSOk;
  }
  HRESULT CommitList() override {
    if (categories_ == nullptr) return kEUnexpected;
    Dictionary record = ReadRecord(app_id_);
    record->StoreForKey("appId", std::make_unique<base::Value>(base::WideStringSpan(app_id_)));
    record->StoreForKey("categories", std::move(categories_));
    record->StoreForKey("tasks", std::move(tasks_));
    // What the user removed was handed over at BeginList; the new list starts without it.
    record->StoreForKey("removed", std::make_unique<base::ValueList>());
    return WriteRecord(app_id_, *record) ? kSOk : kEFail;
  }
  HRESULT GetRemovedDestinations(const IID& iid, void** removed) override {
    if (removed == nullptr) return kEPointer;
    *removed = nullptr;
    if (app_id_.empty()) return kEUnexpected;
    return RemovedArray(app_id_, iid, removed);
  }
  HRESULT DeleteList(const char16_t* app_id) override {
    const std::u16string id = app_id != nullptr && app_id[0] != 0 ? app_id : app_id_;
    if (id.empty()) return kEInvalidArg;
    return WriteRecord(id, base::ValueDictionary()) ? kSOk : kEFail;
  }
  HRESULT AbortList() override {
    categories_.reset();
    tasks_.reset();
    return kSOk;
  }

 private:
  ~DestinationList() override = default;

  std::u16string app_id_;
  // The list being built (null outside BeginList ... CommitList).
  List categories_;
  List tasks_;
};

class ApplicationDestinations final : public internal::ComObject<IApplicationDestinations> {
 public:
  ApplicationDestinations() : ComObject({kIidIApplicationDestinations}) {}
  HRESULT SetAppID(const char16_t* app_id) override {
    if (app_id == nullptr || app_id[0] == 0) return kEInvalidArg;
    app_id_ = app_id;
    return kSOk;
  }
  HRESULT RemoveDestination(IUnknown*) override { return kENotImpl; }
  HRESULT RemoveAllDestinations() override {
    if (app_id_.empty()) return kEUnexpected;
    return RemoveRecentDocumentsOf(app_id_) ? kSOk : kEFail;
  }

 private:
  ~ApplicationDestinations() override = default;

  std::u16string app_id_;
};

}  // namespace

HRESULT CreateDestinationListObject(const IID& iid, void** object) {
  return MakeObject<DestinationList>(iid, object);
}

HRESULT CreateObjectCollectionObject(const IID& iid, void** object) {
  return MakeObject<ObjectCollection>(iid, object);
}

HRESULT CreateApplicationDestinationsObject(const IID& iid, void** object) {
  return MakeObject<ApplicationDestinations>(iid, object);
}

std::unique_ptr<base::Value> ReadJumpListRecord(const std::u16string& app_id) {
  return ReadRecord(app_id);
}

bool RemoveJumpListItem(const std::u16string& app_id, size_t index) {
  Dictionary record = ReadRecord(app_id);
  base::ValueList* categories = nullptr;
  if (!record->LookupListForKey("categories", &categories)) return false;
  for (std::size_t c = 0; c < categories->size(); ++c) {
    base::ValueDictionary* category = nullptr;
    base::ValueList* items = nullptr;
    if (!categories->LookupDictionaryAt(c, &category) ||
        !category->LookupListForKey("items", &items)) {
      continue;
    }
    if (index >= items->size()) {
      index -= items->size();
      continue;
    }
    std::unique_ptr<base::Value> item;
    items->RemoveAt(index, &item);
    base::ValueList* removed = nullptr;
    if (!record->LookupListForKey("removed", &removed)) {
      record->StoreForKey("removed", std::make_unique<base::ValueList>());
      record->LookupListForKey("removed", &removed);
    }
    removed->AddLast(std::move(item));
    return WriteRecord(app_id, *record);
  }
  return false;
}

}  // namespace win
