/*
 * Maps the command names used by the front end's page to operations of a delegate, with the
 * arguments checked on the way. Create fills the table once; each entry is a function made by Bind
 * that checks the number of arguments, reads them into a tuple of the operation's types and only
 * then calls the delegate. Dispatch looks up the name and runs the entry, so an unknown name and
 * unfitting arguments look the same to the caller: false, with no operation called and no response
 * sent.
 */
#include "app/services/inspection/front_end_method_dispatch.h"

#include <limits>
#include <tuple>
#include <utility>

#include "base/values/value_dictionary.h"

namespace app {
namespace {

// Exact-type reads of one argument.
bool Read(const base::Value& value, bool* out) { return value.AsBoolean(out); }
bool Read(const base::Value& value, int32_t* out) { return value.AsInteger(out); }
bool Read(const base::Value& value, std::string* out) {
  return value.type() == base::Value::kString && value.AsString(out);
}
bool Read(const base::Value& value, FrontEndRect* out) { return ParseFrontEndRect(value, out); }

template <typename... Args, size_t... I>
bool ReadAll(const base::ValueList& list, [[maybe_unused]] std::tuple<Args...>* out,
             std::index_sequence<I...>) {
  const base::Value* element = nullptr;
  return ((list.ElementAt(I, &element) && Read(*element, &std::get<I>(*out))) && ...);
}

// A command whose operation takes `Args` (and the response first when `kWithResponse`).
template <bool kWithResponse, typename... Args, typename Op>
FrontEndCommandTable::Command Bind(FrontEndMessageDelegate* target, Op op) {
  // The entry keeps the plain `target` pointer, so the delegate must outlive the table. Without
  // kWithResponse `respond` is not passed on, so a command such as zoomIn sends no acknowledgement
  // even when its message has an id.
  return [target, op](const FrontEndResponseCallback& respond, const base::ValueList& list) {
    // The count must match exactly: surplus arguments are refused just like missing ones.
    if (list.size() != sizeof...(Args)) return false;
    std::tuple<Args...> values;
    if (!ReadAll(list, &values, std::index_sequence_for<Args...>{})) return false;
    std::apply(
        [&](auto&... unpacked) {
          if constexpr (kWithResponse) {
            FrontEndResponseCallback copy = respond;
            (target->*op)(copy, unpacked...);
          } else {
            (target->*op)(unpacked...);
          }
        },
        values);
    // True says that the operation was called, not that it succeeded.
    return true;
  };
}

// Limits a size so that position + size still fits in 32 bits; zero and negative sizes become 0.
// At position 2147483600 a size of 100 is cut to 47, which ends exactly at 2147483647.
int32_t ClampSize(int32_t position, int32_t size) {
  if (size <= 0) return 0;
  // Computed in 64 bits because a negative position leaves more room than an int32_t can hold: at
  // -10 it is 2147483657. The smaller of the two values always fits again, as it never exceeds
  // `size`.
  const int64_t room = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) - position;
  return static_cast<int32_t>(std::min<int64_t>(size, room));
}

}  // namespace

// All four keys must be there as integers, otherwise `out` is left untouched. Sizes that are
// negative or too large are corrected instead of refused.
bool ParseFrontEndRect(const base::Value& value, FrontEndRect* out) {
  const base::ValueDictionary* dictionary = nullptr;
  if (!value.AsDictionary(&dictionary)) return false;
  FrontEndRect rect;
  if (!dictionary->LookupIntegerForKey("x", &rect.x) ||
      !dictionary->LookupIntegerForKey("y", &rect.y) ||
      !dictionary->LookupIntegerForKey("width", &rect.width) ||
      !dictionary->LookupIntegerForKey("height", &rect.height)) {
    return false;
  }
  rect.width = ClampSize(rect.x, rect.width);
  rect.height = ClampSize(rect.y, rect.height);
  *out = rect;
  return true;
}

std::unique_ptr<FrontEndCommandTable> FrontEndCommandTable::Create(
    FrontEndMessageDelegate* target) {
  using D = FrontEndMessageDelegate;
  using S = std::string;
  // The strings below are what the page sends and often differ from the operation's name, so
  // changing one breaks the page's calls. The types given to Bind are the operation's parameters
  // in order, without the response callback, which the flag `true` adds in front.
  std::unique_ptr<FrontEndCommandTable> table(new FrontEndCommandTable());
  FrontEndCommandTable& t = *table;
  t.Register("applyZoomNow", Bind<false>(target, &D::ApplyStoredZoom));
  t.Register("raiseWindow", Bind<false>(target, &D::RaiseWindow));
  t.Register("frontEndReady", Bind<false>(target, &D::LoadCompleted));
  t.Register("setInspectedPageBounds",
             Bind<false, FrontEndRect>(target, &D::SetInspectedPageBounds));
  t.Register("elementPickingCompleted", Bind<false>(target, &D::ElementPickingCompleted));
  t.Register("setInspectedPageUrl", Bind<false, S>(target, &D::SetInspectedPageUrl));
  t.Register("setIsDocked", Bind<true, bool>(target, &D::SetIsDocked));
  t.Register("openUrlInTab", Bind<false, S>(target, &D::OpenUrlInTab));
  // Takes two strings and a boolean, so ["a", "b", true] runs it, while ["a", "b"] and ["a", "b",
  // 1] are refused.
  t.Register("save", Bind<false, S, S, bool>(target, &D::SaveToFile));
  t.Register("append", Bind<false, S, S>(target, &D::AppendToFile));
  t.Register("requestFileFolders", Bind<false>(target, &D::RequestFileFolders));
  t.Register("addFileFolder", Bind<false, S>(target, &D::AddFileFolder));
  t.Register("removeFileFolder", Bind<false, S>(target, &D::RemoveFileFolder));
  t.Register("grantDroppedFolderAccessPermissions",
             Bind<false, S>(target, &D::GrantDroppedFolderAccess));
  t.Register("indexTree", Bind<false, int32_t, S>(target, &D::IndexPath));
  // The fetch is the sixteenth name but the seventeenth operation, and stopping the sixteenth.
  t.Register("fetchNetworkContent", Bind<true, S, S, int32_t>(target, &D::LoadNetworkResource));
  t.Register("stopIndexing", Bind<false, int32_t>(target, &D::StopIndexing));
  t.Register("searchInTree", Bind<false, int32_t, S, S>(target, &D::SearchInPath));
  t.Register("revealFolderInFileShell", Bind<false, S>(target, &D::RevealFolder));
  t.Register("zoomIn", Bind<false>(target, &D::ZoomIn));
  t.Register("zoomOut", Bind<false>(target, &D::ZoomOut));
  t.Register("resetZoom", Bind<false>(target, &D::ResetZoom));
  t.Register("setElementPickingEnabled", Bind<false, bool>(target, &D::SetElementPickingEnabled));
  t.Register("sendProtocolToInspected", Bind<false, S>(target, &D::SendProtocolMessage));
  t.Register("recordUserEvent", Bind<true, S, S>(target, &D::RecordUserEvent));
  t.Register("getAllSettings", Bind<true>(target, &D::GetPreferences));
  // Both key and value are strings: a setting sent as a bare number or boolean is refused.
  t.Register("updateSetting", Bind<false, S, S>(target, &D::SetPreference));
  t.Register("deleteSettingKey", Bind<false, S>(target, &D::RemovePreference));
  t.Register("clearAllSettings", Bind<false>(target, &D::ClearPreferences));
  return table;
}

bool FrontEndCommandTable::Dispatch(const FrontEndResponseCallback& respond,
                                    std::string_view method, const base::ValueList& arguments) {
  auto found = commands_.find(method);
  if (found == commands_.end()) return false;
  // The entry runs before Dispatch returns, so `arguments` need only live for this call.
  return found->second(respond, arguments);
}

}  // namespace app
