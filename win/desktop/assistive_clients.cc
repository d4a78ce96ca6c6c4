/*
 * Reduces the screen reader setting to 0 or 1, counting a failed query as 0.
 */
#include "win/desktop/assistive_clients.h"

#include "win/desktop/system_metrics.h"

namespace win {

BOOL IsAssistiveClientListening() {
  BOOL running = 0;
  if (!SystemParametersInfoW(kSpiGetScreenReader, 0, &running, 0)) return 0;
  return running != 0 ? 1 : 0;
}

}  // namespace win
