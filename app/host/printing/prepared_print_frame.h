// PreparedPrintFrame: a frame laid out for one print job: its view resized to the page's content
// area, the engine told to print with parameters in points, and everything put back afterwards.
// When only the selection is printed, the selection is first copied into a view of its own and
// printed from there. FrameReference: a view and frame pair that reads as none once the frame has
// left its view's tree. IsPrintingNodeOrPlugin: whether a job prints a node or a paged plugin.
//
//   app::PreparedPrintFrame prepared(settings, frame, /*node=*/nullptr, ignore_page_margins);
//   prepared.CopySelectionIfNeeded(preferences, base::BindOnce(&Printer::OnReady, weak));
//   ...                                   // OnReady: the frame to print is ready
//   prepared.StartPrinting();
//   int32_t pages = prepared.expected_page_count();
//   prepared.FinishPrinting();            // also done by the destructor
//
// Made by the frame printer for a job (or on the stack to count pages). It is the client of the
// view and frame it makes for a selection copy, and owns that view. The on-ready callback of a
// selection copy is posted to the current task runner when the copy has loaded, and dropped if
// this object is gone by then. Page side's main thread.

#ifndef APP_HOST_PRINTING_PREPARED_PRINT_FRAME_H_
#define APP_HOST_PRINTING_PREPARED_PRINT_FRAME_H_

#include <stdint.h>

#include <string>

#include "app/host/printing/print_page_layout.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/engine_view.h"

namespace app {

// The fixed start of the address a selection copy loads; the selection's markup follows it,
// escaped.
inline constexpr char kSelectionAddressPrefix[] = "data:text/html;charset=utf-8,";

// How much taller than the content area the view is made while pages are laid out, so that the
// engine can shrink content that is a little too wide.
inline constexpr double kMinimumShrinkFactor = 1.25;

class FrameReference {
 public:
  FrameReference() = default;
  explicit FrameReference(runtime_base::EngineFrame* frame) { Reset(frame); }

  // Stores the frame and its view, or clears both.
  void Reset(runtime_base::EngineFrame* frame);
  // The frame, when both are set and the frame is still in its view's frame tree; else null.
  runtime_base::EngineFrame* GetFrame() const;
  runtime_base::EngineView* view() const { return view_; }

 private:
  runtime_base::EngineView* view_ = nullptr;
  runtime_base::EngineFrame* frame_ = nullptr;
};

// True when a node is given, or the frame's document is a plugin that prints in pages.
bool IsPrintingNodeOrPlugin(runtime_base::EngineFrame* frame, runtime_base::EngineNode* node);

// The query-value escape of UTF-8 text: bytes other than letters, digits and "-._~" become %XX.
std::string EscapeQueryValue(const std::string& text);

class PreparedPrintFrame final : public runtime_base::EngineViewClient,
                                 public runtime_base::EngineFrameClient {
 public:
  PreparedPrintFrame(const PrintSettings& settings, runtime_base::EngineFrame* frame,
                     runtime_base::EngineNode* node, bool ignore_page_margins);
  PreparedPrintFrame(const PreparedPrintFrame&) = delete;
  PreparedPrintFrame& operator=(const PreparedPrintFrame&) = delete;
  ~PreparedPrintFrame() override;

  // Makes the frame ready for printing and runs `on_ready` once it is: at once (it may destroy
  // this object) unless only the selection is printed; then after the selection copy has loaded,
  // from a posted task.
  void CopySelectionIfNeeded(const runtime_base::EnginePreferences& preferences,
                             base::Callback<void()> on_ready);
  // Resizes the view and lays the frame out in pages.
  void StartPrinting();
  // Ends printing, puts the view back (or closes the selection copy's view), forgets the frame.
  void FinishPrinting();

  int32_t expected_page_count() const { return expected_page_count_; }
  runtime_base::EngineFrame* frame() const { return frame_.GetFrame(); }
  runtime_base::EngineNode* node() const { return node_; }
  // True while the selection copy this object made is still loading.
  bool IsLoadingSelection() const;
  const runtime_base::EnginePrintParameters& engine_parameters() const { return parameters_; }

  // EngineFrameClient.
  void DidStopLoading() override;
  runtime_base::EngineFrame* CreateChildFrame(runtime_base::EngineFrame* parent) override;

 private:
  void ResizeForPrinting();
  void RestoreSize();
  void RunOnReady();

  FrameReference frame_;
  runtime_base::EngineNode* node_ = nullptr;
  bool owns_view_ = false;
  runtime_base::EngineView* owned_view_ = nullptr;
  runtime_base::EnginePrintParameters parameters_;
  int32_t previous_width_ = 0;
  int32_t previous_height_ = 0;
  int32_t previous_scroll_x_ = 0;
  int32_t previous_scroll_y_ = 0;
  int32_t expected_page_count_ = 0;
  base::Callback<void()> on_ready_;
  bool view_flag_ = false;
  bool selection_only_ = false;
  bool printing_started_ = false;
  base::WeakLinkIssuerFor<PreparedPrintFrame> weak_links_{this};
};

}  // namespace app

#endif  // APP_HOST_PRINTING_PREPARED_PRINT_FRAME_H_
