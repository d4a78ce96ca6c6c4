#include "base/process/launch_attributes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/os/os_description.h"
#include "win/desktop/modules.h"

namespace base {
namespace {

using InitializeListFunction = decltype(&win::InitializeProcThreadAttributeList);
using UpdateListFunction = decltype(&win::UpdateProcThreadAttribute);
using DeleteListFunction = decltype(&win::DeleteProcThreadAttributeList);

constexpr char16_t kListModuleName[] = u"kernel32.dll";
constexpr uint32_t kExtendedRecordSize = sizeof(win::STARTUPINFOEXW);
constexpr uint32_t kPlainRecordSize = sizeof(win::STARTUPINFOW);

std::atomic<InitializeListFunction> g_initialize_list{nullptr};
std::atomic<UpdateListFunction> g_update_list{nullptr};
std::atomic<DeleteListFunction> g_delete_list{nullptr};

template <typename Function>
void LookUp(win::HMODULE module, const char* name, std::atomic<Function>* slot) {
  slot->store(reinterpret_cast<Function>(win::GetProcAddress(module, name)),
              std::memory_order_release);
}

// Looks the three functions up again while one of them is missing.
void LookUpListFunctions() {
  if (g_initialize_list.load(std::memory_order_acquire) != nullptr &&
      g_update_list.load(std::memory_order_acquire) != nullptr &&
      g_delete_list.load(std::memory_order_acquire) != nullptr) {
    return;
  }
  win::HMODULE module = win::GetModuleHandleW(kListModuleName);
  LookUp(module, "InitializeProcThreadAttributeList", &g_initialize_list);
  LookUp(module, "UpdateProcThreadAttribute", &g_update_list);
  LookUp(module, "DeleteProcThreadAttributeList", &g_delete_list);
}

}  // namespace

LaunchAttributes::LaunchAttributes() : LaunchAttributes(GetOsVersionClass()) {}

LaunchAttributes::LaunchAttributes(int32_t os_version_class) {
  std::memset(&info_, 0, sizeof(info_));
  if (os_version_class >= kOsClassVista) {
    info_.StartupInfo.cb = kExtendedRecordSize;
    LookUpListFunctions();
  } else {
    info_.StartupInfo.cb = kPlainRecordSize;
  }
}

LaunchAttributes::~LaunchAttributes() {
  if (info_.lpAttributeList == nullptr) return;
  if (DeleteListFunction remove = g_delete_list.load(std::memory_order_acquire)) {
    remove(info_.lpAttributeList);
  }
  std::free(info_.lpAttributeList);
}

bool LaunchAttributes::PrepareAttributeList(uint32_t attribute_count) {
  if (info_.StartupInfo.cb != kExtendedRecordSize || info_.lpAttributeList != nullptr) {
    return false;
  }
  InitializeListFunction initialize = g_initialize_list.load(std::memory_order_acquire);
  if (initialize == nullptr) return false;
  win::SIZE_T size = 0;
  initialize(nullptr, attribute_count, 0, &size);
  if (size == 0) return false;
  auto* list = static_cast<win::PROC_THREAD_ATTRIBUTE_LIST*>(std::malloc(size));
  if (list == nullptr) return false;
  if (!initialize(list, attribute_count, 0, &size)) {
    std::free(list);
    return false;
  }
  info_.lpAttributeList = list;
  return true;
}

bool LaunchAttributes::SetAttribute(uintptr_t attribute, void* value, size_t size) {
  if (info_.lpAttributeList == nullptr) return false;
  UpdateListFunction update = g_update_list.load(std::memory_order_acquire);
  if (update == nullptr) return false;
  return update(info_.lpAttributeList, 0, attribute, value, size, nullptr, nullptr) != 0;
}

}  // namespace base
