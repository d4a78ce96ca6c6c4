#include "app/api/page/page_color_chooser.h"

#include <utility>

namespace app {
namespace {

PageColorChooser* current_chooser = nullptr;

}  // namespace

PageColorChooser* PageColorChooser::OpenPageColorChooser(
    base::WeakLink<PageColorChooserClient> page, uint32_t initial_argb, win::HWND owner) {
  if (current_chooser != nullptr) return nullptr;
  auto* chooser = new PageColorChooser(std::move(page));
  current_chooser = chooser;
  chooser->dialog_ = NativeColorDialog::Open(chooser, initial_argb, owner);
  return chooser;
}

PageColorChooser* PageColorChooser::current() { return current_chooser; }

PageColorChooser::PageColorChooser(base::WeakLink<PageColorChooserClient> page)
    : page_(std::move(page)) {}

PageColorChooser::~PageColorChooser() {
  if (current_chooser == this) current_chooser = nullptr;
}

void PageColorChooser::ColorPicked(uint32_t argb) {
  if (PageColorChooserClient* page = page_.get()) page->OnColorChosen(argb);
}

void PageColorChooser::DialogEnded() {
  if (dialog_ != nullptr) {
    dialog_->ListenerGone();
    dialog_ = nullptr;
  }
  if (current_chooser == this) current_chooser = nullptr;
  PageColorChooserClient* page = page_.get();
  delete this;
  if (page != nullptr) page->OnColorChooserEnded();
}

}  // namespace app
