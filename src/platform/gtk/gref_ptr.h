#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <libsoup/soup.h>
#include <memory>
#include <utility>

namespace kavetta::platform::gtk {

// How GRefPtr takes, adopts and releases a reference of one type. The primary template covers GObjects,
// JSCValue and every WebKit and GTK object among them; the types that are counted otherwise have their own.
// A new GInitiallyUnowned (a widget, a user message) holds a floating reference that no one owns: the
// holder sinks it, whether it adopts or borrows the object, and so owns the object by that reference.
template<typename T>
struct GRefPtrTraits {
    static T* ref(T* borrowed) { return static_cast<T*>(g_object_ref_sink(borrowed)); }
    static T* adopt(T* owned)
    {
        return g_object_is_floating(owned) ? static_cast<T*>(g_object_ref_sink(owned)) : owned;
    }
    static void unref(T* owned) { g_object_unref(owned); }
};

// A GVariant made by g_variant_new is floating: the holder that adopts it sinks that reference and owns
// it, and one that adopts a variant that is not floating takes the reference it is given.
template<>
struct GRefPtrTraits<GVariant> {
    static GVariant* ref(GVariant* borrowed) { return g_variant_ref_sink(borrowed); }
    static GVariant* adopt(GVariant* owned) { return g_variant_is_floating(owned) ? g_variant_ref_sink(owned) : owned; }
    static void unref(GVariant* owned) { g_variant_unref(owned); }
};

template<>
struct GRefPtrTraits<GBytes> {
    static GBytes* ref(GBytes* borrowed) { return g_bytes_ref(borrowed); }
    static GBytes* adopt(GBytes* owned) { return owned; }
    static void unref(GBytes* owned) { g_bytes_unref(owned); }
};

template<>
struct GRefPtrTraits<GMainLoop> {
    static GMainLoop* ref(GMainLoop* borrowed) { return g_main_loop_ref(borrowed); }
    static GMainLoop* adopt(GMainLoop* owned) { return owned; }
    static void unref(GMainLoop* owned) { g_main_loop_unref(owned); }
};

template<>
struct GRefPtrTraits<GSource> {
    static GSource* ref(GSource* borrowed) { return g_source_ref(borrowed); }
    static GSource* adopt(GSource* owned) { return owned; }
    static void unref(GSource* owned) { g_source_unref(owned); }
};

template<>
struct GRefPtrTraits<cairo_surface_t> {
    static cairo_surface_t* ref(cairo_surface_t* borrowed) { return cairo_surface_reference(borrowed); }
    static cairo_surface_t* adopt(cairo_surface_t* owned) { return owned; }
    static void unref(cairo_surface_t* owned) { cairo_surface_destroy(owned); }
};

template<>
struct GRefPtrTraits<SoupMessageHeaders> {
    static SoupMessageHeaders* ref(SoupMessageHeaders* borrowed) { return soup_message_headers_ref(borrowed); }
    static SoupMessageHeaders* adopt(SoupMessageHeaders* owned) { return owned; }
    static void unref(SoupMessageHeaders* owned) { soup_message_headers_unref(owned); }
};

// Owns one reference to a ref-counted GLib, GTK or WebKit value. Adopts a new reference on construction;
// `ref` takes a borrowed one; `release` hands the reference to a call that takes it over.
template<typename T>
class GRefPtr {
public:
    using Traits = GRefPtrTraits<T>;

    GRefPtr() = default;
    explicit GRefPtr(T* adopted) : m_pointer(adopted ? Traits::adopt(adopted) : nullptr) { }
    static GRefPtr ref(T* borrowed)
    {
        GRefPtr holder;
        holder.m_pointer = borrowed ? Traits::ref(borrowed) : nullptr;
        return holder;
    }

    GRefPtr(const GRefPtr&) = delete;
    GRefPtr& operator=(const GRefPtr&) = delete;
    GRefPtr(GRefPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) { }
    GRefPtr& operator=(GRefPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }
    ~GRefPtr() { reset(); }

    void reset()
    {
        if (m_pointer)
            Traits::unref(std::exchange(m_pointer, nullptr));
    }
    [[nodiscard]] T* release() { return std::exchange(m_pointer, nullptr); }
    T* get() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    T* m_pointer = nullptr;
};

// Hands data over to an object, which deletes it when it is finalised (or when the key is set again); the
// returned pointer reaches the data for as long as the object lives.
template<typename Data>
Data* attach_data(gpointer object, const char* key, std::unique_ptr<Data> data)
{
    Data* attached = data.get();
    g_object_set_data_full(G_OBJECT(object), key, data.release(),
                           [](gpointer owned) { delete static_cast<Data*>(owned); });
    return attached;
}

} // namespace kavetta::platform::gtk
