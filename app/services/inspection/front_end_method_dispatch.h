// FrontEndCommandTable: maps the method names of messages from the inspection front end to the
// operations of a FrontEndMessageDelegate, each with the exact argument signature it takes.
//
//   auto table = app::FrontEndCommandTable::Create(&delegate);
//   base::ValueList arguments;
//   arguments.AddBoolean(true);
//   table->Dispatch(respond, "setIsDocked", arguments);   // true: delegate.SetIsDocked(respond,
//   true)
//
// Conversion is strict: the number of arguments must match, and each must have its exact type
// (an integer is no bool, a double no integer). A mismatch or an unknown name (names compare
// bytewise, so letter case counts) runs nothing and gives false. The table holds its delegate
// by plain pointer: whoever owns both keeps the delegate longer. Main thread only.

#ifndef APP_SERVICES_INSPECTION_FRONT_END_METHOD_DISPATCH_H_
#define APP_SERVICES_INSPECTION_FRONT_END_METHOD_DISPATCH_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/values/value.h"
#include "base/values/value_list.h"

namespace app {

// Answers one front-end request; the value is null when there is none.
using FrontEndResponseCallback = std::function<void(const base::Value* value)>;

struct FrontEndRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const FrontEndRect&, const FrontEndRect&) = default;
};

// The front end's requests, in the order the command table numbers them. Every operation has an
// empty default.
class FrontEndMessageDelegate {
 public:
  virtual ~FrontEndMessageDelegate() = default;
  virtual void ApplyStoredZoom() {}                                         // 1
  virtual void RaiseWindow() {}                                             // 2
  virtual void LoadCompleted() {}                                           // 3
  virtual void SetInspectedPageBounds(const FrontEndRect&) {}               // 4
  virtual void ElementPickingCompleted() {}                                 // 5
  virtual void SetInspectedPageUrl(const std::string&) {}                   // 6
  virtual void SetIsDocked(const FrontEndResponseCallback&, bool) {}        // 7
  virtual void OpenUrlInTab(const std::string&) {}                          // 8
  virtual void SaveToFile(const std::string&, const std::string&, bool) {}  // 9
  virtual void AppendToFile(const std::string&, const std::string&) {}      // 10
  virtual void RequestFileFolders() {}                                      // 11
  virtual void AddFileFolder(const std::string&) {}                         // 12
  virtual void RemoveFileFolder(const std::string&) {}                      // 13
  virtual void GrantDroppedFolderAccess(const std::string&) {}              // 14
  virtual void IndexPath(int32_t, const std::string&) {}                    // 15
  virtual void StopIndexing(int32_t) {}                                     // 16
  virtual void LoadNetworkResource(const FrontEndResponseCallback&, const std::string&,
                                   const std::string&, int32_t) {}               // 17
  virtual void SearchInPath(int32_t, const std::string&, const std::string&) {}  // 18
  virtual void RevealFolder(const std::string&) {}                               // 19
  virtual void ZoomIn() {}                                                       // 20
  virtual void ZoomOut() {}                                                      // 21
  virtual void ResetZoom() {}                                                    // 22
  virtual void SetElementPickingEnabled(bool) {}                                 // 23
  virtual void SendProtocolMessage(const std::string&) {}                        // 24
  virtual void RecordUserEvent(const FrontEndResponseCallback&, const std::string&,
                               const std::string&) {}                    // 25
  virtual void GetPreferences(const FrontEndResponseCallback&) {}        // 26
  virtual void SetPreference(const std::string&, const std::string&) {}  // 27
  virtual void RemovePreference(const std::string&) {}                   // 28
  virtual void ClearPreferences() {}                                     // 29
};

// True when `value` is a dictionary with integer "x", "y", "width" and "height"; then `out` gets
// them, a negative size as 0 and a size cut so that position + size fits in 32 bits.
bool ParseFrontEndRect(const base::Value& value, FrontEndRect* out);

class FrontEndCommandTable {
 public:
  using Command =
      std::function<bool(const FrontEndResponseCallback& respond, const base::ValueList& args)>;

  // The table of every method, bound to `target` (not owned).
  static std::unique_ptr<FrontEndCommandTable> Create(FrontEndMessageDelegate* target);
  virtual ~FrontEndCommandTable() = default;

  // Runs the method named `method` with `arguments`: true when it exists, the arguments matched
  // and the operation ran.
  virtual bool Dispatch(const FrontEndResponseCallback& respond, std::string_view method,
                        const base::ValueList& arguments);

  size_t size() const { return commands_.size(); }

 private:
  FrontEndCommandTable() = default;
  void Register(std::string name, Command command) {
    commands_[std::move(name)] = std::move(command);
  }

  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_FRONT_END_METHOD_DISPATCH_H_
