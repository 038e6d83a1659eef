#include "platform/Desktop.h"

#include "platform/x11/X11Desktop.h"

namespace platform {

std::unique_ptr<Desktop> createDesktop()
{
    // X11 is the one kind of session there is so far; without an X display its calls do nothing.
    return std::make_unique<x11::X11Desktop>();
}

} // namespace platform
