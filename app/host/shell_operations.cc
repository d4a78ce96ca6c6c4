/*
 * Hands files, folders and addresses to the desktop shell and moves items to the recycle bin
 * through a COM file operation. Revealing looks up its shell function at run time and falls back
 * to opening the plain folder when the item cannot be selected. Addresses pass a scheme check
 * before they reach the shell. Recycling attaches a sink whose answer decides, while the operation
 * runs, whether the item may go.
 */
#include "app/host/shell_operations.h"

#include "app/host/scoped_com_apartment.h"
#include "app/host/shell_integration.h"
#include "base/files/file_system_queries.h"
#include "base/os/os_description.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ui/shell_open.h"
#include "win/com/com.h"
#include "win/com/com_memory.h"
#include "win/desktop/desktop_state.h"
#include "win/desktop/modules.h"
#include "win/shell/shell_opener.h"

namespace app {

namespace {

using OpenFolderAndSelect = win::HRESULT (*)(const win::ITEMIDLIST*, std::uint32_t,
                                             const win::ITEMIDLIST* const*, std::uint32_t);

// The lookup of the select-in-folder function, made once per process.
struct FolderFunction {
  // Set before the library is loaded, so the lookup is attempted once whatever its outcome.
  bool looked_up = false;
  bool library_loaded = false;
  OpenFolderAndSelect function = nullptr;
};

// RevealItemInFolder fills in the fields through this reference without a lock, which relies on
// the calls staying on one thread.
FolderFunction& GetFolderFunction() {
  static FolderFunction function;
  return function;
}

std::string SchemeOf(const std::u16string& address) {
  const std::size_t colon = address.find(u':');
  if (colon == std::u16string::npos || colon == 0) return std::string();
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char16_t c = address[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool other = i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.');
    if (!letter && !other) return std::string();
    // The checks above let only ASCII through, so narrowing to char loses nothing.
    scheme.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c));
  }
  return scheme;
}

void FreeList(win::ITEMIDLIST* list) {
  if (list != nullptr) win::CoTaskMemFree(list);
}

}  // namespace

bool RevealItemInFolder(const std::u16string& path) {
  // The apartment lives until the function returns, so COM stays entered while the item lists are
  // used and freed.
  ScopedComApartment apartment;
  if (!apartment.entered()) return false;
  const base::FilePath item(path);
  const base::FilePath folder = item.Parent();
  // A bare name such as "notes.txt" has the parent "." and is refused, since it names no folder of
  // its own.
  if (folder.empty() || folder.value() == u".") return false;
  FolderFunction& lookup = GetFolderFunction();
  if (!lookup.looked_up) {
    lookup.looked_up = true;
    win::HMODULE library = win::LoadLibraryW(u"shell32.dll");
    lookup.library_loaded = library != nullptr;
    if (!lookup.library_loaded) return false;
    // The compiler cannot check this cast: the alias must match the signature of the exported
    // function.
    lookup.function = reinterpret_cast<OpenFolderAndSelect>(
        win::GetProcAddress(library, "SHOpenFolderAndSelectItems"));
  }
  if (lookup.function == nullptr) return runtime_base::OpenFolderInShell(folder.value());
  win::ITEMIDLIST* folder_list = nullptr;
  win::ITEMIDLIST* item_list = nullptr;
  bool result = false;
  // Both lists start as null, and a folder that fails to parse skips the item. A missing item
  // fails here as well, and then its folder is opened without a selection.
  if (!win::Succeeded(
          win::SHParseDisplayName(folder.value().c_str(), nullptr, &folder_list, 0, nullptr)) ||
      !win::Succeeded(win::SHParseDisplayName(path.c_str(), nullptr, &item_list, 0, nullptr))) {
    result = runtime_base::OpenFolderInShell(folder.value());
  } else {
    const win::ITEMIDLIST* items[] = {item_list};
    const win::HRESULT shown = lookup.function(folder_list, 1, items, 0);
    if (win::Succeeded(shown)) {
      result = true;
    } else {
      KILN_LOG(base::kLogWarning) << "The folder of " << base::ConvertWideToUtf8(path)
                                  << " could not show it selected: error 0x" << std::hex
                                  << static_cast<uint32_t>(shown);
      result = runtime_base::OpenFolderInShell(folder.value());
    }
  }
  // Success and fallback both arrive here, so whichever lists were made are freed once. FreeList
  // accepts the ones that stayed null.
  FreeList(item_list);
  FreeList(folder_list);
  return result;
}

bool OpenItemWithShell(const std::u16string& path) {
  // The file's attributes decide: a directory opens as a folder.
  if (base::IsExistingDirectory(base::FilePath(path))) {
    return runtime_base::OpenFolderInShell(path);
  }
  return runtime_base::OpenFileWithDefaultApplication(path);
}

bool IsAddressAllowedForShell(const std::u16string& address) {
  const std::string scheme = SchemeOf(address);
  if (scheme.empty()) return false;
  // Plain comparison is enough because SchemeOf has already lowered the letters.
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
  return IsSchemeHandledByThisApplication(scheme);
}

bool OpenAddressWithShell(const std::u16string& address) {
  // The address travels as one argument of the opener, so no quoting is needed and none can be
  // broken; what it may name is limited by its scheme.
  if (!IsAddressAllowedForShell(address)) return false;
  const win::HINSTANCE result =
      win::ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, win::kSwShowNormal);
  // The returned handle is really a status number: values up to 32 are errors, larger ones mean
  // success.
  return reinterpret_cast<std::intptr_t>(result) > 32;
}

void OpenAddressWithShellAndReply(const std::u16string& address,
                                  const std::function<void(const std::string&)>& reply) {
  // The reply runs exactly once, before this function returns.
  reply(OpenAddressWithShell(address) ? kOpenAddressReplyOk : kOpenAddressReplyFailed);
}

bool MoveItemToRecycleBin(const std::u16string& path) {
  ScopedComApartment apartment;
  if (!apartment.entered()) return false;
  win::IFileOperation* operation = nullptr;
  if (!win::Succeeded(win::CoCreateInstance(win::kClsidFileOperation, nullptr, win::kClsctxAll,
                                            win::kIidIFileOperation,
                                            reinterpret_cast<void**>(&operation)))) {
    return false;
  }
  bool result = false;
  // Both sets suppress the operation's dialogs but allow an elevation prompt. They differ in how
  // they ask for an undoable delete.
  const win::DWORD flags = base::GetOsVersionClass() < 5
                               ? win::kFofNoUi | win::kFofAllowUndo | win::kFofxShowElevationPrompt
                               : win::kFofNoUi | win::kFofxShowElevationPrompt |
                                     win::kFofxRecycleOnDelete | win::kFofxAddUndoRecord;
  win::IShellItem* item = nullptr;
  // The flags must be set before the work is performed. If setting them or finding the item fails,
  // item stays null and result stays false.
  if (win::Succeeded(operation->SetOperationFlags(flags)) &&
      win::Succeeded(win::SHCreateItemFromParsingName(path.c_str(), nullptr, win::kIidIShellItem,
                                                      reinterpret_cast<void**>(&item)))) {
    // A new sink has no references, so AddRef takes the first one here and Release below gives it
    // back. The private destructor rules out a sink on the stack.
    RecycleOnlySink* sink = new RecycleOnlySink;
    sink->AddRef();
    // DeleteItem only queues the item; PerformOperations does the work and consults the sink.
    if (win::Succeeded(operation->DeleteItem(item, sink))) {
      result = win::Succeeded(operation->PerformOperations());
    }
    sink->Release();
  }
  if (item != nullptr) item->Release();
  operation->Release();
  return result;
}

win::BOOL PlaySystemBeep(win::UINT type) { return win::MessageBeep(type); }

win::HRESULT RecycleOnlySink::QueryInterface(const win::IID& iid, void** object) {
  if (object == nullptr) return win::kEInvalidArg;
  return ComObject::QueryInterface(iid, object);
}

// Only the recycle bit counts and other bits are ignored: flags of 0 or 0x1 abort, and the recycle
// bit with 0x1 added passes.
win::HRESULT RecycleOnlySink::PreDeleteItem(win::DWORD flags, win::IShellItem*) {
  return (flags & win::kTsfDeleteRecycleIfPossible) ? win::kSOk : win::kEAbort;
}

}  // namespace app
