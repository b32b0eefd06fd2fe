// Library entry points that the browser build routes elsewhere at the link (-Wl,--wrap), so that the code
// behind them stays out of the download: none of them is reached by anything the game does in a page.
#include <SDL.h>

#include <cstddef>

extern "C" {

// SDL converts pixel formats only to set a window icon or a cursor picture, which a page takes from neither;
// its whole set of blitters hangs off this one function.
SDL_Surface* __wrap_SDL_ConvertSurfaceFormat(SDL_Surface*, Uint32, Uint32) {
  SDL_SetError("pixel format conversion has no browser form");
  return nullptr;
}

// The GL functions are called directly; looking one up by name would drag the table of every WebGL call, in
// the wasm and in the JavaScript, into the download. SDL asks only for optional EGL extensions here.
void* __wrap_eglGetProcAddress(const char*) { return nullptr; }

// Demangled names are only ever printed when an exception escapes; the mangled one says as much.
char* __wrap___cxa_demangle(const char*, char*, std::size_t*, int* status) {
  if (status) *status = -2;
  return nullptr;
}
}
