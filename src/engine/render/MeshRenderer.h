// Draws a mesh asset at its object's transform, tinted; the renderer batches equal meshes.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace Ostrel::Engine {

class MeshRenderer : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::MeshRenderer;
  using ListedAs = MeshRenderer;

  std::shared_ptr<const Mesh> mesh;
  Color tint{1, 1, 1, 1};
  bool castShadows = true;
  bool receiveShadows = true;
  std::shared_ptr<Material> material;  // optional; its texture is drawn on the mesh (the floor)

  // World-space axis-aligned bounds of the mesh under the object's transform.
  void Bounds(Vec3& min, Vec3& max) const;
};

}  // namespace Ostrel::Engine
