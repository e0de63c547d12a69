#pragma once

// A shared library loaded with its first use rather than linked. Every library the program links
// is mapped and relocated before main(), at every start; one that few workstations use (the zip
// and workbook libraries of the exports, with what they pull in) costs the start more than its
// loading costs the first use. Header only: the office layer uses it too.
//
//   const SharedLibrary& zip() { static const SharedLibrary lib({"libzip.so.4", "libzip.so"}, {"zip_open"}); return lib; }
//   if (zip().loaded()) TARVIK_LIBRARY_FUNCTION(zip, zip_open)(path, flags, &code);

#include <dlfcn.h>
#include <initializer_list>

namespace tarvik {

class SharedLibrary {
  public:
    // Loads the first of the files that loads; loaded() only when it has every function named.
    // The library stays loaded for the rest of the run.
    SharedLibrary(std::initializer_list<const char*> files, std::initializer_list<const char*> functions) {
        for (const char* file : files)
            if ((handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL))) break;
        if (!handle_) return;
        for (const char* name : functions)
            if (!dlsym(handle_, name)) return;
        loaded_ = true;
    }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return loaded_; }
    // The function's address; null when the library is not loaded or has no such function.
    void* function(const char* name) const { return loaded_ ? dlsym(handle_, name) : nullptr; }

  private:
    void* handle_ = nullptr;
    bool loaded_ = false;
};

} // namespace tarvik

// The function `name` of the library `library()` answers, typed as its header declares it and looked
// up once for the place that calls it. Called only once `library().loaded()` answered true, for a
// function `library()` was made to check.
#define TARVIK_LIBRARY_FUNCTION(library, name)                                                             \
    ([]() -> decltype(&::name) {                                                                           \
        static const auto f = reinterpret_cast<decltype(&::name)>(library().function(#name));              \
        return f;                                                                                          \
    }())
