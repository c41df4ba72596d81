// Windows has no X server: no X errors to let pass.
#include "hosts/sdl/XErrors.h"

namespace morvask {

XErrorFilter::XErrorFilter() = default;
XErrorFilter::~XErrorFilter() = default;
void XErrorFilter::Unload::operator()(void*) const {}

}  // namespace morvask
