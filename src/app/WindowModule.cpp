/*
 * Opens the window module's shared library on first use and hands out the one WindowModule it
 * yields. All calls share one static record of the outcome, so a failed open is remembered with
 * its reason and not tried again. useLinkedWindowModule fills that record itself, which keeps a
 * later windowModule call from opening the file.
 */
#include "app/WindowModule.h"

#include <dlfcn.h>

#include <ostream>
#include <system_error>

namespace kalkan {

namespace {

struct Opened {
  WindowModule* module = nullptr;
  std::string why;
  bool tried = false;
};

Opened& opened() {
  static Opened o;
  return o;
}

// Beside the executable, wherever it was started from.
std::filesystem::path moduleFile() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(".") : exe.parent_path()) / kWindowModuleFile;
}

}  // namespace

WindowModule* windowModule(std::string& why) {
  Opened& o = opened();
  if (!o.tried) {
    o.tried = true;
    const std::filesystem::path file = moduleFile();
    // Every symbol bound now: a module out of step with the executable fails here, not mid-game.
    if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      using Entry = WindowModule* (*)();
      // The lookup works by plain name because the entry point is declared extern "C". The handle
      // stays open, since the module's code must remain mapped while its pointer is used.
      if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, "kalkan_window_module"))) o.module = entry();
      else o.why = file.string() + " has no entry point";
    } else {
      const char* e = ::dlerror();
      o.why = e ? e : file.string() + " did not load";
    }
  }
  why = o.why;
  return o.module;
}

WindowModule* requireWindowModule(std::ostream& err) {
  std::string why;
  WindowModule* m = windowModule(why);
  if (!m) err << "kalkan: cannot draw: the window module did not load (" << why << ")\n";
  return m;
}

void useLinkedWindowModule(WindowModule* linked) {
  Opened& o = opened();
  o.module = linked;
  o.why.clear();
  o.tried = true;
}

}  // namespace kalkan
