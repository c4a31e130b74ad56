/*
 * Checks how GRefPtr adopts, borrows, moves, releases and drops references to GObject, GVariant
 * and GBytes. GObject counts are read straight from the instance, and a weak pointer that turns
 * null marks the object's end. For variants and bytes a free function on the bytes raises a flag
 * once the last holder has let go. The checks need the test to give up its own references first,
 * or that end would not show.
 */
#include "platform/gtk/gref_ptr.h"

#include <gtest/gtest.h>

#include <utility>

using kavetta::platform::gtk::GRefPtr;

namespace {

guint ref_count(gpointer object)
{
    return G_OBJECT(object)->ref_count;
}

// A GBytes that says when its last reference has gone, so that what holds it (or a variant made from it)
// can be seen to let go.
struct Watched {
    // The free function writes through this member's address, so a Watched has to stay where it
    // was made and outlive its bytes; a copy's flag would not be raised.
    bool freed = false;
    GBytes* bytes = g_bytes_new_with_free_func(
        "1234", 4, [](gpointer data) { *static_cast<bool*>(data) = true; }, &freed);
};

// A new object with a floating reference (as every new widget has), whose end a weak pointer shows.
struct Floating {
    GObject* object = G_OBJECT(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr));
    // GLib keeps the address of this member and writes null there when the object is disposed. A
    // copy's pointer would not be the registered one, hence the deleted copying.
    gpointer weak = object;
    Floating() { g_object_add_weak_pointer(object, &weak); }
    Floating(const Floating&) = delete;
    Floating& operator=(const Floating&) = delete;
};

} // namespace

TEST(GRefPtr, AdoptsANewReferenceAndTakesItsOwnOfABorrowedOne)
{
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    {
        GRefPtr<GObject> borrowed = GRefPtr<GObject>::ref(object);
        EXPECT_EQ(ref_count(object), 2u);
        {
            // No reference is added here: creation gave one and borrowing a second, so the count
            // stays 2 and falls to 1 when this holder ends.
            GRefPtr<GObject> adopted(object);
            EXPECT_EQ(ref_count(object), 2u) << "adopting takes over the reference it is given";
        }
        EXPECT_EQ(ref_count(object), 1u);
        EXPECT_EQ(borrowed.get(), object);
    }
    // Both references have gone, the creator's with the adopting holder; a weak pointer shows it.
    GRefPtr<GObject> last(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    gpointer weak = last.get();
    g_object_add_weak_pointer(G_OBJECT(weak), &weak);
    last.reset();
    EXPECT_EQ(weak, nullptr);
    EXPECT_FALSE(last);
}

TEST(GRefPtr, MovesItsReferenceWithoutCountingAndReleasesItOnce)
{
    GRefPtr<GObject> first(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    GObject* object = first.get();
    GRefPtr<GObject> second = std::move(first);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), object);
    EXPECT_EQ(ref_count(object), 1u);

    GRefPtr<GObject> keeper = GRefPtr<GObject>::ref(object);
    GRefPtr<GObject> other(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    gpointer replaced = other.get();
    g_object_add_weak_pointer(G_OBJECT(replaced), &replaced);
    // Assigning over a holder lets go of what it held; assigning a holder to itself changes nothing.
    other = std::move(second);
    EXPECT_EQ(replaced, nullptr);
    EXPECT_EQ(ref_count(object), 2u);
    auto& same = other;
    // same names other itself, so this is a self-move. A move that first let go of its own
    // reference and then took the source's would lose the object here.
    other = std::move(same);
    EXPECT_EQ(other.get(), object);
    EXPECT_EQ(ref_count(object), 2u);

    // A released reference is the caller's.
    GObject* released = other.release();
    EXPECT_FALSE(other);
    EXPECT_EQ(ref_count(object), 2u);
    // release() handed this reference to the test, which must drop it by hand; the one left is
    // keeper's.
    g_object_unref(released);
    EXPECT_EQ(ref_count(object), 1u);
}

TEST(GRefPtr, SinksAFloatingVariantAndAdoptsAFullOneAsItIs)
{
    {
        Watched watched;
        GVariant* floating = g_variant_new_from_bytes(G_VARIANT_TYPE_INT32, watched.bytes, TRUE);
        // The variant holds its own reference to the bytes, so once the test's is dropped the flag
        // follows the life of the variant alone.
        g_bytes_unref(watched.bytes);
        GRefPtr<GVariant> held(floating);
        EXPECT_FALSE(g_variant_is_floating(held.get()));
        held.reset();
        EXPECT_TRUE(watched.freed) << "the floating reference, sunk, was the only one";
    }
    {
        Watched watched;
        GVariant* full = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_INT32, watched.bytes, TRUE));
        g_bytes_unref(watched.bytes);
        GRefPtr<GVariant> held(full);
        held.reset();
        EXPECT_TRUE(watched.freed) << "a full reference is adopted without another";
    }
    {
        Watched watched;
        GVariant* full = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_INT32, watched.bytes, TRUE));
        g_bytes_unref(watched.bytes);
        GRefPtr<GVariant> held = GRefPtr<GVariant>::ref(full);
        // This drops the reference that came with full, so the variant lives on only through held.
        g_variant_unref(full);
        EXPECT_FALSE(watched.freed) << "a borrowed variant is kept by its own reference";
        held.reset();
        EXPECT_TRUE(watched.freed);
    }
}

TEST(GRefPtr, HoldsBytesByTheirOwnCount)
{
    Watched watched;
    GRefPtr<GBytes> adopted(watched.bytes);
    GRefPtr<GBytes> borrowed = GRefPtr<GBytes>::ref(adopted.get());
    adopted.reset();
    EXPECT_FALSE(watched.freed);
    borrowed.reset();
    EXPECT_TRUE(watched.freed);
}

TEST(GRefPtr, SinksAFloatingObjectItAdopts)
{
    Floating floating;
    GRefPtr<GObject> held(floating.object);
    EXPECT_FALSE(g_object_is_floating(held.get()));
    EXPECT_EQ(ref_count(held.get()), 1u) << "the floating reference became the holder's own";
    held.reset();
    EXPECT_EQ(floating.weak, nullptr);
}

TEST(GRefPtr, SinksAFloatingObjectItBorrows)
{
    Floating floating;
    // ref() has to sink here and not just count: a plain extra reference would make the count 2,
    // and the object would outlive held.
    GRefPtr<GObject> held = GRefPtr<GObject>::ref(floating.object);
    EXPECT_FALSE(g_object_is_floating(held.get()));
    EXPECT_EQ(ref_count(held.get()), 1u) << "the floating reference became the holder's own";
    held.reset();
    EXPECT_EQ(floating.weak, nullptr);
}
