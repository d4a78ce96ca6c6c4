#include "win/shell/shell_item.h"

#include <sys/stat.h>

#include <cstring>

#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/com/internal/com_object_base.h"

namespace win {

namespace {

HRESULT CopyToTaskMemory(const std::u16string& text, char16_t** out) {
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  auto* block = static_cast<char16_t*>(CoTaskMemAlloc(bytes));
  if (block == nullptr) return kEOutOfMemory;
  std::memcpy(block, text.c_str(), bytes);
  *out = block;
  return kSOk;
}

class ShellItem final : public internal::ComObject<IShellItem> {
 public:
  explicit ShellItem(std::u16string path) : ComObject({kIidIShellItem}), path_(std::move(path)) {}

  HRESULT BindToHandler(void*, const GUID&, const IID&, void** object) override {
    if (object != nullptr) *object = nullptr;
    return kENotImpl;
  }
  HRESULT GetParent(IShellItem** parent) override {
    if (parent == nullptr) return kEPointer;
    *parent = nullptr;
    const std::size_t slash = path_.find_last_of(u'/');
    if (path_ == u"/") return kEFail;
    *parent = new ShellItem(slash == 0 ? std::u16string(u"/") : path_.substr(0, slash));
    (*parent)->AddRef();
    return kSOk;
  }
  HRESULT GetDisplayName(std::uint32_t kind, char16_t** name) override {
    if (name == nullptr) return kEPointer;
    *name = nullptr;
    if (kind == kSigdnFileSysPath) return CopyToTaskMemory(path_, name);
    if (kind == kSigdnNormalDisplay) {
      return CopyToTaskMemory(path_.substr(path_.find_last_of(u'/') + 1), name);
    }
    return kEInvalidArg;
  }
  HRESULT GetAttributes(std::uint32_t, std::uint32_t* attributes) override {
    if (attributes == nullptr) return kEPointer;
    *attributes = 0;
    return kSOk;
  }
  HRESULT Compare(IShellItem* other, std::uint32_t, int* order) override {
    if (other == nullptr || order == nullptr) return kEPointer;
    const std::u16string theirs = PathOfShellItem(other);
    *order = path_ == theirs ? 0 : (path_ < theirs ? -1 : 1);
    return *order == 0 ? kSOk : kSFalse;
  }

 private:
  ~ShellItem() = default;

  std::u16string path_;
};

}  // namespace

HRESULT SHCreateItemFromParsingName(const char16_t* path, void*, const IID& iid, void** object) {
  if (object == nullptr) return kEPointer;
  *object = nullptr;
  if (path == nullptr || path[0] != u'/') return kEInvalidArg;
  struct stat info;
  if (stat(base::ConvertWideToUtf8(path).c_str(), &info) != 0) return kHresultFileNotFound;
  return internal::MakeComObject<ShellItem>(iid, object, std::u16string(path));
}

std::u16string PathOfShellItem(IShellItem* item) {
  if (item == nullptr) return std::u16string();
  char16_t* name = nullptr;
  if (!Succeeded(item->GetDisplayName(kSigdnFileSysPath, &name)) || name == nullptr) {
    return std::u16string();
  }
  std::u16string path = name;
  CoTaskMemFree(name);
  return path;
}

}  // namespace win
