// The component-object base under the name win/'s own files use for it: the object itself is
// win/com/com_object_base.h, shared with the application's objects.

#ifndef WIN_COM_INTERNAL_COM_OBJECT_BASE_H_
#define WIN_COM_INTERNAL_COM_OBJECT_BASE_H_

#include "win/com/com_object_base.h"

namespace win::internal {

using win::ComObject;
using win::MakeComObject;

}  // namespace win::internal

#endif  // WIN_COM_INTERNAL_COM_OBJECT_BASE_H_
