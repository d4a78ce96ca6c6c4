#include "app/api/modules/dialog_module.h"

#include <stdint.h>

#include <memory>
#include <utility>

#include <v8-container.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/dialogs/user_certificate_trust.h"
#include "app/api/image/argument_readers.h"
#include "app/api/window/host_window.h"
#include "app/api/window/script_window_object.h"
#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/application_trust_store.h"
#include "runtime_base/ui/desktop_dump.h"

namespace app {

namespace {

const BuiltinModuleRecord kDialogModule = {kDialogModuleName, &InstallDialogModule};

// Option keys of the file dialogs, and the keys of a filter.
constexpr char kParentKey[] = "parent";
constexpr char kCaptionKey[] = "caption";
constexpr char kAuxTextKey[] = "auxText";
constexpr char kOkLabelKey[] = "okLabel";
constexpr char kAuxLabelKey[] = "auxLabel";
constexpr char kStartPathKey[] = "startPath";
constexpr char kTypeFiltersKey[] = "typeFilters";
constexpr char kFlagsKey[] = "flags";
constexpr char kAuxFlagKey[] = "auxFlag";
constexpr char kFilterLabelKey[] = "label";
constexpr char kFilterPatternsKey[] = "patterns";
// The certificate object's keys: its PEM text and, optionally, its issuer in the same form.
constexpr char kCertificateDataKey[] = "data";
constexpr char kCertificateIssuerKey[] = "issuer";
// A certificate's issuers are read this deep at most, so an object that is its own issuer ends.
constexpr int kMaxIssuerDepth = 16;

// The owner window of a dialog: null for none, or a DesktopWindow, of which only the native
// handle is kept (a callback dialog may outlive the window).
struct OwnerWindowArgument {
  uint64_t handle = 0;
};

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        OwnerWindowArgument* out) {
  if (value->IsNull()) {
    out->handle = 0;
    return true;
  }
  ScriptWindowObject* window = UnwrapScriptObject<ScriptWindowObject>(isolate, value);
  if (window == nullptr || window->host_window() == nullptr) return false;
  out->handle = reinterpret_cast<uintptr_t>(window->host_window()->handle());
  return true;
}

// Null (no icon), an image file's path or an image object.
struct IconArgument {
  runtime_base::ImageValue image;
};

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, IconArgument* out) {
  return ReadOptionalImageArgument(isolate->GetCurrentContext(), value, &out->image);
}

// {data: PEM, issuer: {data: PEM, issuer: ...}}: the certificate with its issuers as its chain.
struct CertificateArgument {
  base::RefPtr<runtime_base::X509Certificate> certificate;
};

bool ReadCertificateObject(v8::Isolate* isolate, v8::Local<v8::Value> value,
                           base::RefPtr<runtime_base::X509Certificate>* out) {
  ScriptDictionary object;
  if (!ParameterFromValue(isolate, value, &object)) return false;
  std::string text;
  if (!object.GetString(kCertificateDataKey, &text)) return false;
  return ReadCertificateFromText(text, out);
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        CertificateArgument* out) {
  base::RefPtr<runtime_base::X509Certificate> leaf;
  if (!ReadCertificateObject(isolate, value, &leaf)) return false;
  std::vector<std::string> chain;
  v8::Local<v8::Value> next = value;
  for (int depth = 0; depth < kMaxIssuerDepth; ++depth) {
    v8::Local<v8::Value> issuer;
    ScriptDictionary holder(isolate, next.As<v8::Object>());
    if (!holder.GetValue(kCertificateIssuerKey, &issuer) || issuer->IsNullOrUndefined()) break;
    base::RefPtr<runtime_base::X509Certificate> read;
    if (!ReadCertificateObject(isolate, issuer, &read)) return false;
    chain.push_back(read->der());
    next = issuer;
  }
  base::RefPtr<runtime_base::X509Certificate> made =
      runtime_base::X509Certificate::CreateFromDer(leaf->der(), std::move(chain));
  if (made == nullptr) return false;
  out->certificate = std::move(made);
  return true;
}

// The filter list: every element an object with a string label and an array of string patterns;
// the first bad element drops the whole list and `filters` keeps what it had.
void ReadFileTypeFilters(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         std::vector<FileDialogFilter>* filters) {
  if (!value->IsArray()) return;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<FileDialogFilter> read;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    ScriptDictionary filter;
    if (!array->Get(context, i).ToLocal(&element) ||
        !ParameterFromValue(isolate, element, &filter)) {
      return;
    }
    FileDialogFilter made;
    if (!filter.GetString(kFilterLabelKey, &made.name) ||
        !filter.GetStringList(kFilterPatternsKey, &made.extensions)) {
      return;
    }
    read.push_back(std::move(made));
  }
  *filters = std::move(read);
}

MessageBoxRequest MakeMessageBoxRequest(int32_t type, const std::vector<std::string>& buttons,
                                        int32_t default_index, int32_t cancel_index,
                                        int32_t options, const std::string& caption,
                                        const std::string& message, const std::string& detail,
                                        const IconArgument& icon,
                                        const OwnerWindowArgument& window) {
  MessageBoxRequest request;
  request.owner_window = window.handle;
  request.type = type;
  request.labels = buttons;
  request.default_index = default_index;
  request.cancel_index = cancel_index;
  request.options = static_cast<uint32_t>(options);
  request.title = caption;
  request.message = message;
  request.detail = detail;
  request.icon = icon.image;
  return request;
}

v8::Local<v8::Value> AskUser(int32_t type, const std::vector<std::string>& buttons,
                             int32_t default_index, int32_t cancel_index, int32_t options,
                             const std::string& caption, const std::string& message,
                             const std::string& detail, const std::string& check_label,
                             bool check_state, const IconArgument& icon,
                             const OwnerWindowArgument& window, ArgumentCursor* cursor) {
  MessageBoxRequest request = MakeMessageBoxRequest(
      type, buttons, default_index, cancel_index, options, caption, message, detail, icon, window);
  MessageBoxDoneCallback done;
  if (ReadOptionalArgument(cursor, &done)) {
    request.check_box_label = check_label;
    request.check_box_checked = check_state;
    ShowMessageBoxAsync(request, std::move(done));
    return {};
  }
  // The blocking box shows no check box: its state could not be reported.
  return v8::Integer::New(cursor->isolate(), ShowMessageBoxSync(request));
}

void ReportError(const std::u16string& message, const std::u16string& content) {
  ShowErrorBox(base::ConvertWideToUtf8(message), base::ConvertWideToUtf8(content));
}

v8::Local<v8::Value> ChooseFiles(const ScriptDictionary& options, ArgumentCursor* cursor) {
  FileDialogSettings settings = ReadFileDialogOptions(options);
  OpenDialogDoneCallback done;
  if (ReadOptionalArgument(cursor, &done)) {
    RunFileDialogAsync(settings, [done](bool accepted, std::vector<base::FilePath> paths) mutable {
      std::vector<std::u16string> texts;
      if (accepted) {
        for (const base::FilePath& path : paths) texts.push_back(path.value());
      }
      done.RunOnce(accepted, texts);
    });
    return {};
  }
  std::vector<base::FilePath> paths;
  if (!RunFileDialog(settings, &paths)) return {};
  std::vector<std::u16string> texts;
  for (const base::FilePath& path : paths) texts.push_back(path.value());
  return ScriptArgument(cursor->isolate(), texts);
}

v8::Local<v8::Value> ChooseSavePath(const ScriptDictionary& options, ArgumentCursor* cursor) {
  FileDialogSettings settings = ReadFileDialogOptions(options);
  SaveDialogDoneCallback done;
  if (ReadOptionalArgument(cursor, &done)) {
    RunSaveDialogAsync(settings, [done](bool accepted, base::FilePath path) mutable {
      done.RunOnce(accepted, accepted ? path.value() : std::u16string());
    });
    return {};
  }
  base::FilePath path;
  if (!RunSaveDialog(settings, &path)) return {};
  return ScriptArgument(cursor->isolate(), path.value());
}

void AnswerCertificateTrust(const base::RefPtr<runtime_base::X509Certificate>& certificate,
                            NoArgumentScriptCallback callback, int32_t index, bool) {
  if (index == 0) {
    TrustCertificate(0, *certificate, std::string(), [&callback] { callback.RunOnce(); });
    return;
  }
  KILN_LOG(base::kLogInfo) << "certificate not trusted: " << certificate->FingerprintText();
  callback.RunOnce();
}

void ConfirmCertificateTrust(const OwnerWindowArgument& window,
                             const CertificateArgument& certificate, const std::string& message,
                             const NoArgumentScriptCallback& callback) {
  ShowMessageBoxAsync(MakeCertificateTrustRequest(window.handle, message, *certificate.certificate),
                      base::BindOnce(&AnswerCertificateTrust, certificate.certificate, callback));
}

// The desktop dump's record of the application's trust store: the imported fingerprints.
std::unique_ptr<base::Value> TrustStoreRecord() {
  auto list = std::make_unique<base::ValueList>();
  for (std::string& fingerprint : runtime_base::ApplicationTrustStore::Get().Fingerprints()) {
    list->AddLast(std::make_unique<base::Value>(std::move(fingerprint)));
  }
  return list;
}

std::string PrincipalText(const runtime_base::CertPrincipal& principal) {
  std::string name = principal.GetDisplayName();
  return name.empty() ? "(unnamed)" : name;
}

}  // namespace

FileDialogSettings ReadFileDialogOptions(const ScriptDictionary& options) {
  v8::Isolate* isolate = options.isolate();
  FileDialogSettings settings;
  settings.show_tags_field = true;
  v8::Local<v8::Value> value;
  OwnerWindowArgument parent;
  if (options.GetValue(kParentKey, &value) && ParameterFromValue(isolate, value, &parent)) {
    settings.owner_window = parent.handle;
  }
  options.GetString(kCaptionKey, &settings.title);
  options.GetString(kAuxTextKey, &settings.message);
  options.GetString(kOkLabelKey, &settings.button_label);
  options.GetString(kAuxLabelKey, &settings.name_field_label);
  options.GetFilePath(kStartPathKey, &settings.default_path);
  if (options.GetValue(kTypeFiltersKey, &value)) {
    ReadFileTypeFilters(isolate, value, &settings.filters);
  }
  int32_t flags = 0;
  if (options.GetInteger(kFlagsKey, &flags)) settings.properties = static_cast<uint32_t>(flags);
  options.GetBoolean(kAuxFlagKey, &settings.show_tags_field);
  return settings;
}

MessageBoxRequest MakeCertificateTrustRequest(uint64_t owner_window, const std::string& message,
                                              const runtime_base::X509Certificate& certificate) {
  MessageBoxRequest request;
  request.owner_window = owner_window;
  request.type = kMessageBoxWarning;
  request.labels = {kTrustButtonLabel, kDistrustButtonLabel};
  request.default_index = 1;
  request.cancel_index = 1;
  request.options = kMessageBoxNoLink;
  request.message = message;
  request.detail = "Subject: " + PrincipalText(certificate.subject()) +
                   "\nIssuer: " + PrincipalText(certificate.issuer()) +
                   "\nFingerprint: " + certificate.FingerprintText();
  return request;
}

void InstallDialogModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                         v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, "askUser", &AskUser);
  SetModuleFunction(context, exports, "reportError", &ReportError);
  SetModuleFunction(context, exports, "chooseFiles", &ChooseFiles);
  SetModuleFunction(context, exports, "chooseSavePath", &ChooseSavePath);
  SetModuleFunction(context, exports, "confirmCertificateTrust", &ConfirmCertificateTrust);
}

void RegisterDialogModule() {
  RegisterBuiltinModule(&kDialogModule);
  runtime_base::RegisterDesktopDumpSection(kTrustStoreDumpKey, &TrustStoreRecord);
}

}  // namespace app
