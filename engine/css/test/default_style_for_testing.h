// The default style sheets as the engine tests see them: the default style-sheets pack that the
// build writes beside the test executable is added to the process's resource store (made when
// missing), so that tests read the same sheet through the same store as kiln does.
//
//   const DefaultStyleSheets& sheets = DefaultStyleSheetsForTesting();
//
// Main thread; call before anything else asks for the default sheets.

#ifndef ENGINE_CSS_TEST_DEFAULT_STYLE_FOR_TESTING_H_
#define ENGINE_CSS_TEST_DEFAULT_STYLE_FOR_TESTING_H_

#include "engine/css/rules/default_style_sheets.h"

namespace engine {

DefaultStyleSheets& DefaultStyleSheetsForTesting();

}  // namespace engine

#endif  // ENGINE_CSS_TEST_DEFAULT_STYLE_FOR_TESTING_H_
