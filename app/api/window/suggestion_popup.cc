#include "app/api/window/suggestion_popup.h"

#include <map>

namespace app {
namespace {

// The popup serving each native view.
std::map<win::HWND, SuggestionPopup*>& PopupsByView() {
  static auto* popups = new std::map<win::HWND, SuggestionPopup*>();
  return *popups;
}

}  // namespace

SuggestionPopup::SuggestionPopup(win::HWND native_view) : native_view_(native_view) {
  if (native_view_ != nullptr) PopupsByView()[native_view_] = this;
}

SuggestionPopup::~SuggestionPopup() {
  std::map<win::HWND, SuggestionPopup*>& popups = PopupsByView();
  auto found = popups.find(native_view_);
  // A newer popup of the same view keeps its place.
  if (found != popups.end() && found->second == this) popups.erase(found);
}

SuggestionPopup* SuggestionPopup::ForNativeView(win::HWND native_view) {
  if (native_view == nullptr) return nullptr;
  std::map<win::HWND, SuggestionPopup*>& popups = PopupsByView();
  auto found = popups.find(native_view);
  return found != popups.end() ? found->second : nullptr;
}

void SuggestionPopup::Show(const void* frame_host, bool flag, runtime_base::Widget* widget,
                           const WindowRect& element_bounds) {
  visible_ = true;
  flag_ = flag;
  frame_host_ = frame_host;
  widget_ = widget;
  element_bounds_ = element_bounds;
  calls_.push_back(
      std::string("Show ") + (frame_host != nullptr ? "frame" : "no-frame") +
      " flag=" + (flag ? "true" : "false") + " " + (widget != nullptr ? "widget" : "no-widget") +
      " bounds=" + std::to_string(element_bounds.x) + "," + std::to_string(element_bounds.y) + "," +
      std::to_string(element_bounds.width) + "," + std::to_string(element_bounds.height));
}

void SuggestionPopup::SetItems(const std::vector<std::u16string>& values,
                               const std::vector<std::u16string>& labels) {
  values_ = values;
  labels_ = labels;
  labels_.resize(values_.size());
  calls_.push_back("SetItems " + std::to_string(values_.size()));
}

void SuggestionPopup::Layout(int32_t vertical_adjustment) {
  vertical_adjustment_ = vertical_adjustment;
  calls_.push_back("Layout " + std::to_string(vertical_adjustment));
}

void SuggestionPopup::Hide() {
  visible_ = false;
  calls_.push_back("Hide");
}

void SuggestionPopup::Cancel() {
  if (!visible_) return;
  visible_ = false;
  calls_.push_back("Cancel");
}

}  // namespace app
