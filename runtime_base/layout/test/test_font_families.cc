/*
 * Points the process-wide generic family settings at the test font and switches the font
 * configuration, holding the old names until Restore.
 */
#include "runtime_base/layout/test/test_font_families.h"

#include "runtime_base/fonts/test/test_font_configuration.h"
#include "runtime_base/layout/text_style.h"
#include "win/desktop/font_service.h"

namespace runtime_base {

bool TestFontFamilies::Install() {
  // A repeated Install must not save the test font as the previous family.
  if (!installed_) {
    for (uint32_t kind = kGenericFamilyNoneKind; kind <= kGenericFamilyFantasyKind; ++kind) {
      previous_.push_back(SetGenericFontFamily(kind, kTestFontFamily));
    }
    installed_ = true;
  }
  // On false the families stay mapped, so Restore is still needed.
  return win::UseFontConfigurationFile(TestFontConfigurationPath());
}

void TestFontFamilies::Restore() {
  if (!installed_) return;
  for (uint32_t kind = kGenericFamilyNoneKind; kind <= kGenericFamilyFantasyKind; ++kind) {
    // Kinds start at 0 and were saved in order, so serif (2) is previous_[2].
    SetGenericFontFamily(kind, previous_[kind]);
  }
  previous_.clear();
  installed_ = false;
  (void)win::UseFontConfigurationFile("");
}

}  // namespace runtime_base
