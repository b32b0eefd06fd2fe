// The stb functions the engine calls: Debian ships their bodies only inside libstb.so, which a browser cannot
// load, so the browser build compiles them here once.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
// Textures inside .glb models are decoded with stb_image (through tinygltf); glTF images are PNG or JPEG.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>
