// The desktop operations of the script shell module: show an item in its folder, open an item
// or an address in the program the desktop chooses, move an item to the trash, and play the
// default sound.
//
//   app::RevealItemInFolder(u"/home/me/notes.txt");           // the folder, the item selected
//   app::OpenItemWithShell(u"/home/me/Documents");            // a folder window
//   app::OpenAddressWithShell(u"https://example.org/?q=a b"); // the default browser
//   app::MoveItemToRecycleBin(u"/home/me/old.txt");           // into the trash, never deleted
//
// Everything goes through the desktop's opener as one argument, never through a command
// interpreter. Only addresses of the schemes http, https and mailto and of the schemes this
// application handles (app/host/shell_integration.h) are opened; others are refused. Each
// operation enters COM for its own call and leaves it again only when entering succeeded.
// Every operation answers false instead of raising; only revealing logs (a warning). Main thread
// (the module calls them on one thread).

#ifndef APP_HOST_SHELL_OPERATIONS_H_
#define APP_HOST_SHELL_OPERATIONS_H_

#include <functional>
#include <string>

#include "win/com/com_object_base.h"
#include "win/shell/file_operation.h"

namespace app {

inline constexpr char kOpenAddressReplyOk[] = "";
inline constexpr char kOpenAddressReplyFailed[] = "The address could not be opened";

bool RevealItemInFolder(const std::u16string& path);
// A directory opens as a folder window; anything else (a missing path too) with its default
// application.
bool OpenItemWithShell(const std::u16string& path);
bool OpenAddressWithShell(const std::u16string& address);
// Runs OpenAddressWithShell and calls `reply` with kOpenAddressReplyOk or the error text.
void OpenAddressWithShellAndReply(const std::u16string& address,
                                  const std::function<void(const std::string&)>& reply);
// Whether the address may be opened in another program at all (the scheme allow-list).
bool IsAddressAllowedForShell(const std::u16string& address);
bool MoveItemToRecycleBin(const std::u16string& path);
// The desktop's sound of the kind; answers what the system answers.
win::BOOL PlaySystemBeep(win::UINT type);

// The progress sink of recycling: it lets an item through only when it would be recycled, so an
// item that could only be deleted for good stops the operation. It answers IUnknown and the
// sink's interface with the shared component-object count (made with none: the maker takes the
// first reference).
class RecycleOnlySink final : public win::ComObject<win::IFileOperationProgressSink> {
 public:
  RecycleOnlySink() : ComObject({win::kIidIFileOperationProgressSink}) {}

  // A null out-pointer is an invalid argument (where the shared base answers a bad pointer).
  win::HRESULT QueryInterface(const win::IID& iid, void** object) override;

  win::HRESULT StartOperations() override { return win::kSOk; }
  win::HRESULT FinishOperations(win::HRESULT) override { return win::kSOk; }
  win::HRESULT PreRenameItem(win::DWORD, win::IShellItem*, const char16_t*) override {
    return win::kSOk;
  }
  win::HRESULT PostRenameItem(win::DWORD, win::IShellItem*, const char16_t*, win::HRESULT,
                              win::IShellItem*) override {
    return win::kSOk;
  }
  win::HRESULT PreMoveItem(win::DWORD, win::IShellItem*, win::IShellItem*,
                           const char16_t*) override {
    return win::kSOk;
  }
  win::HRESULT PostMoveItem(win::DWORD, win::IShellItem*, win::IShellItem*, const char16_t*,
                            win::HRESULT, win::IShellItem*) override {
    return win::kSOk;
  }
  win::HRESULT PreCopyItem(win::DWORD, win::IShellItem*, win::IShellItem*,
                           const char16_t*) override {
    return win::kSOk;
  }
  win::HRESULT PostCopyItem(win::DWORD, win::IShellItem*, win::IShellItem*, const char16_t*,
                            win::HRESULT, win::IShellItem*) override {
    return win::kSOk;
  }
  win::HRESULT PreDeleteItem(win::DWORD flags, win::IShellItem* item) override;
  win::HRESULT PostDeleteItem(win::DWORD, win::IShellItem*, win::HRESULT,
                              win::IShellItem*) override {
    return win::kSOk;
  }
  win::HRESULT PreNewItem(win::DWORD, win::IShellItem*, const char16_t*) override {
    return win::kSOk;
  }
  win::HRESULT PostNewItem(win::DWORD, win::IShellItem*, const char16_t*, const char16_t*,
                           win::DWORD, win::HRESULT, win::IShellItem*) override {
    return win::kSOk;
  }
  win::HRESULT UpdateProgress(win::UINT, win::UINT) override { return win::kSOk; }
  win::HRESULT ResetTimer() override { return win::kSOk; }
  win::HRESULT PauseTimer() override { return win::kSOk; }
  win::HRESULT ResumeTimer() override { return win::kSOk; }

 private:
  ~RecycleOnlySink() override = default;
};

}  // namespace app

#endif  // APP_HOST_SHELL_OPERATIONS_H_
