#include "win/com/com_object.h"

#include <mutex>
#include <vector>

#include "win/shell/destination_list.h"
#include "win/shell/file_operation.h"
#include "win/shell/shell_link.h"
#include "win/shell/taskbar_list.h"
#include "win/services/speech_voice.h"

namespace win {

namespace {

struct ClassEntry {
  CLSID clsid;
  ClassFactoryFunction factory;
};

std::mutex g_classes_mutex;
// The classes this layer implements are there from the start.
std::vector<ClassEntry>& Classes() {
  static auto* classes = new std::vector<ClassEntry>{
      {kClsidShellLink, &CreateShellLinkObject},
      {kClsidFileOperation, &CreateFileOperationObject},
      {kClsidDestinationList, &CreateDestinationListObject},
      {kClsidEnumerableObjectCollection, &CreateObjectCollectionObject},
      {kClsidApplicationDestinations, &CreateApplicationDestinationsObject},
      {kClsidTaskbarList, &CreateTaskbarListObject},
      {kClsidSpVoice, &CreateSpeechVoiceObject},
  };  // never destroyed
  return *classes;
}

}  // namespace

void RegisterComClass(const CLSID& clsid, ClassFactoryFunction factory) {
  std::lock_guard<std::mutex> hold(g_classes_mutex);
  for (ClassEntry& entry : Classes()) {
    if (IsEqualGUID(entry.clsid, clsid)) {
      entry.factory = factory;
      return;
    }
  }
  Classes().push_back({clsid, factory});
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                         void** object) {
  if (object == nullptr) return kEPointer;
  *object = nullptr;
  if (outer != nullptr) return kClassENoAggregation;
  if (!(context & kClsctxInprocServer)) return kEInvalidArg;
  ClassFactoryFunction factory = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_classes_mutex);
    for (const ClassEntry& entry : Classes()) {
      if (IsEqualGUID(entry.clsid, clsid)) factory = entry.factory;
    }
  }
  if (factory == nullptr) return kRegdbEClassNotReg;
  return factory(iid, object);
}

}  // namespace win
