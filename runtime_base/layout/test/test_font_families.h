// Test support for layout tests over real node trees: the test font configuration (the fixed
// metric font "Kiln Test Squares", see runtime_base/fonts/test/) with every generic family mapped
// to the test font, so that every style lays its text out in exact numbers.
//
//   void SetUp() override { fonts_.Install(); }
//   void TearDown() override { fonts_.Restore(); }
//
// Restore puts back the system's font configuration and the families the mapping had before.

#ifndef RUNTIME_BASE_LAYOUT_TEST_TEST_FONT_FAMILIES_H_
#define RUNTIME_BASE_LAYOUT_TEST_TEST_FONT_FAMILIES_H_

#include <string>
#include <vector>

namespace runtime_base {

class TestFontFamilies {
 public:
  // Returns false when the test font configuration could not be read.
  bool Install();
  void Restore();

 private:
  std::vector<std::string> previous_;
  bool installed_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_TEST_TEST_FONT_FAMILIES_H_
