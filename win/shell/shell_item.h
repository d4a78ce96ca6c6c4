// Shell items of our Windows layer: the IShellItem of one existing file-system item.
//
//   win::IShellItem* item = nullptr;
//   if (win::Succeeded(win::SHCreateItemFromParsingName(u"/home/me/a.txt", nullptr,
//                                                       win::kIidIShellItem,
//                                                       reinterpret_cast<void**>(&item)))) {
//     char16_t* path = nullptr;
//     item->GetDisplayName(win::kSigdnFileSysPath, &path);   // free with CoTaskMemFree
//     item->Release();
//   }
//
// An item is made only for an absolute path that exists at the time; it keeps the path, not the
// file. Objects count their references atomically; one thread at a time uses an object.

#ifndef WIN_SHELL_SHELL_ITEM_H_
#define WIN_SHELL_SHELL_ITEM_H_

#include <cstdint>
#include <string>

#include "win/com/com_object.h"

namespace win {

inline constexpr std::uint32_t kSigdnNormalDisplay = 0x0;       // SIGDN_NORMALDISPLAY
inline constexpr std::uint32_t kSigdnFileSysPath = 0x80058000;  // SIGDN_FILESYSPATH

inline constexpr IID kIidIShellItem = {
    0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};

class IShellItem : public IUnknown {
 public:
  virtual HRESULT BindToHandler(void* bind_context, const GUID& handler, const IID& iid,
                                void** object) = 0;
  virtual HRESULT GetParent(IShellItem** parent) = 0;
  // The path (kSigdnFileSysPath) or the last component (kSigdnNormalDisplay) in task-allocator
  // memory the caller frees; kEInvalidArg for another kind.
  virtual HRESULT GetDisplayName(std::uint32_t kind, char16_t** name) = 0;
  virtual HRESULT GetAttributes(std::uint32_t mask, std::uint32_t* attributes) = 0;
  // 0 in `*order` when both name the same path.
  virtual HRESULT Compare(IShellItem* other, std::uint32_t hint, int* order) = 0;

 protected:
  ~IShellItem() = default;
};

// A new item for the path (one reference). kHresultFileNotFound when nothing is there,
// kEInvalidArg for an empty or relative path, kENoInterface for an interface it does not have.
HRESULT SHCreateItemFromParsingName(const char16_t* path, void* bind_context, const IID& iid,
                                    void** object);

// The file-system path of an item, or empty when it has none.
std::u16string PathOfShellItem(IShellItem* item);

}  // namespace win

#endif  // WIN_SHELL_SHELL_ITEM_H_
