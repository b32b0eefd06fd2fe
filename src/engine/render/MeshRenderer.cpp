// World bounds of a drawn mesh.
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace Ostrel::Engine {

// Moves the eight corners of the mesh's local box into world space and returns the axis-aligned
// box around them, which a rotation can make looser than the mesh itself. Without a mesh, both
// ends are the object's position.
void MeshRenderer::Bounds(Vec3& min, Vec3& max) const {
  const GameObject& o = Owner();
  if (!mesh) {
    min = max = o.Position();
    return;
  }
  Mat4 m = o.LocalToWorld();
  Vec3 a = mesh->boundsMin, b = mesh->boundsMax;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    Vec3 p = m.TransformPoint({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
    if (first) {
      min = max = p;
      first = false;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
}

}  // namespace Ostrel::Engine
