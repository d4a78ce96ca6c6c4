#include "base/windows/shortcut_link.h"

#include <algorithm>
#include <utility>

#include "base/files/file_system_queries.h"
#include "base/os/os_description.h"
#include "base/windows/shell_properties.h"
#include "win/shell/change_notify.h"

namespace base {

namespace {

constexpr int kTextUnits = 260;

template <typename Interface>
void ReleaseAndClear(Interface** object) {
  if (*object != nullptr) (*object)->Release();
  *object = nullptr;
}

// The interfaces one operation holds, released on every way out.
struct LinkPair {
  win::IShellLinkW* link = nullptr;
  win::IPersistFile* persist = nullptr;
  LinkPair() = default;
  LinkPair(const LinkPair&) = delete;
  LinkPair& operator=(const LinkPair&) = delete;
  ~LinkPair() {
    ReleaseAndClear(&persist);
    ReleaseAndClear(&link);
  }
};

struct StoreHolder {
  win::IPropertyStore* store = nullptr;
  StoreHolder() = default;
  StoreHolder(const StoreHolder&) = delete;
  StoreHolder& operator=(const StoreHolder&) = delete;
  ~StoreHolder() { ReleaseAndClear(&store); }
};

std::u16string UpToNul(const char16_t* text) {
  return std::u16string(text, std::find(text, text + kTextUnits, u'\0'));
}

bool Succeeded(win::HRESULT result) { return win::Succeeded(result); }

bool HasAppIdOptions(uint32_t options) {
  return (options & (ShortcutProperties::kAppId | ShortcutProperties::kDualMode)) != 0;
}

bool OpenLink(const FilePath* path, win::DWORD mode, LinkPair* pair) {
  ReleaseAndClear(&pair->persist);
  ReleaseAndClear(&pair->link);
  if (!Succeeded(win::CoCreateInstance(win::kClsidShellLink, nullptr, win::kClsctxInprocServer,
                                       win::kIidIShellLinkW,
                                       reinterpret_cast<void**>(&pair->link))) ||
      !Succeeded(pair->link->QueryInterface(win::kIidIPersistFile,
                                            reinterpret_cast<void**>(&pair->persist))) ||
      (path != nullptr && !Succeeded(pair->persist->Load(path->value().c_str(), mode)))) {
    ReleaseAndClear(&pair->persist);
    ReleaseAndClear(&pair->link);
    return false;
  }
  return true;
}

}  // namespace

bool OpenShellLink(const FilePath* path, win::IShellLinkW** link, win::IPersistFile** persist) {
  ReleaseAndClear(persist);
  ReleaseAndClear(link);
  LinkPair pair;
  if (!OpenLink(path, win::kStgmReadWrite, &pair)) return false;
  *link = std::exchange(pair.link, nullptr);
  *persist = std::exchange(pair.persist, nullptr);
  return true;
}

bool WriteShortcutLink(const FilePath& path, const ShortcutProperties& properties,
                       int32_t operation) {
  const uint32_t options = properties.options;
  if (operation != kShortcutUpdateExisting && !(options & ShortcutProperties::kTarget)) {
    return false;
  }
  const bool existed = IsExistingPath(path);
  LinkPair written;
  LinkPair old;
  switch (operation) {
    case kShortcutUpdateExisting:
      if (!OpenLink(&path, win::kStgmReadWrite, &written)) return false;
      break;
    case kShortcutReplaceExisting:
      if (!OpenLink(&path, win::kStgmReadWrite, &old)) return false;
      if (!OpenLink(nullptr, 0, &written)) return false;
      break;
    case kShortcutCreateAlways:
      if (!OpenLink(nullptr, 0, &written)) return false;
      break;
    default:
      return false;
  }
  win::IShellLinkW* link = written.link;
  if ((options & ShortcutProperties::kTarget) &&
      !Succeeded(link->SetPath(properties.target.c_str()))) {
    return false;
  }
  if ((options & ShortcutProperties::kWorkingDirectory) &&
      !Succeeded(link->SetWorkingDirectory(properties.working_directory.c_str()))) {
    return false;
  }
  if (options & ShortcutProperties::kArguments) {
    if (!Succeeded(link->SetArguments(properties.arguments.c_str()))) return false;
  } else if (old.link != nullptr) {
    // A replaced link keeps its arguments (a failed read copies nothing).
    char16_t arguments[kTextUnits];
    if (Succeeded(old.link->GetArguments(arguments, kTextUnits))) link->SetArguments(arguments);
  }
  if ((options & ShortcutProperties::kDescription) &&
      !Succeeded(link->SetDescription(properties.description.c_str()))) {
    return false;
  }
  if ((options & ShortcutProperties::kIcon) &&
      !Succeeded(link->SetIconLocation(properties.icon.c_str(), properties.icon_index))) {
    return false;
  }
  if (HasAppIdOptions(options) && GetOsVersionClass() > kOsClassVista) {
    StoreHolder holder;
    if (!Succeeded(link->QueryInterface(win::kIidIPropertyStore,
                                        reinterpret_cast<void**>(&holder.store)))) {
      return false;
    }
    if ((options & ShortcutProperties::kAppId) &&
        !SetAppIdPropertyValue(holder.store, properties.app_id.c_str())) {
      return false;
    }
    if ((options & ShortcutProperties::kDualMode) &&
        !SetBooleanPropertyValue(holder.store, win::kPkeyAppUserModelIsDualMode,
                                 properties.dual_mode)) {
      return false;
    }
  }
  if (!Succeeded(written.persist->Save(path.value().c_str(), /*remember=*/1))) return false;
  if (!existed) {
    win::SHChangeNotify(win::kShcneCreate, win::kShcnfPathW, path.value().c_str(), nullptr);
  } else {
    win::SHChangeNotify(win::kShcneAssocChanged, 0, nullptr, nullptr);
  }
  return true;
}

bool ResolveShortcutProperties(const FilePath& path, uint32_t wanted, ShortcutProperties* out) {
  LinkPair pair;
  if (!OpenLink(&path, win::kStgmRead, &pair)) return false;
  win::IShellLinkW* link = pair.link;
  out->options = 0;
  char16_t text[kTextUnits];
  if (wanted & ShortcutProperties::kTarget) {
    if (!Succeeded(link->GetPath(text, kTextUnits, nullptr, win::kSlgpUncPriority))) return false;
    out->SetTarget(UpToNul(text));
  }
  if (wanted & ShortcutProperties::kWorkingDirectory) {
    if (!Succeeded(link->GetWorkingDirectory(text, kTextUnits))) return false;
    out->SetWorkingDirectory(UpToNul(text));
  }
  if (wanted & ShortcutProperties::kArguments) {
    if (!Succeeded(link->GetArguments(text, kTextUnits))) return false;
    out->SetArguments(UpToNul(text));
  }
  if (wanted & ShortcutProperties::kDescription) {
    if (!Succeeded(link->GetDescription(text, kTextUnits))) return false;
    out->SetDescription(UpToNul(text));
  }
  if (wanted & ShortcutProperties::kIcon) {
    int index = 0;
    if (!Succeeded(link->GetIconLocation(text, kTextUnits, &index))) return false;
    out->SetIcon(UpToNul(text), index);
  }
  if (HasAppIdOptions(wanted) && GetOsVersionClass() > kOsClassVista) {
    StoreHolder holder;
    if (!Succeeded(link->QueryInterface(win::kIidIPropertyStore,
                                        reinterpret_cast<void**>(&holder.store)))) {
      return false;
    }
    if (wanted & ShortcutProperties::kAppId) {
      win::PROPVARIANT value;
      if (!Succeeded(holder.store->GetValue(win::kPkeyAppUserModelId, &value))) return false;
      bool ok = true;
      if (value.vt == win::kVtEmpty) {
        out->SetAppId(kDefaultShortcutAppId);
      } else if (value.vt == win::kVtLpwstr) {
        out->SetAppId(value.pwszVal);
      } else {
        ok = false;
      }
      win::PropVariantClear(&value);
      if (!ok) return false;
    }
    if (wanted & ShortcutProperties::kDualMode) {
      win::PROPVARIANT value;
      if (!Succeeded(holder.store->GetValue(win::kPkeyAppUserModelIsDualMode, &value))) {
        return false;
      }
      bool ok = true;
      if (value.vt == win::kVtEmpty) {
        out->SetDualMode(false);
      } else if (value.vt == win::kVtBool) {
        out->SetDualMode(value.boolVal == win::kVariantTrue);
      } else {
        ok = false;
      }
      win::PropVariantClear(&value);
      if (!ok) return false;
    }
  }
  return true;
}

bool ResolveShortcut(const FilePath& path, std::u16string* target, std::u16string* arguments) {
  uint32_t wanted = 0;
  if (target != nullptr) wanted |= ShortcutProperties::kTarget;
  if (arguments != nullptr) wanted |= ShortcutProperties::kArguments;
  ShortcutProperties properties;
  if (!ResolveShortcutProperties(path, wanted, &properties)) return false;
  if (target != nullptr) *target = properties.target;
  if (arguments != nullptr) *arguments = properties.arguments;
  return true;
}

}  // namespace base
