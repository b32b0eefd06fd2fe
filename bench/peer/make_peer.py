#!/usr/bin/env python3
"""Writes a small Godot 3 project that draws a playfield like level index 30's: about a hundred items of fifty
meshes on a textured floor between walls, a row of trays, a shadowing directional light under an
orthographic camera, and a small HUD. It times its own frames and prints one line, "peer_frame_ms N" (and
saves its last frame where PEER_SCREENSHOT names a file).

usage: make_peer.py DIR
"""
import math
import os
import random
import struct
import sys
import zlib


def png(path, width, height, pixel):
    """An RGB PNG of pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def planks(x, y):
    """Pale wooden planks, a little grain, darker seams."""
    row = y // 16
    seam = y % 16 == 0 or (x + row * 37) % 96 == 0
    grain = int(8 * math.sin(x * 0.21 + row * 1.7) + 6 * math.sin(y * 0.9 + x * 0.05))
    base = (226 + grain, 196 + grain, 150 + grain)
    return tuple(max(0, min(255, c - (40 if seam else 0))) for c in base)


MEASURE = """extends Spatial
# Frames after the warm-up, timed between the starts of two frames: what one frame of this scene costs.
const WARM_UP = 60
const MEASURED = 240
var frames = 0
var started = 0

func _ready():
\tEngine.target_fps = 0
\tOS.vsync_enabled = false
\t# The floor's picture is read as it is (an imported copy would need the editor to have run once).
\tvar image = Image.new()
\timage.load("res://floor.png")
\tvar texture = ImageTexture.new()
\ttexture.create_from_image(image)
\t$Floor.material_override.albedo_texture = texture

func _process(_delta):
\tframes += 1
\tif frames == WARM_UP:
\t\tstarted = OS.get_ticks_usec()
\telif frames == WARM_UP + MEASURED:
\t\tvar ms = (OS.get_ticks_usec() - started) / 1000.0 / MEASURED
\t\tprint("peer_frame_ms %f" % ms)
\t\tvar shot = OS.get_environment("PEER_SCREENSHOT")
\t\tif shot != "":
\t\t\tvar picture = get_viewport().get_texture().get_data()
\t\t\tpicture.flip_y()
\t\t\tpicture.save_png(shot)
\t\tget_tree().quit()
"""


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(30)
    png(os.path.join(out, "floor.png"), 256, 256, planks)
    with open(os.path.join(out, "measure.gd"), "w") as f:
        f.write(MEASURE)
    with open(os.path.join(out, "project.godot"), "w") as f:
        f.write("""config_version=4

[application]
config/name="Playfield peer"
run/main_scene="res://main.tscn"

[display]
window/size/width=540
window/size/height=960
window/vsync/use_vsync=false

[rendering]
quality/directional_shadow/size=1024
quality/shadow_atlas/size=1024
quality/filters/msaa=0
environment/default_clear_color=Color( 0.17, 0.23, 0.33, 1 )
""")

    subs, nodes = [], []

    def sub(kind, **props):
        subs.append((kind, props))
        return len(subs)

    def value(v):
        if isinstance(v, bool):
            return "true" if v else "false"
        if isinstance(v, (int, float)):
            return repr(float(v)) if isinstance(v, float) else str(v)
        return v

    # Fifty meshes, each in two colours' materials and two or three places: round and boxy primitives tessellated
    # about as finely as the game's items.
    meshes = []
    for i in range(50):
        kind = i % 5
        s = 0.25 + 0.2 * rng.random()
        if kind == 0:
            meshes.append(sub("SphereMesh", radius=s, height=2 * s, radial_segments=24, rings=12))
        elif kind == 1:
            meshes.append(sub("CylinderMesh", top_radius=s * 0.8, bottom_radius=s, height=3 * s, radial_segments=24))
        elif kind == 2:
            meshes.append(sub("CapsuleMesh", radius=s * 0.6, mid_height=s * 1.5, radial_segments=20, rings=6))
        elif kind == 3:
            meshes.append(sub("CubeMesh", size="Vector3( %f, %f, %f )" % (2 * s, s, 1.5 * s),
                              subdivide_width=4, subdivide_height=2, subdivide_depth=3))
        else:
            meshes.append(sub("PrismMesh", size="Vector3( %f, %f, %f )" % (2 * s, 1.5 * s, s),
                              subdivide_width=3, subdivide_height=3, subdivide_depth=2))
    materials = [sub("SpatialMaterial", albedo_color="Color( %f, %f, %f, 1 )" % (rng.random(), rng.random(),
                                                                                  rng.random()),
                     roughness=0.6) for _ in range(12)]
    floor_material = sub("SpatialMaterial", uv1_scale="Vector3( 4, 6, 1 )")
    floor_mesh = sub("PlaneMesh", size="Vector2( 10, 15 )")
    wall_material = sub("SpatialMaterial", albedo_color="Color( 0.85, 0.8, 0.75, 1 )")
    wall_x = sub("CubeMesh", size="Vector3( 0.4, 0.8, 15 )")
    wall_z = sub("CubeMesh", size="Vector3( 10.4, 0.8, 0.4 )")
    tray_material = sub("SpatialMaterial", albedo_color="Color( 0.45, 0.7, 0.95, 1 )")
    tray_mesh = sub("CubeMesh", size="Vector3( 2.1, 0.5, 1.8 )")

    def node(name, kind, **props):
        nodes.append((name, kind, props))

    node("Camera", "Camera", translation="Vector3( 0, 14, 9 )", rotation_degrees="Vector3( -58, 0, 0 )",
         projection=1, size=18.0, near=0.3, far=100.0, current=True)
    node("Sun", "DirectionalLight", rotation_degrees="Vector3( -62, -32, 0 )", light_energy=1.1,
         shadow_enabled=True, directional_shadow_mode=0)
    node("Floor", "MeshInstance", mesh="SubResource( %d )" % floor_mesh,
         material_override="SubResource( %d )" % floor_material)
    for name, mesh, x, z in (("WallLeft", wall_x, -5.2, 0), ("WallRight", wall_x, 5.2, 0),
                             ("WallFar", wall_z, 0, -7.7), ("WallNear", wall_z, 0, 7.7)):
        node(name, "MeshInstance", translation="Vector3( %f, 0.4, %f )" % (x, z), mesh="SubResource( %d )" % mesh,
             material_override="SubResource( %d )" % wall_material)
    for t in range(4):
        node("Tray%d" % t, "MeshInstance", translation="Vector3( %f, 0.25, 9.5 )" % (-3.6 + 2.4 * t),
             mesh="SubResource( %d )" % tray_mesh, material_override="SubResource( %d )" % tray_material)
    count = 0
    for i, mesh in enumerate(meshes):
        for k in range(2 if i % 3 else 3):
            if count >= 104:
                break
            node("Item%d" % count, "MeshInstance",
                 translation="Vector3( %f, %f, %f )" % (rng.uniform(-4.3, 4.3), rng.uniform(0.2, 0.5),
                                                         rng.uniform(-6.8, 5.5)),
                 rotation_degrees="Vector3( %f, %f, %f )" % (rng.uniform(0, 360), rng.uniform(0, 360),
                                                              rng.uniform(0, 360)),
                 mesh="SubResource( %d )" % mesh,
                 material_override="SubResource( %d )" % materials[(i + k) % len(materials)])
            count += 1
    hud = [("Hud", "CanvasLayer", ".", {}),
           ("Bar", "ColorRect", "Hud", {"margin_right": 540.0, "margin_bottom": 130.0,
                                        "color": "Color( 0.13, 0.16, 0.27, 1 )"}),
           ("Pause", "ColorRect", "Hud", {"margin_left": 18.0, "margin_top": 25.0, "margin_right": 88.0,
                                          "margin_bottom": 95.0, "color": "Color( 0.2, 0.55, 0.95, 1 )"}),
           ("Clock", "ColorRect", "Hud", {"margin_left": 130.0, "margin_top": 78.0, "margin_right": 390.0,
                                          "margin_bottom": 110.0, "color": "Color( 0.2, 0.7, 0.4, 1 )"}),
           ("Level", "Label", "Hud", {"margin_left": 200.0, "margin_top": 30.0, "margin_right": 340.0,
                                      "margin_bottom": 60.0, "text": '"Level 31"'}),
           ("Time", "Label", "Hud", {"margin_left": 235.0, "margin_top": 85.0, "margin_right": 305.0,
                                     "margin_bottom": 105.0, "text": '"00:57"'})]

    with open(os.path.join(out, "main.tscn"), "w") as f:
        f.write("[gd_scene load_steps=%d format=2]\n\n" % (len(subs) + 2))
        f.write('[ext_resource path="res://measure.gd" type="Script" id=1]\n\n')
        for i, (kind, props) in enumerate(subs, 1):
            f.write("[sub_resource type=\"%s\" id=%d]\n" % (kind, i))
            for k, v in props.items():
                f.write("%s = %s\n" % (k, value(v)))
            f.write("\n")
        f.write('[node name="Root" type="Spatial"]\nscript = ExtResource( 1 )\n\n')
        for name, kind, props in nodes:
            f.write('[node name="%s" type="%s" parent="."]\n' % (name, kind))
            for k, v in props.items():
                f.write("%s = %s\n" % (k, value(v)))
            f.write("\n")
        for name, kind, parent, props in hud:
            f.write('[node name="%s" type="%s" parent="%s"]\n' % (name, kind, parent))
            for k, v in props.items():
                f.write("%s = %s\n" % (k, value(v)))
            f.write("\n")


if __name__ == "__main__":
    main()
