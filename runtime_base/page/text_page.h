// TextView, TextFrame and TextInputElement: a simple page made of plain text, behind the engine
// view, frame and input interfaces (runtime_base/page/engine_view.h, engine_node.h).
//
//   runtime_base::TextView* view = runtime_base::TextView::CreateText(nullptr);
//   runtime_base::TextFrame* frame = view->CreateTextMainFrame(nullptr);
//   frame->SetText("line 1\nline 2");
//   frame->SetSelection("line 2");
//   runtime_base::TextInputElement input;
//   input.SetValue(u"abc");
//   frame->SetFocusedElement(&input);
//
// A stand-in until the document engine's frames, documents and form elements exist; the page
// process's page clients then implement the interfaces with the engine and this file goes. What
// it does is the least that printing and the page-side controllers need: a frame's text is laid
// out in lines of 12 points, as many per page as the content area's height holds (so the page
// count follows the page size; an empty text has no pages); a page prints as its lines of text,
// over the view's background colour when the view's printing flag asks for backgrounds; the
// selection copies as a paragraph of escaped markup; a `data:` address loads its text (tags
// dropped) in a task posted to the current task runner, after which the frame client hears
// DidStopLoading. Main thread; a view owns its frames and is destroyed by Close.

#ifndef RUNTIME_BASE_PAGE_TEXT_PAGE_H_
#define RUNTIME_BASE_PAGE_TEXT_PAGE_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory/weak_link.h"
#include "runtime_base/page/engine_view.h"

namespace runtime_base {

class TextFrame;

class TextInputElement final : public EngineInputElement {
 public:
  TextInputElement() = default;

  bool HasFocus() const override { return focused_; }
  EngineElement* AsElement() override { return this; }
  bool IsFormControl() const override { return form_control_; }
  bool IsEditable() const override { return editable_; }
  EngineInputElement* AsInputElement() override { return input_ ? this : nullptr; }
  bool IsTextField() const override { return text_field_; }
  std::u16string EditingValue() const override { return value_; }
  int32_t SelectionStart() const override { return selection_start_; }
  int32_t SelectionEnd() const override { return selection_end_; }
  std::vector<EngineListOption> ListOptions() const override { return options_; }
  void SetFillInValue(const std::u16string& value) override;
  EngineRect BoundsInWindow() const override { return bounds_; }

  // Sets the value with the caret at its end.
  void SetValue(std::u16string value);
  void SetSelection(int32_t start, int32_t end);
  void SetOptions(std::vector<EngineListOption> options) { options_ = std::move(options); }
  void SetBounds(EngineRect bounds) { bounds_ = bounds; }
  void SetFocused(bool focused) { focused_ = focused; }
  void SetEditable(bool editable) { editable_ = editable; }
  void SetTextField(bool text_field) { text_field_ = text_field; }
  void SetFormControl(bool form_control) { form_control_ = form_control; }
  // An element that is not an input (a plain element that still may be a form control).
  void SetIsInput(bool input) { input_ = input; }

 private:
  std::u16string value_;
  int32_t selection_start_ = 0;
  int32_t selection_end_ = 0;
  std::vector<EngineListOption> options_;
  EngineRect bounds_;
  bool focused_ = false;
  bool editable_ = true;
  bool text_field_ = true;
  bool form_control_ = true;
  bool input_ = true;
};

class TextView final : public EngineView {
 public:
  static TextView* CreateText(EngineViewClient* client);

  EngineFrame* MainFrame() override;
  EngineFrame* CreateMainFrame(EngineFrameClient* client) override;
  TextFrame* CreateTextMainFrame(EngineFrameClient* client);
  TextFrame* main_text_frame() { return main_frame_.get(); }

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  void Resize(int32_t width, int32_t height) override;
  void SetPrintingViewFlag(bool value) override { printing_view_flag_ = value; }
  bool printing_view_flag() const override { return printing_view_flag_; }
  void ApplyPreferences(const EnginePreferences& preferences) override {
    preferences_ = preferences;
  }
  const EnginePreferences& preferences() const override { return preferences_; }
  void Close() override;

  EngineViewClient* client() { return client_; }
  // The colour (ARGB) shown where the page draws nothing; opaque white by default.
  void SetBaseBackgroundColor(uint32_t color) override { base_background_color_ = color; }
  uint32_t base_background_color() const override { return base_background_color_; }

 private:
  explicit TextView(EngineViewClient* client) : client_(client) {}
  ~TextView() override;

  EngineViewClient* client_;
  std::unique_ptr<TextFrame> main_frame_;
  int32_t width_ = 800;
  int32_t height_ = 600;
  bool printing_view_flag_ = false;
  EnginePreferences preferences_;
  uint32_t base_background_color_ = 0xFFFFFFFF;
};

class TextFrame final : public EngineFrame {
 public:
  // The height of one printed line, in points.
  static constexpr int32_t kLineHeightPoints = 12;

  TextFrame(TextView* view, TextFrame* parent, EngineFrameClient* client);
  ~TextFrame() override;

  EngineView* view() override { return view_; }
  EngineFrame* parent() override { return parent_; }
  EngineFrame* first_child() override;
  EngineFrame* next_sibling() override;
  EngineFrame* AppendChild(EngineFrameClient* client) override;
  TextFrame* AppendTextChild(EngineFrameClient* client);
  void RemoveChild(EngineFrame* child) override;

  bool IsLocal() const override { return true; }
  int32_t scroll_x() const override { return scroll_x_; }
  int32_t scroll_y() const override { return scroll_y_; }
  void SetScrollOffset(int32_t x, int32_t y) override;

  int32_t BeginPrinting(const EnginePrintParameters& parameters, EngineNode* node) override;
  void EndPrinting() override;
  void GetPageSizeAndMargins(int32_t page_index, PageSizeAndMargins* in_out) override;
  void PrintPage(int32_t page_index, DocumentCanvas* canvas) override;

  bool HasSelection() const override { return !selection_.empty(); }
  std::string SelectionAsMarkup() const override;
  void LoadAddress(std::string_view address) override;
  bool IsLoading() const override { return loading_; }

  bool IsPluginDocumentWithPagedPrinting() const override { return paged_plugin_; }
  bool IsPrintScalingDisabledForPlugin(EngineNode*) const override { return plugin_no_scaling_; }
  EngineElement* FocusedElement() override { return focused_; }
  bool IsPasting() const override { return pasting_; }
  bool IsProcessingUserGesture() const override { return user_gesture_; }
  const base::RefPtr<SecurityOrigin>& security_origin() const override { return origin_; }
  void SetSuggestionClient(EngineSuggestionClient* client) override { suggestion_client_ = client; }
  void SetStorageClient(EngineStorageClient* client) override { storage_client_ = client; }
  std::vector<RegionRecord> DocumentRegions() const override { return regions_; }

  // The text, lines separated by '\n'.
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }
  void SetSelection(std::string selection) { selection_ = std::move(selection); }
  // The document's own page size and margins (CSS pixels), applied to every page.
  void SetPageSizeAndMargins(const PageSizeAndMargins& page) { page_override_ = page; }
  void SetPluginDocument(bool paged, bool no_scaling);
  void SetFocusedElement(EngineElement* element) { focused_ = element; }
  void SetPasting(bool pasting) { pasting_ = pasting; }
  void SetProcessingUserGesture(bool gesture) { user_gesture_ = gesture; }
  void SetSecurityOrigin(base::RefPtr<SecurityOrigin> origin) { origin_ = std::move(origin); }
  // The document's regions. A text document has no layout and so none; this is where the
  // engine's layout puts the regions it computes (tests set them to stand for a laid-out page).
  void SetDocumentRegions(std::vector<RegionRecord> regions) { regions_ = std::move(regions); }
  // Runs at the start of every PrintPage with the page index, as the engine's own work (scripts,
  // nested message handling) may run while a page prints.
  void SetPrintPageHook(std::function<void(int32_t)> hook) { print_page_hook_ = std::move(hook); }

  EngineSuggestionClient* suggestion_client() { return suggestion_client_; }
  EngineStorageClient* storage_client() { return storage_client_; }
  EngineFrameClient* client() { return client_; }
  bool printing() const { return printing_; }
  // The parameters of the last BeginPrinting.
  const EnginePrintParameters& print_parameters() const { return parameters_; }

 private:
  std::vector<std::string_view> Lines() const;
  int32_t LinesPerPage() const;
  void FinishLoading(std::string text);

  TextView* view_;
  TextFrame* parent_;
  EngineFrameClient* client_;
  std::vector<std::unique_ptr<TextFrame>> children_;
  std::string text_;
  std::string selection_;
  std::vector<RegionRecord> regions_;
  std::optional<PageSizeAndMargins> page_override_;
  EnginePrintParameters parameters_;
  bool printing_ = false;
  bool loading_ = false;
  bool paged_plugin_ = false;
  bool plugin_no_scaling_ = false;
  bool pasting_ = false;
  bool user_gesture_ = false;
  int32_t scroll_x_ = 0;
  int32_t scroll_y_ = 0;
  EngineElement* focused_ = nullptr;
  std::function<void(int32_t)> print_page_hook_;
  base::RefPtr<SecurityOrigin> origin_;
  EngineSuggestionClient* suggestion_client_ = nullptr;
  EngineStorageClient* storage_client_ = nullptr;
  base::WeakLinkIssuerFor<TextFrame> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_TEXT_PAGE_H_
