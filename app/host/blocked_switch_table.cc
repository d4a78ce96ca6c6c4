#include "app/host/blocked_switch_table.h"

#include <algorithm>
#include <array>

namespace app {

namespace {

constexpr std::string_view kBlockedSwitchNames[] = {
#include "app/host/blocked_switch_names.inc"
};

static_assert(std::size(kBlockedSwitchNames) <= kBlockedSwitchCapacity,
              "the blocked switch table is sized for kBlockedSwitchCapacity names");

constexpr std::string_view kNegationPrefix = "no";

bool IsListed(std::string_view name) {
  // std::string_view compares bytes as unsigned characters, the order the data file is kept in.
  return std::binary_search(std::begin(kBlockedSwitchNames), std::end(kBlockedSwitchNames), name);
}

}  // namespace

std::span<const std::string_view> BlockedSwitchTable() { return kBlockedSwitchNames; }

bool IsBlockedSwitchName(std::string_view name) {
  if (IsListed(name)) return true;
  // The negated form: the runtime reads "no-" before a switch, the engine "no" with or without
  // the dash.
  if (!name.starts_with(kNegationPrefix)) return false;
  std::string_view negated = name.substr(kNegationPrefix.size());
  if (negated.starts_with('-')) negated.remove_prefix(1);
  return !negated.empty() && IsListed(negated);
}

}  // namespace app
