// The screen's density, from the device's scale and kind.
#include "host/app/Device.h"
#include "host/views/Screen.h"
#include "platform/Device.h"

namespace fern {

int Device::getDPI() {
    static int dpi = -1;
    if (dpi == -1) {
        const double scale = host::Screen::main().scale();
        const int base = host::Device::current().idiom == host::Idiom::Pad ? 132 : 163;
        dpi = static_cast<int>(scale * base);
    }
    return dpi;
}

}  // namespace fern
