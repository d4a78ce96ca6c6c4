// ComObject: IUnknown for the component objects the program implements itself (the shell's
// objects in win/, the progress sinks the application hands to them): an atomic reference count,
// deletion at the last Release, and QueryInterface over the ids the object answers.
//
//   class TaskbarList final : public ComObject<ITaskbarList3> {
//    public:
//     TaskbarList() : ComObject({kIidITaskbarList, kIidITaskbarList2, kIidITaskbarList3}) {}
//     ...the interface's own operations...
//   };
//   return MakeComObject<TaskbarList>(iid, object);   // a creation function
//
// IUnknown and the ids given to the constructor answer the first interface; an object with more
// interfaces lists them after it and overrides InterfaceFor. An object starts with the count its
// constructor gives (0 unless said otherwise) and is deleted through its virtual destructor when
// the count reaches 0, so derived destructors may stay private. Any thread.

#ifndef WIN_COM_COM_OBJECT_BASE_H_
#define WIN_COM_COM_OBJECT_BASE_H_

#include <atomic>
#include <initializer_list>
#include <utility>
#include <vector>

#include "win/com/com_object.h"

namespace win {

template <typename Primary, typename... Others>
class ComObject : public Primary, public Others... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    *object = InterfaceFor(iid);
    if (*object == nullptr) return kENoInterface;
    AddRef();
    return kSOk;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // The references held now (for tests and checks; another thread may change it at once).
  ULONG reference_count() const { return references_.load(); }

 protected:
  explicit ComObject(std::initializer_list<IID> primary_ids, ULONG references = 0)
      : primary_ids_(primary_ids), references_(references) {}
  virtual ~ComObject() = default;

  // The interface pointer `iid` names, or null.
  virtual void* InterfaceFor(const IID& iid) {
    return AnswersPrimary(iid) ? static_cast<Primary*>(this) : nullptr;
  }
  bool AnswersPrimary(const IID& iid) const {
    if (IsEqualGUID(iid, kIidIUnknown)) return true;
    for (const IID& id : primary_ids_) {
      if (IsEqualGUID(iid, id)) return true;
    }
    return false;
  }

 private:
  const std::vector<IID> primary_ids_;
  std::atomic<ULONG> references_;
};

// Makes an object of `Object` (with `arguments`) and gives its `iid` interface: the object holds
// exactly the reference given, or is gone again when it does not answer `iid`.
template <typename Object, typename... Arguments>
HRESULT MakeComObject(const IID& iid, void** object, Arguments&&... arguments) {
  if (object == nullptr) return kEPointer;
  Object* made = new Object(std::forward<Arguments>(arguments)...);
  made->AddRef();
  const HRESULT result = made->QueryInterface(iid, object);
  made->Release();
  return result;
}

}  // namespace win

#endif  // WIN_COM_COM_OBJECT_BASE_H_
