// The desktop's GL: EGL set-up for offscreen rendering on machines without a display, and what the driver
// says of its device.
#include "engine/render/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <dlfcn.h>
#include <link.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

namespace Ostrel::Engine::Render {
namespace {

bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

std::string EglErrorText(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}

// Offscreen contexts alive on the shared display. The software rasteriser keeps a pool of threads per
// display until it is terminated; ending it with its last context leaves no driver thread running at exit,
// where the leak checker would otherwise have to stop and scan each one of them.
int displayUsers = 0;

// Keeps the loaded drivers loaded once their display ends: a later renderer need not load them again, and
// what they keep for the whole process stays reachable instead of reading as leaked once unmapped.
void KeepDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (name.size() > 7 && name.substr(name.size() - 7) == "_dri.so")
          (void)::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // never closed
        return 0;
      },
      nullptr);
}

class EglContext final : public GlContext {
 public:
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {
    ++displayUsers;
  }
  ~EglContext() override {
    if (eglGetCurrentContext() == context_)
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    if (--displayUsers == 0) {
      KeepDriversLoaded();
      eglTerminate(display_);
      eglReleaseThread();
    }
  }
  void MakeCurrent() override {
    if (eglGetCurrentContext() != context_)
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

EGLDisplay OpenDisplay(std::string& why) {
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
      why = EglErrorText("surfaceless display") + "; ";
    }
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  why += EglErrorText("default display");
  return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<GlContext> CreateOffscreenContext(std::string& error) {
  std::string why;
  EGLDisplay display = OpenDisplay(why);
  if (display == EGL_NO_DISPLAY) {
    error = "no EGL display for offscreen rendering: " + why;
    return nullptr;
  }
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    error = "the EGL display cannot make a context current without a surface";
    return nullptr;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = EglErrorText("binding OpenGL ES");
    return nullptr;
  }
  // No surface will be made, so any surface type will do (the default would demand window surfaces).
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  0,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES3_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    error = "no EGL configuration offers OpenGL ES 3";
    return nullptr;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    error = EglErrorText("creating an OpenGL ES 3.0 context");
    return nullptr;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = EglErrorText("making the offscreen context current");
    eglDestroyContext(display, context);
    return nullptr;
  }
  return std::make_unique<EglContext>(display, context);
}

std::string RendererName() {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                     : int(std::thread::hardware_concurrency());
}

}  // namespace Ostrel::Engine::Render
