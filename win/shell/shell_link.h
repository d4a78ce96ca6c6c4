// The shell-link object of our Windows layer: a shortcut with its IShellLinkW, IPersistFile and
// IPropertyStore interfaces, loaded from and saved to shortcut files.
//
//   win::IShellLinkW* link = nullptr;
//   win::CoCreateInstance(win::kClsidShellLink, nullptr, win::kClsctxInprocServer,
//                         win::kIidIShellLinkW, reinterpret_cast<void**>(&link));
//   link->SetPath(u"/opt/kiln/kiln");
//   win::IPersistFile* file = nullptr;
//   link->QueryInterface(win::kIidIPersistFile, reinterpret_cast<void**>(&file));
//   file->Save(u"/home/me/Desktop/Kiln.lnk", 1);
//   file->Release();
//   link->Release();
//
// Files are written in the documented shell-link binary format as far as shortcuts of this system
// use it: the header (icon index, show command, hot key), the link information with the target as
// a local base path, the description, relative path, working directory, arguments and icon
// location as Unicode strings, and a property-store block with the text and boolean properties
// (the application identity among them). Reading skips the parts it does not use (an item list,
// other extra-data blocks) and refuses a file whose parts run past its end. Properties of other
// types are dropped when read. An object belongs to one thread at a time.

#ifndef WIN_SHELL_SHELL_LINK_H_
#define WIN_SHELL_SHELL_LINK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "win/com/com_object.h"
#include "win/com/property_store.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr CLSID kClsidShellLink = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidIShellLinkW = {
    0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidIPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kIidIPersist = {
    0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline constexpr DWORD kStgmRead = 0x0;         // STGM_READ
inline constexpr DWORD kStgmReadWrite = 0x2;    // STGM_READWRITE
inline constexpr DWORD kSlgpUncPriority = 0x2;  // SLGP_UNCPRIORITY

class IShellLinkW : public IUnknown {
 public:
  // The texts are cut to `size` units with their NUL. GetPath gives S_FALSE with an empty text
  // when the link has no target; `find_data` must be null.
  virtual HRESULT GetPath(char16_t* path, int size, void* find_data, DWORD flags) = 0;
  virtual HRESULT GetIDList(void** list) = 0;
  virtual HRESULT SetIDList(const void* list) = 0;
  virtual HRESULT GetDescription(char16_t* text, int size) = 0;
  virtual HRESULT SetDescription(const char16_t* text) = 0;
  virtual HRESULT GetWorkingDirectory(char16_t* path, int size) = 0;
  virtual HRESULT SetWorkingDirectory(const char16_t* path) = 0;
  virtual HRESULT GetArguments(char16_t* text, int size) = 0;
  virtual HRESULT SetArguments(const char16_t* text) = 0;
  virtual HRESULT GetHotkey(std::uint16_t* hotkey) = 0;
  virtual HRESULT SetHotkey(std::uint16_t hotkey) = 0;
  virtual HRESULT GetShowCmd(int* show) = 0;
  virtual HRESULT SetShowCmd(int show) = 0;
  virtual HRESULT GetIconLocation(char16_t* path, int size, int* index) = 0;
  virtual HRESULT SetIconLocation(const char16_t* path, int index) = 0;
  virtual HRESULT SetRelativePath(const char16_t* path, DWORD reserved) = 0;
  virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
  virtual HRESULT SetPath(const char16_t* path) = 0;

 protected:
  ~IShellLinkW() = default;
};

class IPersist : public IUnknown {
 public:
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

class IPersistFile : public IPersist {
 public:
  virtual HRESULT IsDirty() = 0;
  // Reads the shortcut file; E_FAIL for a file that is no shortcut, the file error otherwise.
  virtual HRESULT Load(const char16_t* path, DWORD mode) = 0;
  // Writes the shortcut file (a null path: the current one); with `remember` the path becomes the
  // current file.
  virtual HRESULT Save(const char16_t* path, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(const char16_t* path) = 0;
  // The current file in task-allocator memory the caller frees (S_FALSE with none).
  virtual HRESULT GetCurFile(char16_t** path) = 0;

 protected:
  ~IPersistFile() = default;
};

// The shortcut's fields as the file format holds them.
struct ShellLinkData {
  std::u16string target;
  std::u16string description;
  std::u16string relative_path;
  std::u16string working_directory;
  std::u16string arguments;
  std::u16string icon_location;
  std::int32_t icon_index = 0;
  std::uint32_t show_command = 1;  // SW_SHOWNORMAL
  std::uint16_t hotkey = 0;
  // Text (kVtLpwstr) and boolean (kVtBool) properties, in the order first set.
  struct Property {
    PROPERTYKEY key;
    VARTYPE type;
    std::u16string text;
    bool boolean;
  };
  std::vector<Property> properties;
};

// The file format itself. Parsing is false for anything that is not a whole shortcut file.
std::vector<std::uint8_t> SerializeShellLink(const ShellLinkData& link);
bool ParseShellLink(const std::uint8_t* bytes, std::size_t size, ShellLinkData* link);

// The class factory of kClsidShellLink (win/com/com_object.h creates objects through it).
HRESULT CreateShellLinkObject(const IID& iid, void** object);

}  // namespace win

#endif  // WIN_SHELL_SHELL_LINK_H_
