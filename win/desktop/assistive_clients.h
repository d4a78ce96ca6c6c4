// Whether an assistive client (a screen reader or another program that reads the accessibility
// objects of windows) is listening to this desktop's accessibility events.
//
//   if (win::IsAssistiveClientListening()) ...   // worth building accessibility objects
//
// The headless desktop's only assistive client is its screen reader (the scenario's
// "screenReader", win/desktop/system_metrics.h): one listens exactly while that reader runs. Any thread.

#ifndef WIN_DESKTOP_ASSISTIVE_CLIENTS_H_
#define WIN_DESKTOP_ASSISTIVE_CLIENTS_H_

#include "win/last_error.h"

namespace win {

BOOL IsAssistiveClientListening();

}  // namespace win

#endif  // WIN_DESKTOP_ASSISTIVE_CLIENTS_H_
