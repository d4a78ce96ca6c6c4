// A layout peer's document container that measures text in the test font's metrics and draws and
// loads nothing, on an 800 x 600 screen: what the layout benchmarks give the peer so that its
// times are of layout alone.
#pragma once

#include <litehtml/litehtml.h>
#include <string.h>

#include <memory>

namespace bench {

// Answers litehtml's layout queries from the arguments and fixed numbers alone. A font handle is
// simply the pixel size: create_font returns it and text_width multiplies by it, so there is no
// font table to keep and delete_font has nothing to release. The container holds no fields, so no
// answer depends on earlier calls.
class TestFontContainer final : public litehtml::document_container {
 public:
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style,
                                 unsigned int, litehtml::font_metrics* fm) override {
    // The descent is what the truncated ascent leaves, so the two always add up to the height:
    // size 16 gives 12 and 4, size 18 gives 14 and 4.
    if (fm != nullptr) {
      fm->ascent = size * 4 / 5;
      fm->descent = size - fm->ascent;
      fm->height = size;
      fm->x_height = size;
    }
    return static_cast<litehtml::uint_ptr>(size);
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
    // Each byte is one em wide, so "abc" at size 16 measures 48, and a two-byte UTF-8 character
    // counts twice.
    return static_cast<int>(strlen(text) * font);
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr,
                 litehtml::web_color, const litehtml::position&) override {}
  // Multiplying first keeps the ratio in integer arithmetic: 12pt gives 1152 / 72 = 16, and 10pt
  // truncates to 13. 96 / 72 on its own would be 1.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*,
                      litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&,
                    bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = 800;
    client.height = 600;
  }
  std::shared_ptr<litehtml::element> create_element(
      const litehtml::tchar_t*, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>&) override {
    // Null makes litehtml build its own element for the tag.
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    // Must match get_client_rect, so that media queries select rules for the width being laid out.
    media.width = 800;
    media.height = 600;
    media.device_width = 800;
    media.device_height = 600;
    media.color = 8;
    // The same 96 dots per inch that pt_to_px assumes.
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture = "";
  }
};

}  // namespace bench
