#include "win/shell/file_operation.h"

#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "win/com/internal/com_object_base.h"
#include "win/shell/trash.h"

namespace win {

namespace {

class FileOperation final : public internal::ComObject<IFileOperation> {
 public:
  FileOperation() : ComObject({kIidIFileOperation}) {}

  HRESULT Advise(IFileOperationProgressSink*, DWORD*) override { return kENotImpl; }
  HRESULT Unadvise(DWORD) override { return kENotImpl; }
  HRESULT SetOperationFlags(DWORD flags) override {
    flags_ = flags;
    return kSOk;
  }
  HRESULT SetProgressMessage(const char16_t*) override { return kENotImpl; }
  HRESULT SetProgressDialog(IUnknown*) override { return kENotImpl; }
  HRESULT SetProperties(IUnknown*) override { return kENotImpl; }
  HRESULT SetOwnerWindow(HWND) override { return kSOk; }
  HRESULT ApplyPropertiesToItem(IShellItem*) override { return kENotImpl; }
  HRESULT ApplyPropertiesToItems(IUnknown*) override { return kENotImpl; }
  HRESULT RenameItem(IShellItem*, const char16_t*, IFileOperationProgressSink*) override {
    return kENotImpl;
  }
  HRESULT RenameItems(IUnknown*, const char16_t*) override { return kENotImpl; }
  HRESULT MoveItem(IShellItem*, IShellItem*, const char16_t*,
                   IFileOperationProgressSink*) override {
    return kENotImpl;
  }
  HRESULT MoveItems(IUnknown*, IShellItem*) override { return kENotImpl; }
  HRESULT CopyItem(IShellItem*, IShellItem*, const char16_t*,
                   IFileOperationProgressSink*) override {
    return kENotImpl;
  }
  HRESULT CopyItems(IUnknown*, IShellItem*) override { return kENotImpl; }
  HRESULT DeleteItem(IShellItem* item, IFileOperationProgressSink* sink) override {
    if (item == nullptr) return kEInvalidArg;
    item->AddRef();
    if (sink != nullptr) sink->AddRef();
    deletes_.push_back({item, sink});
    return kSOk;
  }
  HRESULT DeleteItems(IUnknown*) override { return kENotImpl; }
  HRESULT NewItem(IShellItem*, DWORD, const char16_t*, const char16_t*,
                  IFileOperationProgressSink*) override {
    return kENotImpl;
  }

  HRESULT PerformOperations() override {
    if (deletes_.empty() || performed_) return kEFail;
    performed_ = true;
    for (const Delete& entry : deletes_) {
      const HRESULT result = PerformDelete(entry);
      if (!Succeeded(result)) return result;
    }
    return kSOk;
  }
  HRESULT GetAnyOperationsAborted(BOOL* aborted) override {
    if (aborted == nullptr) return kEPointer;
    *aborted = aborted_ ? 1 : 0;
    return kSOk;
  }

 private:
  struct Delete {
    IShellItem* item;
    IFileOperationProgressSink* sink;
  };

  ~FileOperation() {
    for (const Delete& entry : deletes_) {
      entry.item->Release();
      if (entry.sink != nullptr) entry.sink->Release();
    }
  }

  HRESULT PerformDelete(const Delete& entry) {
    const std::string path = base::ConvertWideToUtf8(PathOfShellItem(entry.item));
    const bool recycle = (flags_ & (kFofAllowUndo | kFofxRecycleOnDelete)) != 0;
    std::string trash;
    const bool can_recycle = recycle && FindTrashFor(path, &trash);
    const DWORD item_flags = can_recycle ? kTsfDeleteRecycleIfPossible : 0;
    if (entry.sink != nullptr) {
      entry.sink->StartOperations();
      const HRESULT asked = entry.sink->PreDeleteItem(item_flags, entry.item);
      if (!Succeeded(asked)) {
        aborted_ = true;
        entry.sink->FinishOperations(asked);
        return asked;
      }
    }
    // Note: an item that could only be deleted for good is never deleted here.
    const HRESULT result = can_recycle && MoveToTrash(path, nullptr) ? kSOk : kEFail;
    if (entry.sink != nullptr) {
      entry.sink->PostDeleteItem(item_flags, entry.item, result, nullptr);
      entry.sink->FinishOperations(result);
    }
    return result;
  }

  DWORD flags_ = 0;
  bool performed_ = false;
  bool aborted_ = false;
  std::vector<Delete> deletes_;
};

}  // namespace

HRESULT CreateFileOperationObject(const IID& iid, void** object) {
  return internal::MakeComObject<FileOperation>(iid, object);
}

}  // namespace win
