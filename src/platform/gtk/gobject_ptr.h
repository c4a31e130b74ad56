/*
 * A move-only holder that ties one GObject reference to a C++ scope: moves hand the pointer on and
 * leave the source null, so one holder releases it.
 */
#pragma once

#include <glib-object.h>
#include <utility>

namespace kavetta::platform::gtk {

// Owns one reference to a GObject. Adopts a new reference on construction; `ref` takes a borrowed one.
template<typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    // Adds no reference and sinks no floating one; null gives an empty holder.
    explicit GObjectPtr(T* adopted) : m_object(adopted) { }
    static GObjectPtr ref(T* borrowed) { return GObjectPtr(borrowed ? static_cast<T*>(g_object_ref(borrowed)) : nullptr); }

    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) { }
    GObjectPtr& operator=(GObjectPtr&& other) noexcept
    {
        // Without this check, a self-move would drop the reference and end up null.
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ~GObjectPtr() { reset(); }

    void reset()
    {
        // The member is nulled before the unref, so a finaliser that gets back here releases
        // nothing twice.
        if (m_object)
            g_object_unref(std::exchange(m_object, nullptr));
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace kavetta::platform::gtk
