#include "win/shell/shell_link.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/path/file_path.h"
#include "win/com/com_memory.h"
#include "win/com/internal/com_object_base.h"
#include "win/internal/posix_files.h"

namespace win {

namespace {

constexpr std::size_t kLargestLinkFile = 16 * 1024 * 1024;
constexpr std::size_t kLongestText = 0xFFFF;  // string counts are 16 bits

// Copies `text` into a caller's buffer of `size` units, cut to fit with its NUL.
HRESULT CopyOut(const std::u16string& text, char16_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) return kEInvalidArg;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text.data(), count * sizeof(char16_t));
  buffer[count] = u'\0';
  return kSOk;
}

HRESULT StoreText(const char16_t* text, std::u16string* field) {
  if (text == nullptr) return kEInvalidArg;
  std::u16string value(text);
  if (value.size() > kLongestText) return kEInvalidArg;
  *field = std::move(value);
  return kSOk;
}

// One object: the three interfaces share the count.
class ShellLinkObject final
    : public internal::ComObject<IShellLinkW, IPersistFile, IPropertyStore> {
 public:
  ShellLinkObject() : ComObject({kIidIShellLinkW}) {}

  // IShellLinkW.
  HRESULT GetPath(char16_t* path, int size, void* find_data, DWORD) override {
    if (find_data != nullptr) return kEInvalidArg;
    const HRESULT copied = CopyOut(data_.target, path, size);
    if (copied != kSOk) return copied;
    return data_.target.empty() ? kSFalse : kSOk;
  }
  HRESULT GetIDList(void**) override { return kENotImpl; }
  HRESULT SetIDList(const void*) override { return kENotImpl; }
  HRESULT GetDescription(char16_t* text, int size) override {
    return CopyOut(data_.description, text, size);
  }
  HRESULT SetDescription(const char16_t* text) override {
    return Changed(StoreText(text, &data_.description));
  }
  HRESULT GetWorkingDirectory(char16_t* path, int size) override {
    return CopyOut(data_.working_directory, path, size);
  }
  HRESULT SetWorkingDirectory(const char16_t* path) override {
    return Changed(StoreText(path, &data_.working_directory));
  }
  HRESULT GetArguments(char16_t* text, int size) override {
    return CopyOut(data_.arguments, text, size);
  }
  HRESULT SetArguments(const char16_t* text) override {
    return Changed(StoreText(text, &data_.arguments));
  }
  HRESULT GetHotkey(std::uint16_t* hotkey) override {
    if (hotkey == nullptr) return kEPointer;
    *hotkey = data_.hotkey;
    return kSOk;
  }
  HRESULT SetHotkey(std::uint16_t hotkey) override {
    data_.hotkey = hotkey;
    return Changed(kSOk);
  }
  HRESULT GetShowCmd(int* show) override {
    if (show == nullptr) return kEPointer;
    *show = static_cast<int>(data_.show_command);
    return kSOk;
  }
  HRESULT SetShowCmd(int show) override {
    data_.show_command = static_cast<std::uint32_t>(show);
    return Changed(kSOk);
  }
  HRESULT GetIconLocation(char16_t* path, int size, int* index) override {
    if (index == nullptr) return kEPointer;
    *index = data_.icon_index;
    return CopyOut(data_.icon_location, path, size);
  }
  HRESULT SetIconLocation(const char16_t* path, int index) override {
    const HRESULT result = StoreText(path, &data_.icon_location);
    if (result == kSOk) data_.icon_index = index;
    return Changed(result);
  }
  HRESULT SetRelativePath(const char16_t* path, DWORD) override {
    return Changed(StoreText(path, &data_.relative_path));
  }
  HRESULT Resolve(HWND, DWORD) override { return data_.target.empty() ? kEFail : kSOk; }
  HRESULT SetPath(const char16_t* path) override { return Changed(StoreText(path, &data_.target)); }

  // IPersistFile.
  HRESULT GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return kEPointer;
    *clsid = kClsidShellLink;
    return kSOk;
  }
  HRESULT IsDirty() override { return dirty_ ? kSOk : kSFalse; }
  HRESULT Load(const char16_t* path, DWORD) override {
    if (path == nullptr) return kEInvalidArg;
    std::string bytes;
    if (!internal::ReadWholeFileUpTo(base::FilePath(path).ToUtf8Text(), &bytes, kLargestLinkFile)) {
      return kHresultFileNotFound;
    }
    ShellLinkData loaded;
    if (!ParseShellLink(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                        &loaded)) {
      return kEFail;
    }
    data_ = std::move(loaded);
    current_file_ = path;
    dirty_ = false;
    return kSOk;
  }
  HRESULT Save(const char16_t* path, BOOL remember) override {
    const std::u16string target = path != nullptr ? std::u16string(path) : current_file_;
    if (target.empty()) return kEInvalidArg;
    const std::vector<std::uint8_t> bytes = SerializeShellLink(data_);
    if (!internal::WriteFileAtomically(
            base::FilePath(target).ToUtf8Text(),
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      return kEFail;
    }
    if (remember || path == nullptr) {
      current_file_ = target;
      dirty_ = false;
    }
    return kSOk;
  }
  HRESULT SaveCompleted(const char16_t*) override { return kSOk; }
  HRESULT GetCurFile(char16_t** path) override {
    if (path == nullptr) return kEPointer;
    *path = static_cast<char16_t*>(CoTaskMemAlloc((current_file_.size() + 1) * 2));
    if (*path == nullptr) return kEOutOfMemory;
    std::memcpy(*path, current_file_.c_str(), (current_file_.size() + 1) * 2);
    return current_file_.empty() ? kSFalse : kSOk;
  }

  // IPropertyStore: values are kept at once; Commit has nothing left to do.
  HRESULT GetCount(DWORD* count) override {
    if (count == nullptr) return kEPointer;
    *count = static_cast<DWORD>(data_.properties.size());
    return kSOk;
  }
  HRESULT GetAt(DWORD index, PROPERTYKEY* key) override {
    if (key == nullptr) return kEPointer;
    if (index >= data_.properties.size()) return kEInvalidArg;
    *key = data_.properties[index].key;
    return kSOk;
  }
  HRESULT GetValue(const PROPERTYKEY& key, PROPVARIANT* value) override {
    if (value == nullptr) return kEPointer;
    std::memset(value, 0, sizeof(*value));
    const ShellLinkData::Property* property = Find(key);
    if (property == nullptr) return kSOk;  // absent: empty
    if (property->type == kVtBool) {
      value->vt = kVtBool;
      value->boolVal = property->boolean ? kVariantTrue : kVariantFalse;
      return kSOk;
    }
    auto* text =
        static_cast<char16_t*>(CoTaskMemAlloc((property->text.size() + 1) * sizeof(char16_t)));
    if (text == nullptr) return kEOutOfMemory;
    std::memcpy(text, property->text.c_str(), (property->text.size() + 1) * sizeof(char16_t));
    value->vt = kVtLpwstr;
    value->pwszVal = text;
    return kSOk;
  }
  HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) override {
    ShellLinkData::Property property = {key, value.vt, {}, false};
    if (value.vt == kVtBool) {
      property.boolean = value.boolVal != kVariantFalse;
    } else if (value.vt == kVtLpwstr && value.pwszVal != nullptr) {
      property.text = value.pwszVal;
      if (property.text.size() > kLongestText) return kEInvalidArg;
    } else if (value.vt == kVtEmpty) {
      std::erase_if(data_.properties, [&](const ShellLinkData::Property& existing) {
        return IsEqualPropertyKey(existing.key, key);
      });
      return Changed(kSOk);
    } else {
      return kEInvalidArg;  // only texts and booleans are kept in shortcuts
    }
    if (ShellLinkData::Property* existing = Find(key)) {
      *existing = std::move(property);
    } else {
      data_.properties.push_back(std::move(property));
    }
    return Changed(kSOk);
  }
  HRESULT Commit() override { return kSOk; }

 private:
  ~ShellLinkObject() override = default;

  void* InterfaceFor(const IID& iid) override {
    if (AnswersPrimary(iid)) return static_cast<IShellLinkW*>(this);
    if (IsEqualGUID(iid, kIidIPersistFile) || IsEqualGUID(iid, kIidIPersist)) {
      return static_cast<IPersistFile*>(this);
    }
    if (IsEqualGUID(iid, kIidIPropertyStore)) return static_cast<IPropertyStore*>(this);
    return nullptr;
  }

  HRESULT Changed(HRESULT result) {
    if (result == kSOk) dirty_ = true;
    return result;
  }
  ShellLinkData::Property* Find(const PROPERTYKEY& key) {
    for (ShellLinkData::Property& property : data_.properties) {
      if (IsEqualPropertyKey(property.key, key)) return &property;
    }
    return nullptr;
  }

  ShellLinkData data_;
  std::u16string current_file_;
  bool dirty_ = false;
};

}  // namespace

HRESULT CreateShellLinkObject(const IID& iid, void** object) {
  return internal::MakeComObject<ShellLinkObject>(iid, object);
}

}  // namespace win
