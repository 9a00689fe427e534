/* Loading a module file and finding its functions by name. */
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "internal.h"
#include "standin.h"

// Opens a shared library with the platform's own loader, looks up functions in it by name and
// closes it again. The record from ox_load is what ox_find and ox_unload work on, and a function
// pointer from ox_find must not be called once its module is unloaded. Failures give null and
// leave their text through seterror.
struct OxModule {
    void *handle;
    char path[1024];
};

OxModule *ox_load(const char *path)
{
#if defined(_WIN32)
    void *handle = reinterpret_cast<void *>(LoadLibraryA(path));
    if (!handle) {
        seterror("cannot load module %s (error %lu)", path, static_cast<unsigned long>(GetLastError()));
        return nullptr;
    }
#else
    // RTLD_NOW binds undefined functions here, so a missing one fails the load, not a later call.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        seterror("cannot load module %s: %s", path, why ? why : "unknown error");
        return nullptr;
    }
#endif
    OxModule *mod = static_cast<OxModule *>(std::calloc(1, sizeof(OxModule)));
    if (!mod) {
        seterror("out of memory loading %s", path);
        return nullptr;
    }
    mod->handle = handle;
    // At most 1023 bytes go into the zeroed record, so a longer path is cut but still terminated.
    std::strncpy(mod->path, path, sizeof mod->path - 1);
    return mod;
}

OxFunction ox_find(OxModule *mod, const char *name)
{
#if defined(_WIN32)
    FARPROC f = GetProcAddress(static_cast<HMODULE>(mod->handle), name);
#else
    void *f = dlsym(mod->handle, name);
#endif
    if (!f) {
        seterror("module %s has no function %s", mod->path, name);
        return nullptr;
    }
#if defined(_WIN32)
    /* a procedure address becomes the extension-function type it is */
    return reinterpret_cast<OxFunction>(reinterpret_cast<void (*)()>(f));
#else
    return reinterpret_cast<OxFunction>(f);
#endif
}

void ox_unload(OxModule *mod)
{
    if (!mod)
        return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(mod->handle));
#else
    dlclose(mod->handle);
#endif
    std::free(mod);
}
