// Libraries that only some runs need (the audio output, the PDF writer,
// CUPS) are opened when first used rather than linked, so that a run without
// them neither loads them nor pays for their start-up and memory.
#pragma once

#include <dlfcn.h>

#include <string>

namespace tal::pc {

class DynamicLibrary {
 public:
  // The library stays loaded for the rest of the process: its threads and
  // the memory its globals hold may outlive any one user of it.
  explicit DynamicLibrary(const char* soname)
      : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (handle_ == nullptr) error_ = dlerror();
  }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Points `fn` at the library's function of that name; false (and the
  // reason kept) when the library or the function is missing.
  template <class F>
  bool bind(F*& fn, const char* name) {
    fn = nullptr;
    if (handle_ == nullptr) return false;
    fn = reinterpret_cast<F*>(dlsym(handle_, name));
    if (fn == nullptr && error_.empty()) error_ = std::string("no ") + name + " in the library";
    return fn != nullptr;
  }
  // Why the library or one of its functions could not be had; empty when all went well.
  const std::string& error() const { return error_; }

 private:
  void* handle_;
  std::string error_;
};

// Declares a member pointer per function of an X-macro list, bound by `load`:
//   #define FUNCTIONS(X) X(HPDF_New) X(HPDF_Free)
//   struct Haru { TAL_LIBRARY_FUNCTIONS(FUNCTIONS) };
#define TAL_DECLARE_FUNCTION(f) decltype(&::f) f = nullptr;
#define TAL_BIND_FUNCTION(f) ok = library.bind(f, #f) && ok;
#define TAL_LIBRARY_FUNCTIONS(LIST)               \
  LIST(TAL_DECLARE_FUNCTION)                      \
  bool load(::tal::pc::DynamicLibrary& library) { \
    bool ok = true;                               \
    LIST(TAL_BIND_FUNCTION)                       \
    return ok;                                    \
  }

// The functions of a library that belongs to the process: opened once, when
// first asked for, and kept (one library a Functions type). Nothing, with
// the loader's words in `error`, when it or one of its functions is missing.
template <class Functions>
const Functions* process_library(const char* soname, std::string& error) {
  static DynamicLibrary library(soname);
  static Functions functions;
  static const bool loaded = functions.load(library);
  if (!loaded) error = library.error();
  return loaded ? &functions : nullptr;
}

}  // namespace tal::pc
