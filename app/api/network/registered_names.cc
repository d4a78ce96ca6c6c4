#include "app/api/network/registered_names.h"

#include <utility>

namespace app {
namespace {

std::vector<std::string>& NameList() {
  static std::vector<std::string>* names = new std::vector<std::string>();
  return *names;
}

std::string& SharedText() {
  static std::string* text = new std::string();
  return *text;
}

}  // namespace

const std::vector<std::string>& RegisteredNameList() { return NameList(); }

void SetRegisteredNameList(std::vector<std::string> names) { NameList() = std::move(names); }

const std::string& SharedNameListText() { return SharedText(); }

void SetSharedNameListText(std::string text) { SharedText() = std::move(text); }

std::string JoinNameList(const std::vector<std::string>& names) {
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i != 0) joined += kNameListSeparator;
    joined += names[i];
  }
  return joined;
}

}  // namespace app
