// The shell's file operation of our Windows layer, as far as this system uses it: deleting items
// with recycling, over the desktop's trash (win/shell/trash.h), reporting to a progress sink.
//
//   win::IFileOperation* operation = nullptr;
//   win::CoCreateInstance(win::kClsidFileOperation, nullptr, win::kClsctxAll,
//                         win::kIidIFileOperation, reinterpret_cast<void**>(&operation));
//   operation->SetOperationFlags(win::kFofNoUi | win::kFofxRecycleOnDelete);
//   operation->DeleteItem(item, sink);                 // queued
//   if (win::Succeeded(operation->PerformOperations())) ...the item is in the trash...
//   operation->Release();
//
// A delete asks for recycling with kFofAllowUndo or kFofxRecycleOnDelete. Before each item the
// sink hears PreDeleteItem with kTsfDeleteRecycleIfPossible set when the item can go into a trash
// and clear when it could only be deleted for good; a sink's failure stops the operation there.
// This desktop never deletes for good: an item that cannot be recycled fails the operation
// (kEFail) and stays where it is. Operations not listed as working answer kENotImpl. One thread
// at a time uses an object.

#ifndef WIN_SHELL_FILE_OPERATION_H_
#define WIN_SHELL_FILE_OPERATION_H_

#include <cstdint>

#include "win/com/com_object.h"
#include "win/shell/shell_item.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr HRESULT kEAbort = static_cast<HRESULT>(0x80004004);  // E_ABORT

inline constexpr DWORD kFofAllowUndo = 0x40;                // FOF_ALLOWUNDO
inline constexpr DWORD kFofNoUi = 0x614;                    // FOF_NO_UI
inline constexpr DWORD kFofxShowElevationPrompt = 0x40000;  // FOFX_SHOWELEVATIONPROMPT
inline constexpr DWORD kFofxRecycleOnDelete = 0x80000;      // FOFX_RECYCLEONDELETE
inline constexpr DWORD kFofxAddUndoRecord = 0x20000000;     // FOFX_ADDUNDORECORD
inline constexpr DWORD kTsfDeleteRecycleIfPossible = 0x80;  // TSF_DELETE_RECYCLE_IF_POSSIBLE

inline constexpr CLSID kClsidFileOperation = {
    0x3AD05575, 0x8857, 0x4850, {0x92, 0x77, 0x11, 0xB8, 0x5B, 0xDB, 0x8E, 0x09}};
inline constexpr IID kIidIFileOperation = {
    0x947AAB5F, 0x0A5C, 0x4C13, {0xB4, 0xD6, 0x4B, 0xF7, 0x83, 0x6F, 0xC9, 0xF8}};
inline constexpr IID kIidIFileOperationProgressSink = {
    0x04B0F1A7, 0x9490, 0x44BC, {0x96, 0xE1, 0x42, 0x96, 0xA3, 0x12, 0x52, 0xE2}};

// The notifications of a file operation, in the system's order. Items the operation does not
// make are passed as null.
class IFileOperationProgressSink : public IUnknown {
 public:
  virtual HRESULT StartOperations() = 0;
  virtual HRESULT FinishOperations(HRESULT result) = 0;
  virtual HRESULT PreRenameItem(DWORD flags, IShellItem* item, const char16_t* new_name) = 0;
  virtual HRESULT PostRenameItem(DWORD flags, IShellItem* item, const char16_t* new_name,
                                 HRESULT result, IShellItem* new_item) = 0;
  virtual HRESULT PreMoveItem(DWORD flags, IShellItem* item, IShellItem* folder,
                              const char16_t* new_name) = 0;
  virtual HRESULT PostMoveItem(DWORD flags, IShellItem* item, IShellItem* folder,
                               const char16_t* new_name, HRESULT result, IShellItem* new_item) = 0;
  virtual HRESULT PreCopyItem(DWORD flags, IShellItem* item, IShellItem* folder,
                              const char16_t* new_name) = 0;
  virtual HRESULT PostCopyItem(DWORD flags, IShellItem* item, IShellItem* folder,
                               const char16_t* new_name, HRESULT result, IShellItem* new_item) = 0;
  virtual HRESULT PreDeleteItem(DWORD flags, IShellItem* item) = 0;
  virtual HRESULT PostDeleteItem(DWORD flags, IShellItem* item, HRESULT result,
                                 IShellItem* new_item) = 0;
  virtual HRESULT PreNewItem(DWORD flags, IShellItem* folder, const char16_t* new_name) = 0;
  virtual HRESULT PostNewItem(DWORD flags, IShellItem* folder, const char16_t* new_name,
                              const char16_t* template_name, DWORD attributes, HRESULT result,
                              IShellItem* new_item) = 0;
  virtual HRESULT UpdateProgress(UINT total, UINT done) = 0;
  virtual HRESULT ResetTimer() = 0;
  virtual HRESULT PauseTimer() = 0;
  virtual HRESULT ResumeTimer() = 0;

 protected:
  ~IFileOperationProgressSink() = default;
};

// In the system's order; the working operations are SetOperationFlags, DeleteItem,
// PerformOperations and GetAnyOperationsAborted.
class IFileOperation : public IUnknown {
 public:
  virtual HRESULT Advise(IFileOperationProgressSink* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT SetOperationFlags(DWORD flags) = 0;
  virtual HRESULT SetProgressMessage(const char16_t* message) = 0;
  virtual HRESULT SetProgressDialog(IUnknown* dialog) = 0;
  virtual HRESULT SetProperties(IUnknown* properties) = 0;
  virtual HRESULT SetOwnerWindow(HWND owner) = 0;
  virtual HRESULT ApplyPropertiesToItem(IShellItem* item) = 0;
  virtual HRESULT ApplyPropertiesToItems(IUnknown* items) = 0;
  virtual HRESULT RenameItem(IShellItem* item, const char16_t* new_name,
                             IFileOperationProgressSink* sink) = 0;
  virtual HRESULT RenameItems(IUnknown* items, const char16_t* new_name) = 0;
  virtual HRESULT MoveItem(IShellItem* item, IShellItem* folder, const char16_t* new_name,
                           IFileOperationProgressSink* sink) = 0;
  virtual HRESULT MoveItems(IUnknown* items, IShellItem* folder) = 0;
  virtual HRESULT CopyItem(IShellItem* item, IShellItem* folder, const char16_t* new_name,
                           IFileOperationProgressSink* sink) = 0;
  virtual HRESULT CopyItems(IUnknown* items, IShellItem* folder) = 0;
  // Queues the item (holding a reference to it and to the sink, which may be null).
  virtual HRESULT DeleteItem(IShellItem* item, IFileOperationProgressSink* sink) = 0;
  virtual HRESULT DeleteItems(IUnknown* items) = 0;
  virtual HRESULT NewItem(IShellItem* folder, DWORD attributes, const char16_t* name,
                          const char16_t* template_name, IFileOperationProgressSink* sink) = 0;
  // Runs the queued deletes in order, stopping at the first failure, which it answers; kEFail
  // with nothing queued or when called twice.
  virtual HRESULT PerformOperations() = 0;
  virtual HRESULT GetAnyOperationsAborted(BOOL* aborted) = 0;

 protected:
  ~IFileOperation() = default;
};

// The class factory of kClsidFileOperation (registered from the start).
HRESULT CreateFileOperationObject(const IID& iid, void** object);

}  // namespace win

#endif  // WIN_SHELL_FILE_OPERATION_H_
