// The application's place in the desktop shell: its application id, recent documents, the
// handler registration of URL protocols, the run-at-logon entry, and bringing its own window to
// the foreground. (The jump list is app/host/jump_list.h.)
//
//   app::ApplicationObject application;
//   std::u16string id = app::GetProcessAppModelId(&application);   // "Kiln.Desktop.<name>"
//   app::AddToRecentDocuments(&application, u"/home/me/notes.txt");
//   app::RegisterUrlProtocol("kiln-notes", std::nullopt, std::nullopt);   // this executable
//   app::SetRunAtLogon(&application, true, u"", {u"--hidden"});
//
// Registry entries live under HKEY_CURRENT_USER in our own keys (win/registry/registry.h): a protocol is
// kProtocolKeyPrefix + protocol, its command in the subkey kProtocolCommandSuffix; run-at-logon
// entries are values named by the application id in kRunAtLogonKey. Every argument of a command
// is quoted with the system's command-line quoting, so an argument never splits into two or
// runs into the next. Registry operations answer only booleans. Main thread only.

#ifndef APP_HOST_SHELL_INTEGRATION_H_
#define APP_HOST_SHELL_INTEGRATION_H_

#include <optional>
#include <string>
#include <vector>

#include "app/host/application_object.h"

namespace app {

inline constexpr char16_t kAppIdTemplate[] = u"Kiln.Desktop.%s";
inline constexpr char16_t kProtocolKeyPrefix[] = u"Software\\Kiln\\UrlProtocols\\";
inline constexpr char16_t kProtocolCommandSuffix[] = u"\\shell\\open\\command";
inline constexpr char16_t kProtocolMarkerValue[] = u"URL Protocol";
inline constexpr char16_t kProtocolDescriptionPrefix[] = u"URL:";
inline constexpr char16_t kRunAtLogonKey[] = u"Software\\Kiln\\Session\\RunAtLogon\\Applications";

// The running executable's path (an error is logged when it cannot be found).
bool ExecutablePath(std::u16string* path);

// The command of a protocol handler: the executable (this one when none is given), the given
// arguments, then "%1" for the address, each quoted. False when the executable is unknown.
bool FormatProtocolCommand(const std::optional<std::u16string>& executable,
                           const std::optional<std::vector<std::u16string>>& arguments,
                           std::u16string* command);
// The run-at-logon command: the executable (this one when empty) and the arguments, quoted.
bool FormatLoginCommand(const std::u16string& executable,
                        const std::vector<std::u16string>& arguments, std::u16string* command);

// The protocol handler. An empty protocol fails. Unregistering leaves another program's entry
// alone (and answers true); it deletes ours with all its subkeys.
bool RegisterUrlProtocol(const std::string& protocol,
                         const std::optional<std::u16string>& executable,
                         const std::optional<std::vector<std::u16string>>& arguments);
bool IsUrlProtocolRegistered(const std::string& protocol,
                             const std::optional<std::u16string>& executable,
                             const std::optional<std::vector<std::u16string>>& arguments);
bool UnregisterUrlProtocol(const std::string& protocol,
                           const std::optional<std::u16string>& executable,
                           const std::optional<std::vector<std::u16string>>& arguments);
// Whether the scheme's handler entry exists and starts this executable (with any arguments).
bool IsSchemeHandledByThisApplication(const std::string& scheme);

// Run at logon.
struct LoginItemSettings {
  bool open_at_login = false;
  bool open_as_hidden = false;
  bool was_opened_at_login = false;
  bool was_opened_as_hidden = false;
  bool restore_state = false;
};
void SetRunAtLogon(ApplicationObject* application, bool open_at_login,
                   const std::u16string& executable, const std::vector<std::u16string>& arguments);
LoginItemSettings GetRunAtLogon(ApplicationObject* application, const std::u16string& executable,
                                const std::vector<std::u16string>& arguments);

// The application id: set explicitly, or made once from the template and the application's name.
// Both make it the process's explicit id.
void SetProcessAppModelId(ApplicationObject* application, const std::u16string& id);
std::u16string GetProcessAppModelId(ApplicationObject* application);

// Recent documents of the application (the operating system must be of version class 4 or above
// for adding).
void AddToRecentDocuments(ApplicationObject* application, const std::u16string& path);
void ClearRecentDocumentList(ApplicationObject* application);

// Brings the first visible top-level window of this process to the foreground; false when it has
// none.
bool FocusOwnWindow();

}  // namespace app

#endif  // APP_HOST_SHELL_INTEGRATION_H_
