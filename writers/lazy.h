// lazy.h - a shared library opened the first time a run needs it. The
// snapshot tool writes one format a run; libsndfile (WAV) and libcairo (PDF)
// bring some twenty more libraries, whose loading would otherwise take most
// of a PNG's or an SVG's time.
//
// Every symbol of the library and of what it needs is bound when it is
// opened (RTLD_NOW): a library that opens but cannot bind fails there, with
// the reason, before anything is written, not at its first call in the
// middle of a file.
#ifndef WRITERS_LAZY_H
#define WRITERS_LAZY_H

#include <dlfcn.h>

#include <string>

class LazyLibrary {
public:
    explicit LazyLibrary(const char *soname) : soname_(soname) {}

    // The function of that name, typed as its declaration F; null, with
    // error() saying why, when the library or the name cannot be found.
    template <class F>
    F *find(const char *name) {
        if (!tried_) {
            tried_ = true;
            handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
            if (!handle_) {
                const char *why = dlerror();
                error_ = why ? why : std::string(soname_) + ": cannot be opened";
            }
        }
        if (!handle_) return nullptr;
        void *p = dlsym(handle_, name);
        if (!p && error_.empty()) error_ = std::string(soname_) + ": no " + name;
        return reinterpret_cast<F *>(p);
    }
    const std::string &error() const { return error_; }

private:
    const char *soname_;
    void *handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

// One struct of a library's functions, each a member named as the function
// and typed as its declaration: CALLS(X) lists them as X(name) X(name)...
// found says whether every one was bound, and library.error() why not.
#define LAZY_MEMBER(name) decltype(&::name) name = nullptr;
#define LAZY_FIND(name) name = library.find<decltype(::name)>(#name), found = found && name;
#define LAZY_LIBRARY(Type, soname, CALLS) \
    struct Type {                         \
        LazyLibrary library{soname};      \
        bool found = true;                \
        CALLS(LAZY_MEMBER)                \
        Type() { CALLS(LAZY_FIND) }       \
    };

// The one instance of such a struct, opened at its first use.
template <class Library>
Library &opened() {
    static Library library;
    return library;
}

#endif
