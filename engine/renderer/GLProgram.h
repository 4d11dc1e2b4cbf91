#pragma once

#include "base/Ref.h"

namespace fern {

// A linked shader program. Compiling, linking and the uniform tables arrive with the shader work.
class GLProgram : public Ref {};

}  // namespace fern
