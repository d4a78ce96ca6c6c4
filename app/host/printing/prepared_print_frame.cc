#include "app/host/printing/prepared_print_frame.h"

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/page/text_page.h"

namespace app {

void FrameReference::Reset(runtime_base::EngineFrame* frame) {
  frame_ = frame;
  view_ = frame != nullptr ? frame->view() : nullptr;
}

runtime_base::EngineFrame* FrameReference::GetFrame() const {
  if (view_ == nullptr || frame_ == nullptr) return nullptr;
  for (runtime_base::EngineFrame* f = view_->MainFrame(); f != nullptr; f = f->TraverseNext()) {
    if (f == frame_) return frame_;
  }
  return nullptr;
}

bool IsPrintingNodeOrPlugin(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node) {
  if (node != nullptr) return true;
  return frame != nullptr && frame->IsPluginDocumentWithPagedPrinting();
}

std::string EscapeQueryValue(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

PreparedPrintFrame::PreparedPrintFrame(const PrintSettings& settings,
                                       runtime_base::EngineFrame* frame,
                                       runtime_base::EngineNode* node, bool ignore_page_margins)
    : node_(node), view_flag_(settings.view_flag), selection_only_(settings.selection_only) {
  frame_.Reset(frame);
  PrintSettings page = settings;
  // The first page's own size and margins decide the layout, unless a selection of a node or a
  // paged plugin is printed (the copy is laid out afresh).
  if (frame != nullptr && !(selection_only_ && IsPrintingNodeOrPlugin(frame, node))) {
    bool fit_to_page = ignore_page_margins && settings.scaling_option == 1;
    ComputeEnginePrintParameters(settings, &parameters_);
    frame->BeginPrinting(parameters_, node);
    page = ComputeSettingsForCss(frame, 0, page, ignore_page_margins, fit_to_page, nullptr);
    frame->EndPrinting();
  }
  ComputeEnginePrintParameters(page, &parameters_);
}

PreparedPrintFrame::~PreparedPrintFrame() {
  FinishPrinting();
  node_ = nullptr;
  weak_links_.Invalidate();
}

void PreparedPrintFrame::ResizeForPrinting() {
  int32_t width = std::max(parameters_.content_area.width, 0);
  double tall = parameters_.content_area.height * kMinimumShrinkFactor;
  int32_t height = std::max(static_cast<int32_t>(std::min(tall, 2147483647.0)), 0);
  runtime_base::EngineFrame* frame = frame_.GetFrame();
  if (frame == nullptr) return;
  runtime_base::EngineView* view = frame_.view();
  runtime_base::EngineFrame* main = view->MainFrame();
  if (main != nullptr && main->IsLocal()) {
    previous_scroll_x_ = main->scroll_x();
    previous_scroll_y_ = main->scroll_y();
  }
  previous_width_ = view->width();
  previous_height_ = view->height();
  view->Resize(width, height);
}

void PreparedPrintFrame::RestoreSize() {
  if (frame_.GetFrame() == nullptr) return;
  runtime_base::EngineView* view = frame_.view();
  view->Resize(previous_width_, previous_height_);
  runtime_base::EngineFrame* main = view->MainFrame();
  if (main != nullptr && main->IsLocal())
    main->SetScrollOffset(previous_scroll_x_, previous_scroll_y_);
}

void PreparedPrintFrame::StartPrinting() {
  ResizeForPrinting();
  runtime_base::EngineFrame* frame = frame_.GetFrame();
  if (frame == nullptr) return;
  frame_.view()->SetPrintingViewFlag(view_flag_);
  expected_page_count_ = frame->BeginPrinting(parameters_, node_);
  printing_started_ = true;
}

void PreparedPrintFrame::CopySelectionIfNeeded(const runtime_base::EnginePreferences& preferences,
                                               base::Callback<void()> on_ready) {
  on_ready_ = std::move(on_ready);
  if (!selection_only_) {
    RunOnReady();
    return;
  }
  runtime_base::EngineFrame* frame = frame_.GetFrame();
  if (frame == nullptr) {
    RunOnReady();
    return;
  }
  ResizeForPrinting();
  std::string address = kSelectionAddressPrefix + EscapeQueryValue(frame->SelectionAsMarkup());
  RestoreSize();

  // The copy runs no scripts: it only shows what was selected. It is a text page, which prints.
  runtime_base::EnginePreferences copy = preferences;
  copy.scripts_enabled = false;
  runtime_base::EngineView* view = runtime_base::TextView::CreateText(this);
  owns_view_ = true;
  owned_view_ = view;
  view->ApplyPreferences(copy);
  runtime_base::EngineFrame* main = view->CreateMainFrame(this);
  frame_.Reset(main);
  node_ = nullptr;
  main->LoadAddress(address);
}

bool PreparedPrintFrame::IsLoadingSelection() const {
  runtime_base::EngineFrame* frame = frame_.GetFrame();
  return owns_view_ && frame != nullptr && frame->IsLoading();
}

void PreparedPrintFrame::DidStopLoading() {
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&PreparedPrintFrame::RunOnReady, weak_links_.GetWeakLink()));
}

void PreparedPrintFrame::RunOnReady() {
  base::Callback<void()> on_ready = std::move(on_ready_);
  if (on_ready) on_ready.RunOnce();
}

runtime_base::EngineFrame* PreparedPrintFrame::CreateChildFrame(runtime_base::EngineFrame* parent) {
  return parent->AppendChild(this);
}

void PreparedPrintFrame::FinishPrinting() {
  if (runtime_base::EngineFrame* frame = frame_.GetFrame()) {
    if (printing_started_) {
      printing_started_ = false;
      frame->EndPrinting();
      if (!owns_view_) {
        frame_.view()->SetPrintingViewFlag(false);
        RestoreSize();
      }
    }
  }
  if (owns_view_) {
    owns_view_ = false;
    owned_view_->Close();
    owned_view_ = nullptr;
  }
  frame_.Reset(nullptr);
  on_ready_.Reset();
}

}  // namespace app
