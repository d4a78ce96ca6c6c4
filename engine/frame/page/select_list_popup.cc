#include "engine/frame/page/select_list_popup.h"

#include <math.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/page_overlay.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/option_group_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"
#include "gfx2d/paint.h"
#include "gfx2d/text_blob.h"
#include "gfx2d/typeface.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/layout/shaped_text.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

// The list shows at most this many rows at once; the chosen option's row is among them.
constexpr int32_t kMaxShownRows = 20;
// Room above and below a row's text, and before it.
constexpr float kRowPadding = 2;
constexpr float kTextInset = 6;
// Labels longer than this are cut: no list is wider than a screen.
constexpr uint32_t kMaxLabelUnits = 256;
constexpr uint32_t kListBackground = 0xFFFFFFFF;
constexpr uint32_t kListFrame = 0xFF767676;
constexpr uint32_t kListText = 0xFF000000;
constexpr uint32_t kDisabledText = 0xFF6D6D6D;
constexpr uint32_t kHighlight = 0xFF0078D7;
constexpr uint32_t kHighlightText = 0xFFFFFFFF;

gfx2d::Paint Fill(uint32_t colour) {
  gfx2d::Paint paint;
  paint.SetColor(colour);
  return paint;
}

std::u16string UnitsOf(const RefString& text) {
  std::u16string units;
  const uint32_t length = std::min(text.Length(), kMaxLabelUnits);
  units.reserve(length);
  for (uint32_t i = 0; i < length; ++i) units.push_back(text[i]);
  return units;
}

class SelectListPopup final : public SelectPopup, public PageOverlay {
 public:
  SelectListPopup(SelectElement* select, SelectListPopupFactory* factory)
      : select_(select), factory_(factory) {}
  void Trace(runtime_base::GcTracer* tracer) const override { tracer->TraceMember(select_); }

  void Show() override {
    if (open_ || select_ == nullptr) return;
    Document* document = select_->document();
    if (document == nullptr) return;
    open_ = true;
    // A list still waiting for the release of the press that closed it opens afresh.
    Uninstall();
    view_ = SelectListPopupFactory::ViewOf(*document);
    key_ = view_ != nullptr ? static_cast<const void*>(view_) : document;
    ++factory_->open_lists()[key_];
    hovered_ = -1;
    swallow_release_ = false;
    // A view that shows another overlay (an inspector's) keeps it: the list is open unseen.
    if (view_ != nullptr && view_->overlay() == nullptr) {
      shown_ = true;
      view_->SetOverlay(this);
    }
  }

  void Hide() override {
    if (!open_) return;
    // After a press outside the list its overlay stays until that press's release is taken.
    Close(/*keep_for_release=*/swallow_release_);
    // Told last: the select may open another list from here.
    if (select_ != nullptr) select_->PopupDidHide();
  }

  void Update(int32_t reason) override {
    if (shown_ && open_) view_->NotifyFrameWanted();
  }

  void DisconnectClient() override {
    Close(/*keep_for_release=*/false);
    select_ = nullptr;
  }

  // PageOverlay.
  void DidLoseView() override {
    shown_ = false;
    swallow_release_ = false;
    view_ = nullptr;
    if (!open_) return;
    open_ = false;
    factory_->open_lists().erase(key_);
    key_ = nullptr;
  }
  bool HasContent() const override { return shown_ && open_ && select_ != nullptr; }

  void PaintOverlay(const FrameView& view, gfx2d::Canvas* canvas) override {
    if (!Measure(view.size().width, view.size().height)) return;
    canvas->DrawRect(box_, Fill(kListFrame));
    canvas->DrawRect(
        gfx2d::Rect::MakeXYWH(box_.x() + 1, box_.y() + 1, box_.width() - 2, box_.height() - 2),
        Fill(kListBackground));
    base::RefPtr<gfx2d::Typeface> face = gfx2d::Typeface::MakeFromFace(font_->shared_face());
    const int32_t chosen = select_->SelectedListIndex();
    const int32_t shown_rows = ShownRows();
    for (int32_t i = 0; i < shown_rows; ++i) {
      const Row& row = rows_[static_cast<size_t>(first_row_ + i)];
      const gfx2d::Rect place = RowRect(i);
      const bool lit = row.option && row.enabled &&
                       (hovered_ >= 0 ? hovered_ == first_row_ + i : row.list_index == chosen);
      if (lit) canvas->DrawRect(place, Fill(kHighlight));
      if (row.separator) {
        const float middle = floorf(place.y() + place.height() / 2);
        canvas->DrawRect(gfx2d::Rect::MakeXYWH(place.x() + kTextInset, middle,
                                               place.width() - 2 * kTextInset, 1),
                         Fill(kListFrame));
        continue;
      }
      if (face == nullptr || row.text.empty()) continue;
      runtime_base::ShapedText shaped = runtime_base::ShapedText::Shape(*font_, row.text);
      gfx2d::TextBlob::Run run;
      run.font = runtime_base::GlyphRunFont(*font_, face);
      const float left = place.x() + kTextInset;
      const float baseline = place.y() + kRowPadding + font_->metrics().ascent;
      int64_t pen = 0;
      for (const runtime_base::ShapedGlyph& glyph : shaped.glyphs()) {
        run.glyphs.push_back(glyph.glyph);
        run.positions.push_back({left + static_cast<float>(pen + glyph.x_offset) / 64.0f,
                                 baseline + static_cast<float>(glyph.y_offset) / 64.0f});
        pen += glyph.x_advance;
      }
      if (run.glyphs.empty()) continue;
      std::vector<gfx2d::TextBlob::Run> runs;
      runs.push_back(std::move(run));
      base::RefPtr<gfx2d::TextBlob> blob = gfx2d::TextBlob::Make(std::move(runs));
      if (blob == nullptr) continue;
      canvas->Save();
      canvas->ClipRect(place);
      canvas->DrawTextBlob(blob.get(), 0, 0,
                           Fill(lit           ? kHighlightText
                                : row.enabled ? kListText
                                              : kDisabledText));
      canvas->Restore();
    }
  }

  bool HandleMouseInput(const runtime_base::NativeMouseInput& input) override {
    if (!shown_ || select_ == nullptr) return false;
    const int32_t kind = input.header.kind;
    if (swallow_release_ && kind == runtime_base::kInputButtonUp) {
      swallow_release_ = false;
      if (!open_) Uninstall();
      return true;
    }
    // A closed list that waited for a release that did not come lets the page have its input.
    if (!open_) {
      swallow_release_ = false;
      Uninstall();
      return false;
    }
    FrameView* view = MainFrameView();
    if (view == nullptr || !Measure(view->size().width, view->size().height)) return false;
    const bool inside = box_.Contains(input.x, input.y);
    const int32_t row = inside ? RowAt(input.y) : -1;
    if (kind == runtime_base::kInputPointerMove) {
      if (!inside) return false;
      if (row != hovered_) {
        hovered_ = row;
        view_->NotifyFrameWanted();
      }
      return true;
    }
    if (kind == runtime_base::kInputButtonDown) {
      if (inside) return true;
      // A press outside closes the list, and neither it nor its release reach the page.
      swallow_release_ = true;
      Hide();
      return true;
    }
    if (kind == runtime_base::kInputButtonUp) {
      // The release of the press that opened the list, over the select itself, keeps it open.
      if (!inside) return false;
      if (row >= 0) {
        const Row& chosen = rows_[static_cast<size_t>(row)];
        if (chosen.option && chosen.enabled) Choose(chosen.list_index);
      }
      return true;
    }
    return inside;
  }

 private:
  struct Row {
    int32_t list_index = -1;
    std::u16string text;
    bool option = false;
    bool enabled = true;
    bool separator = false;
  };

  FrameView* MainFrameView() const {
    return view_ != nullptr && view_->main_frame() != nullptr ? view_->main_frame()->frame_view()
                                                              : nullptr;
  }

  int32_t ShownRows() const {
    return std::min(static_cast<int32_t>(rows_.size()) - first_row_, kMaxShownRows);
  }

  gfx2d::Rect RowRect(int32_t shown_index) const {
    return gfx2d::Rect::MakeXYWH(box_.x() + 1, box_.y() + 1 + row_height_ * shown_index,
                                 box_.width() - 2, row_height_);
  }

  int32_t RowAt(float y) const {
    const int32_t shown = static_cast<int32_t>(floorf((y - box_.y() - 1) / row_height_));
    if (shown < 0 || shown >= ShownRows()) return -1;
    return first_row_ + shown;
  }

  // The rows, font and box from the select as it is now, in a view `width` x `height`; false
  // when the list cannot show (the select lost its box or style).
  bool Measure(int32_t width, int32_t height) {
    if (select_ == nullptr || select_->GetLayoutNode() == nullptr) return false;
    const ComputedStyle* style = select_->CurrentComputedStyle();
    if (style == nullptr) return false;
    font_ = runtime_base::FontForStyle(*style);
    if (font_ == nullptr) return false;
    rows_.clear();
    const int32_t chosen = select_->SelectedListIndex();
    int32_t chosen_row = 0;
    float widest = 0;
    const std::vector<HtmlElement*>& items = select_->ListItems();
    for (size_t i = 0; i < items.size(); ++i) {
      HtmlElement* item = items[i];
      Row row;
      row.list_index = static_cast<int32_t>(i);
      if (auto* option = dynamic_cast<OptionElement*>(item)) {
        row.option = true;
        row.enabled = !option->IsDisabled();
        // The item's text as the select shows it (indented in a group, transformed by its style).
        row.text = UnitsOf(select_->ItemText(*option));
        if (row.list_index == chosen) chosen_row = static_cast<int32_t>(rows_.size());
      } else if (auto* group = dynamic_cast<OptionGroupElement*>(item)) {
        row.text = UnitsOf(select_->ItemText(*group));
        row.enabled = false;
      } else {
        row.separator = true;
      }
      if (!row.text.empty()) {
        widest =
            std::max(widest, runtime_base::ShapedText::Shape(*font_, row.text).Width().ToFloat());
      }
      rows_.push_back(std::move(row));
    }
    if (rows_.empty()) return false;
    row_height_ = static_cast<float>(font_->metrics().Height()) + 2 * kRowPadding;
    // The chosen row shows: the window of rows starts at it when it would be past the first
    // screenful.
    first_row_ = std::clamp(first_row_, 0, std::max(0, static_cast<int32_t>(rows_.size()) - 1));
    if (chosen_row < first_row_ || chosen_row >= first_row_ + kMaxShownRows) {
      first_row_ =
          std::max(0, std::min(chosen_row, static_cast<int32_t>(rows_.size()) - kMaxShownRows));
    }
    const IntRect anchor = select_->BoundsInViewport();
    const float list_width =
        std::max(static_cast<float>(anchor.width), ceilf(widest) + 2 * kTextInset + 2);
    const float list_height = row_height_ * static_cast<float>(ShownRows()) + 2;
    float top = static_cast<float>(anchor.y + anchor.height);
    // Over the select when the view has no room below it and more above.
    if (top + list_height > static_cast<float>(height) && anchor.y > height - top) {
      top = std::max(0.0f, static_cast<float>(anchor.y) - list_height);
    }
    float left = static_cast<float>(anchor.x);
    if (left + list_width > static_cast<float>(width)) {
      left = std::max(0.0f, static_cast<float>(width) - list_width);
    }
    box_ = gfx2d::Rect::MakeXYWH(left, top, list_width, list_height);
    return true;
  }

  void Choose(int32_t list_index) {
    // The select's change handlers run script, which may take the select away.
    GcRootHandle<SelectElement> select(select_);
    Hide();
    if (select_ != nullptr) select.Get()->PopupValueChanged(list_index);
  }

  void Close(bool keep_for_release) {
    if (open_) {
      open_ = false;
      if (auto found = factory_->open_lists().find(key_);
          found != factory_->open_lists().end() && --found->second <= 0) {
        factory_->open_lists().erase(found);
      }
      key_ = nullptr;
    }
    if (!keep_for_release) Uninstall();
    if (shown_) view_->NotifyFrameWanted();
  }

  // Leaves the view, which shows no list from now on.
  void Uninstall() {
    swallow_release_ = false;
    if (shown_ && view_->overlay() == this) view_->SetOverlay(nullptr);
    shown_ = false;
    view_ = nullptr;
  }

  SelectElement* select_;
  SelectListPopupFactory* factory_;
  // While open: the view it shows in (null outside one), and whether it is that view's overlay.
  EnginePageView* view_ = nullptr;
  const void* key_ = nullptr;
  bool open_ = false;
  bool shown_ = false;
  bool swallow_release_ = false;
  // The row under the pointer (-1: none yet; the chosen one is lit), the first row shown.
  int32_t hovered_ = -1;
  int32_t first_row_ = 0;
  std::vector<Row> rows_;
  std::shared_ptr<const runtime_base::Font> font_;
  gfx2d::Rect box_;
  float row_height_ = 1;
};

}  // namespace

SelectPopup* SelectListPopupFactory::CreatePopup(SelectElement& select) {
  return MakeGarbageCollected<SelectListPopup>(&select, this);
}

bool SelectListPopupFactory::HasOpenedPopup(const Document& document) const {
  EnginePageView* view = ViewOf(document);
  const void* key = view != nullptr ? static_cast<const void*>(view) : &document;
  return open_lists_.contains(key);
}

EnginePageView* SelectListPopupFactory::ViewOf(const Document& document) {
  WindowObject* window = WindowOfDocument(document);
  InProcessFrame* frame = window != nullptr ? window->frame() : nullptr;
  EnginePageFrame* page_frame =
      frame != nullptr ? EnginePageFrame::FromInProcessFrame(frame) : nullptr;
  return page_frame != nullptr ? page_frame->page_view() : nullptr;
}

}  // namespace engine
