#include "app/host/shell_integration.h"

#include <unistd.h>

#include "base/files/path_keys.h"
#include "base/os/os_description.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "base/windows/registry_key.h"
#include "win/com/com_object.h"
#include "win/registry/registry.h"
#include "win/shell/destination_list.h"
#include "win/shell/recent_documents.h"
#include "win/shell/shell_item.h"
#include "win/desktop/window_state.h"

namespace app {

namespace {

constexpr char16_t kArgumentSeparator = u' ';

std::u16string ProtocolKey(const std::string& protocol) {
  return std::u16string(kProtocolKeyPrefix) + base::ConvertUtf8ToWide(protocol);
}

std::u16string CommandKey(const std::string& protocol) {
  return ProtocolKey(protocol) + kProtocolCommandSuffix;
}

std::u16string QuotedArguments(const std::vector<std::u16string>& arguments) {
  std::u16string joined;
  for (const std::u16string& argument : arguments) {
    if (!joined.empty()) joined.push_back(kArgumentSeparator);
    joined += base::CommandLine::QuoteArgument(argument, /*quote_placeholders=*/true);
  }
  return joined;
}

bool WriteText(win::HKEY key, const char16_t* name, const std::u16string& text) {
  return win::RegSetValueExW(
             key, name, 0, win::kRegSz, reinterpret_cast<const win::BYTE*>(text.c_str()),
             static_cast<win::DWORD>((text.size() + 1) * sizeof(char16_t))) == win::kErrorSuccess;
}

// Releases a COM interface on every path.
template <typename Interface>
void Release(Interface* object) {
  if (object != nullptr) object->Release();
}

}  // namespace

bool ExecutablePath(std::u16string* path) {
  base::FilePath executable;
  if (!base::GetPathForKey(base::kPathExecutableFile, &executable)) {
    KILN_LOG(base::kLogError) << "The executable's path cannot be found";
    return false;
  }
  *path = executable.value();
  return true;
}

bool FormatProtocolCommand(const std::optional<std::u16string>& executable,
                           const std::optional<std::vector<std::u16string>>& arguments,
                           std::u16string* command) {
  std::u16string program;
  if (executable.has_value()) {
    program = *executable;
  } else if (!ExecutablePath(&program)) {
    return false;
  }
  *command = base::QuoteForCommandLineSplitter(program);
  if (arguments.has_value() && !arguments->empty()) {
    command->push_back(u' ');
    *command += QuotedArguments(*arguments);
  }
  *command += u" \"%1\"";
  return true;
}

bool FormatLoginCommand(const std::u16string& executable,
                        const std::vector<std::u16string>& arguments, std::u16string* command) {
  std::u16string program = executable;
  if (program.empty() && !ExecutablePath(&program)) return false;
  *command = base::CommandLine::QuoteArgument(program, /*quote_placeholders=*/false);
  if (!arguments.empty()) {
    command->push_back(u' ');
    *command += QuotedArguments(arguments);
  }
  return true;
}

bool RegisterUrlProtocol(const std::string& protocol,
                         const std::optional<std::u16string>& executable,
                         const std::optional<std::vector<std::u16string>>& arguments) {
  if (protocol.empty()) return false;
  std::u16string command;
  if (!FormatProtocolCommand(executable, arguments, &command)) return false;
  base::RegistryKey key(win::kHkeyCurrentUser, ProtocolKey(protocol).c_str(), win::kKeyAllAccess);
  if (!key.IsValid()) return false;
  WriteText(key.Handle(), kProtocolMarkerValue, u"");
  WriteText(key.Handle(), nullptr, kProtocolDescriptionPrefix + base::ConvertUtf8ToWide(protocol));
  base::RegistryKey command_key(win::kHkeyCurrentUser, CommandKey(protocol).c_str(),
                                win::kKeyAllAccess);
  return command_key.IsValid() && WriteText(command_key.Handle(), nullptr, command);
}

bool IsUrlProtocolRegistered(const std::string& protocol,
                             const std::optional<std::u16string>& executable,
                             const std::optional<std::vector<std::u16string>>& arguments) {
  if (protocol.empty()) return false;
  std::u16string command;
  if (!FormatProtocolCommand(executable, arguments, &command)) return false;
  base::RegistryKey key;
  base::RegistryKey command_key;
  if (key.Open(win::kHkeyCurrentUser, ProtocolKey(protocol).c_str(), win::kKeyAllAccess) != 0 ||
      command_key.Open(win::kHkeyCurrentUser, CommandKey(protocol).c_str(), win::kKeyAllAccess) !=
          0) {
    return false;
  }
  std::u16string registered;
  return command_key.ReadText(nullptr, &registered) == 0 && registered == command;
}

bool UnregisterUrlProtocol(const std::string& protocol,
                           const std::optional<std::u16string>& executable,
                           const std::optional<std::vector<std::u16string>>& arguments) {
  if (protocol.empty()) return false;
  base::RegistryKey key;
  base::RegistryKey command_key;
  key.Open(win::kHkeyCurrentUser, ProtocolKey(protocol).c_str(), win::kKeyAllAccess);
  command_key.Open(win::kHkeyCurrentUser, CommandKey(protocol).c_str(), win::kKeyAllAccess);
  std::u16string registered;
  if (!command_key.IsValid() || command_key.ReadText(nullptr, &registered) != 0) return true;
  std::u16string command;
  if (!FormatProtocolCommand(executable, arguments, &command)) return false;
  // Another program's handler is not ours to remove.
  if (registered != command) return true;
  command_key.Close();
  key.Close();
  return base::DeleteRegistryKeyTree(win::kHkeyCurrentUser, ProtocolKey(protocol), 0) == 0;
}

bool IsSchemeHandledByThisApplication(const std::string& scheme) {
  std::u16string program;
  if (scheme.empty() || !ExecutablePath(&program)) return false;
  base::RegistryKey command_key;
  if (command_key.Open(win::kHkeyCurrentUser, CommandKey(scheme).c_str(), win::kKeyQueryValue) !=
      0) {
    return false;
  }
  std::u16string registered;
  const std::u16string start = base::QuoteForCommandLineSplitter(program) + u" ";
  return command_key.ReadText(nullptr, &registered) == 0 &&
         registered.compare(0, start.size(), start) == 0;
}

void SetRunAtLogon(ApplicationObject* application, bool open_at_login,
                   const std::u16string& executable, const std::vector<std::u16string>& arguments) {
  base::RegistryKey key(win::kHkeyCurrentUser, kRunAtLogonKey, win::kKeyAllAccess);
  if (!key.IsValid()) return;
  const std::u16string name = GetProcessAppModelId(application);
  if (!open_at_login) {
    win::RegDeleteValueW(key.Handle(), name.c_str());
    return;
  }
  std::u16string command;
  if (FormatLoginCommand(executable, arguments, &command)) {
    WriteText(key.Handle(), name.c_str(), command);
  }
}

LoginItemSettings GetRunAtLogon(ApplicationObject* application, const std::u16string& executable,
                                const std::vector<std::u16string>& arguments) {
  LoginItemSettings settings;
  base::RegistryKey key(win::kHkeyCurrentUser, kRunAtLogonKey, win::kKeyAllAccess);
  std::u16string registered;
  std::u16string command;
  settings.open_at_login =
      key.IsValid() && key.ReadText(GetProcessAppModelId(application).c_str(), &registered) == 0 &&
      FormatLoginCommand(executable, arguments, &command) && registered == command;
  return settings;
}

void SetProcessAppModelId(ApplicationObject* application, const std::u16string& id) {
  application->identifier_cache() = id;
  win::SetCurrentProcessExplicitAppUserModelID(id.c_str());
}

std::u16string GetProcessAppModelId(ApplicationObject* application) {
  std::u16string& cached = application->identifier_cache();
  if (cached.empty()) {
    std::u16string id = kAppIdTemplate;
    id.replace(id.find(u"%s"), 2, base::ConvertUtf8ToWide(application->GetName()));
    cached = id;
    win::SetCurrentProcessExplicitAppUserModelID(cached.c_str());
  }
  return cached;
}

void AddToRecentDocuments(ApplicationObject* application, const std::u16string& path) {
  if (base::GetOsVersionClass() < 4) return;
  win::IShellItem* item = nullptr;
  if (!win::Succeeded(win::SHCreateItemFromParsingName(path.c_str(), nullptr, win::kIidIShellItem,
                                                       reinterpret_cast<void**>(&item)))) {
    return;
  }
  const std::u16string id = GetProcessAppModelId(application);
  win::SHARDAPPIDINFO info = {item, id.c_str()};
  win::SHAddToRecentDocs(win::kShardAppIdInfo, &info);
  Release(item);
}

void ClearRecentDocumentList(ApplicationObject* application) {
  win::IApplicationDestinations* destinations = nullptr;
  if (!win::Succeeded(win::CoCreateInstance(
          win::kClsidApplicationDestinations, nullptr, win::kClsctxInprocServer,
          win::kIidIApplicationDestinations, reinterpret_cast<void**>(&destinations)))) {
    return;
  }
  const std::u16string id = GetProcessAppModelId(application);
  if (win::Succeeded(destinations->SetAppID(id.c_str()))) destinations->RemoveAllDestinations();
  Release(destinations);
}

namespace {

struct FocusSearch {
  win::DWORD process_id;
  bool focused;
};

win::BOOL FocusIfOwn(win::HWND window, win::LPARAM data) {
  auto* search = reinterpret_cast<FocusSearch*>(data);
  win::DWORD process_id = 0;
  win::GetWindowThreadProcessId(window, &process_id);
  // Hidden windows (message and service windows) show nothing to bring forward.
  if (process_id != search->process_id || !win::IsWindowVisible(window)) return 1;
  search->focused = win::SetForegroundWindow(window) != 0;
  return 0;
}

}  // namespace

bool FocusOwnWindow() {
  FocusSearch search = {static_cast<win::DWORD>(getpid()), false};
  win::EnumWindows(&FocusIfOwn, reinterpret_cast<win::LPARAM>(&search));
  return search.focused;
}

}  // namespace app
