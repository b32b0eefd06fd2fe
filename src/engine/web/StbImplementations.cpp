// The stb functions the engine calls: Debian ships their bodies only inside libstb.so, which a browser cannot
// load, so the browser build compiles them here once.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
// Textures inside .glb models are decoded with stb_image (through tinygltf).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
