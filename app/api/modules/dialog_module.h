// The dialog module: scripts ask the user through the native dialogs of the main side. Loaded by
// name, `process._linkedBinding('dialog')`, it has five functions:
//
//   const dialog = process._linkedBinding('dialog');
//   // type, buttons, defaultIndex, cancelIndex, options, caption, message, detail, checkLabel,
//   // checkState, icon (null, an image path or an image), window (null or a DesktopWindow):
//   const index = dialog.askUser(2, ['Save', 'Discard'], 0, 1, 0, '', 'Save?', '', '', false,
//                                null, null);                       // blocks, answers the index
//   dialog.askUser(..., null, win, (index, checked) => {});          // answers later
//   dialog.reportError('Could not save', 'The disk is full.');        // fixed caption
//   dialog.chooseFiles({caption: 'Open', typeFilters: [{label: 'Text', patterns: ['txt']}],
//                       flags: 4});                                  // paths, or undefined
//   dialog.chooseSavePath({startPath: '/tmp/a.txt'}, (ok, path) => {});
//   dialog.confirmCertificateTrust(win, {data: pem}, 'Trust this server?', () => {});
//
// A missing or wrong positional argument throws the argument error and shows nothing. A blocking
// dialog runs inside the call with the process's open modal dialog count raised. A callback
// dialog runs on a dialog thread of its own; its completion runs once, later, on the script
// thread. Callback dialogs keep only the owner window's native handle, never the window object:
// a window closed while its dialog is open leaves the dialog unowned, and the completion still
// comes. Options objects are read key by key; a key whose value does not convert keeps its
// default, and a filter list with one bad element is dropped whole.
//
// The certificate question shows the certificate's subject, issuer and fingerprint with a Trust
// and a Cancel button; only Trust goes on to TrustCertificate, which checks the chain and keeps a
// certificate failing only for an untrusted root in the application's own store
// (ApplicationTrustStore); then the callback runs, once, whatever was answered.
//
// Script thread only.

#ifndef APP_API_MODULES_DIALOG_MODULE_H_
#define APP_API_MODULES_DIALOG_MODULE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/script_dictionary.h"
#include "app/api/page/file_dialogs.h"
#include "app/host/message_box.h"

namespace app {

// The name scripts load the module by.
inline constexpr char kDialogModuleName[] = "dialog";

// The certificate question's buttons: Trust is index 0, Cancel (also the answer of a box closed
// without a choice) index 1.
inline constexpr char kTrustButtonLabel[] = "Trust";
inline constexpr char kDistrustButtonLabel[] = "Cancel";

// The desktop dump's section listing the fingerprints the application's store took.
inline constexpr char kTrustStoreDumpKey[] = "applicationTrustStore";

// Registers the module's record (at start-up, before environments exist) and the dump section.
void RegisterDialogModule();
// Sets the five functions on `exports`.
void InstallDialogModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                         v8::Local<v8::Context> context);

// The file dialogs' settings read from a script options object (see the header comment): parent
// (a DesktopWindow, its native handle kept), caption, auxText, okLabel, auxLabel, startPath,
// typeFilters ([{label, patterns}]), flags, auxFlag (true by default).
FileDialogSettings ReadFileDialogOptions(const ScriptDictionary& options);

// The certificate question's box for `message`, owned by `owner_window` (0 for none).
MessageBoxRequest MakeCertificateTrustRequest(uint64_t owner_window, const std::string& message,
                                              const runtime_base::X509Certificate& certificate);

}  // namespace app

#endif  // APP_API_MODULES_DIALOG_MODULE_H_
