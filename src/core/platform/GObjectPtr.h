#pragma once
// Ownership of one reference to a GLib object (libvips images and sources, tracker statements
// and cursors, cancellables): the reference is dropped when the owner goes away.

#include <glib-object.h>

#include <memory>

namespace qv {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace qv
