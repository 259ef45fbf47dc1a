// Owning pointers for GLib and GObject resources.
#pragma once

#include <glib-object.h>

#include <memory>

namespace webshell {

// Gives up one reference rather than destroying the object, so a GObjectPtr must be built from a
// reference its holder owns. unique_ptr skips the deleter for null, which g_object_unref does not
// accept.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace webshell
