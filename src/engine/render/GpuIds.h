// Names of what the renderer holds on the GPU, as its callers keep them.
#pragma once

#include <cstdint>

namespace Ostrel::Engine {

using MeshId = uint32_t;     // 0 = none
using TextureId = uint32_t;  // 0 = none

}  // namespace Ostrel::Engine
