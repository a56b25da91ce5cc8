// Apart from the rest: Xlib's internal header defines macros that clash with the standard library.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace qv::platform {

// Every id a connection allocates carries that connection's resource base.
bool created_by(Display* display, XID id) { return (id & ~display->resource_mask) == display->resource_base; }

}  // namespace qv::platform
