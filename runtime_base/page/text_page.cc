/*
 * Backs the engine's view, frame and input interfaces with plain text. Loading decodes a data URL
 * at once, but the text is stored and the client told in a later task. Printing splits the stored
 * text into lines anew on each call, and BeginPrinting has to come before PrintPage because it
 * stores the content area that sets the lines per page. The view owns the main frame and each
 * frame owns its children, while the links back to parent and view are plain pointers.
 */
#include "runtime_base/page/text_page.h"

#include <algorithm>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/media/data_url.h"
#include "runtime_base/ui/recorded_document.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

namespace {

// Works in one pass over the input, so the ampersand of an escape just written is not escaped
// again. Quotes stay as they are, which suits text between tags but not attribute values.
std::string EscapeMarkup(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The text of a piece of markup: tags dropped, the three escapes above undone.
std::string TextOfMarkup(std::string_view markup) {
  std::string out;
  bool in_tag = false;
  for (size_t i = 0; i < markup.size(); ++i) {
    char c = markup[i];
    if (in_tag) {
      // A tag ends at the next '>', even one inside a quoted attribute; with no '>' left, the rest
      // of the markup is dropped.
      in_tag = c != '>';
      continue;
    }
    if (c == '<') {
      in_tag = true;
      continue;
    }
    if (c == '&') {
      std::string_view rest = markup.substr(i);
      if (rest.starts_with("&lt;")) {
        out += '<';
        // Skips three of the escape's four characters; the loop's own step takes the fourth.
        i += 3;
        continue;
      }
      if (rest.starts_with("&gt;")) {
        out += '>';
        i += 3;
        continue;
      }
      // The index moves past the whole escape, so its result is not decoded again: "&amp;lt;"
      // gives "&lt;", not "<".
      if (rest.starts_with("&amp;")) {
        out += '&';
        i += 4;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

void TextInputElement::SetFillInValue(const std::u16string& value) { SetValue(value); }

void TextInputElement::SetValue(std::u16string value) {
  value_ = std::move(value);
  // The length comes from value_, as the parameter has been moved from.
  selection_start_ = selection_end_ = static_cast<int32_t>(value_.size());
}

void TextInputElement::SetSelection(int32_t start, int32_t end) {
  selection_start_ = start;
  selection_end_ = end;
}

TextView* TextView::CreateText(EngineViewClient* client) { return new TextView(client); }

TextView::~TextView() = default;

EngineFrame* TextView::MainFrame() { return main_frame_.get(); }

EngineFrame* TextView::CreateMainFrame(EngineFrameClient* client) {
  return CreateTextMainFrame(client);
}

TextFrame* TextView::CreateTextMainFrame(EngineFrameClient* client) {
  // A later call returns the existing frame and ignores the client passed to it.
  if (main_frame_ == nullptr) main_frame_ = std::make_unique<TextFrame>(this, nullptr, client);
  return main_frame_.get();
}

void TextView::Resize(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

// Destroys the main frame and its whole tree too, so no pointer to the view or its frames may be
// used afterwards.
void TextView::Close() { delete this; }

TextFrame::TextFrame(TextView* view, TextFrame* parent, EngineFrameClient* client)
    : view_(view), parent_(parent), client_(client), origin_(SecurityOrigin::CreateUnique()) {}

TextFrame::~TextFrame() = default;

EngineFrame* TextFrame::first_child() {
  return children_.empty() ? nullptr : children_.front().get();
}

EngineFrame* TextFrame::next_sibling() {
  if (parent_ == nullptr) return nullptr;
  auto& siblings = parent_->children_;
  // The bound leaves out the last child, which has no next sibling.
  for (size_t i = 0; i + 1 < siblings.size(); ++i) {
    if (siblings[i].get() == this) return siblings[i + 1].get();
  }
  return nullptr;
}

EngineFrame* TextFrame::AppendChild(EngineFrameClient* client) { return AppendTextChild(client); }

TextFrame* TextFrame::AppendTextChild(EngineFrameClient* client) {
  children_.push_back(std::make_unique<TextFrame>(view_, this, client));
  return children_.back().get();
}

void TextFrame::RemoveChild(EngineFrame* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<TextFrame>& c) { return c.get() == child; });
  // Erasing destroys the child with its subtree; a frame that is not a direct child is left alone.
  if (it != children_.end()) children_.erase(it);
}

void TextFrame::SetScrollOffset(int32_t x, int32_t y) {
  scroll_x_ = x;
  scroll_y_ = y;
}

// The views point into text_ and hold only until it changes. A newline at the end starts no
// further line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> TextFrame::Lines() const {
  std::vector<std::string_view> lines;
  std::string_view rest = text_;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

int32_t TextFrame::LinesPerPage() const {
  // A height of 100 gives 100 / 12 = 8 lines. The minimum of one keeps BeginPrinting from dividing
  // by zero.
  return std::max(1, parameters_.content_area.height / kLineHeightPoints);
}

int32_t TextFrame::BeginPrinting(const EnginePrintParameters& parameters, EngineNode*) {
  parameters_ = parameters;
  printing_ = true;
  int32_t lines = static_cast<int32_t>(Lines().size());
  int32_t per_page = LinesPerPage();
  // Rounds up: 17 lines at 8 per page give (17 + 7) / 8 = 3 pages, and no lines give 7 / 8 = 0.
  return (lines + per_page - 1) / per_page;
}

void TextFrame::EndPrinting() { printing_ = false; }

void TextFrame::GetPageSizeAndMargins(int32_t, PageSizeAndMargins* in_out) {
  // Without a page size of the document's own, the caller's values stay as they were.
  if (page_override_) *in_out = *page_override_;
}

void TextFrame::PrintPage(int32_t page_index, DocumentCanvas* canvas) {
  // Runs before the lines are taken, because a hook that replaces the text would leave their views
  // dangling.
  if (print_page_hook_) print_page_hook_(page_index);
  if (view_ != nullptr && view_->printing_view_flag()) {
    canvas->FillRect(0, 0, static_cast<float>(parameters_.content_area.width),
                     static_cast<float>(parameters_.content_area.height),
                     view_->base_background_color());
  }
  std::vector<std::string_view> lines = Lines();
  int32_t per_page = LinesPerPage();
  // Computed in 64 bits, as a large page index times the lines per page can exceed int32_t.
  int64_t first = int64_t{page_index} * per_page;
  for (int64_t i = 0; i < per_page && first + i < static_cast<int64_t>(lines.size()); ++i) {
    // A negative page index leads to negative line numbers, which are skipped.
    if (first + i < 0) continue;
    // Text is placed two points above the bottom of its line: y is 10 for the first and 22 for the
    // second.
    canvas->DrawText(0, static_cast<float>((i + 1) * kLineHeightPoints - 2),
                     lines[static_cast<size_t>(first + i)]);
  }
}

std::string TextFrame::SelectionAsMarkup() const {
  return "<p>" + EscapeMarkup(selection_) + "</p>";
}

void TextFrame::LoadAddress(std::string_view address) {
  // Only data: addresses load; anything else leaves an empty page.
  std::string text;
  std::string media_type;
  std::string charset;
  std::string data;
  if (ParseDataUrl(ParsedUrl(address), &media_type, &charset, &data)) text = TextOfMarkup(data);
  loading_ = true;
  // Bound through a weak link, since the frame may be destroyed before the task runs. Until then
  // text() still returns the old text.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&TextFrame::FinishLoading, weak_links_.GetWeakLink(), std::move(text)));
}

void TextFrame::FinishLoading(std::string text) {
  text_ = std::move(text);
  loading_ = false;
  // Called last, so the client finds the new text in place and IsLoading() false, and no member is
  // touched after the call.
  if (client_ != nullptr) client_->DidStopLoading();
}

void TextFrame::SetPluginDocument(bool paged, bool no_scaling) {
  paged_plugin_ = paged;
  plugin_no_scaling_ = no_scaling;
}

}  // namespace runtime_base
