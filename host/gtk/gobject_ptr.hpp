// Owning pointers for GObject references: the reference is dropped when the pointer goes.
#pragma once

#include <glib-object.h>

#include <memory>

namespace tessarel::host::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) g_object_unref(object);
    }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" return value).
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

}  // namespace tessarel::host::gtk
