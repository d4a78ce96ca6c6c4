// SuggestionPopupController: the page side of an input's suggestion popup. When the user types
// into, focuses or navigates a text input that has a list of suggested options, it asks the main
// side to show a popup next to the input with the options' values and labels (0x2b002c), or to
// hide it (0x2b002e); when the user picks one (0x2b0031), it puts the text into the focused form
// control. TrimSuggestionList: the limits on what is sent.
//
//   app::SuggestionPopupController controller(&page_frame);   // with the frame's observers
//   // the engine frame now reports input events to the controller
//
// One per frame; it registers itself as the engine frame's suggestion client while it lives.
// Key codes are Windows virtual-key codes (38 up, 40 down), as the desktop maps them. A text
// change shows the popup from a deferred task; each new change drops the one still pending.
// Page side's main thread.

#ifndef APP_HOST_PAGE_SIDE_SUGGESTION_POPUP_CONTROLLER_H_
#define APP_HOST_PAGE_SIDE_SUGGESTION_POPUP_CONTROLLER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory/weak_link.h"
#include "runtime_base/page/page_frame.h"

namespace app {

inline constexpr size_t kMaximumSuggestionCount = 512;
inline constexpr size_t kMaximumSuggestionLength = 1024;
inline constexpr int32_t kVirtualKeyUp = 38;
inline constexpr int32_t kVirtualKeyDown = 40;

struct SuggestionOptions {
  bool show_for_empty_value = false;
  bool require_caret_at_end = false;
};

// Keeps the first 512 strings and cuts each to 1024 UTF-16 units.
void TrimSuggestionList(std::vector<std::u16string>* list);

class SuggestionPopupController final : public runtime_base::FrameObserver,
                                        public runtime_base::EngineSuggestionClient {
 public:
  explicit SuggestionPopupController(runtime_base::PageFrame* frame);
  ~SuggestionPopupController() override;

  // FrameObserver: handles 0x2b0031.
  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

  // EngineSuggestionClient.
  void TextChanged(runtime_base::EngineElement* element) override;
  void KeyDownInInput(runtime_base::EngineInputElement* input, int32_t key_code) override;
  void OpenListChooser(runtime_base::EngineElement* element) override;
  void ListOptionsChanged(runtime_base::EngineElement* element) override;
  void MouseDownOrTap(runtime_base::EngineNode* node) override;
  void FocusChangeCompleted() override;
  void FocusedNodeChanged() override;
  void ScrollOffsetChanged() override;
  void TextFieldEditingEnded() override;

  void OnAcceptSuggestion(const std::u16string& text);
  void ShowSuggestions(runtime_base::EngineElement* element, SuggestionOptions options);
  void HidePopup();

 private:
  void OnDeferredTextChange(runtime_base::EngineElement* element);
  void ShowPopup(runtime_base::EngineElement* element, const std::vector<std::u16string>& values,
                 const std::vector<std::u16string>& labels);

  bool last_click_focused_ = false;
  bool focused_before_ = false;
  base::WeakLinkIssuerFor<SuggestionPopupController> weak_links_{this};
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_SUGGESTION_POPUP_CONTROLLER_H_
