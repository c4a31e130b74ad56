// Turns the 32 x 32 PNG icon into a C++ header that holds its pixels as raw RGBA, so the program can
// give every window its icon without reading a file or decoding an image at run time.
//
// Usage: kavetta_window_icon_gen INPUT.png OUTPUT.h

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int icon_side = 32;
constexpr int bytes_per_pixel = 4;

int fail(const std::string& message)
{
    std::fprintf(stderr, "kavetta_window_icon_gen: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: kavetta_window_icon_gen INPUT.png OUTPUT.h");

    g_autoptr(GError) error = nullptr;
    g_autoptr(GdkPixbuf) loaded = gdk_pixbuf_new_from_file(argv[1], &error);
    if (!loaded)
        return fail(std::string(argv[1]) + ": " + error->message);
    if (gdk_pixbuf_get_width(loaded) != icon_side || gdk_pixbuf_get_height(loaded) != icon_side)
        return fail(std::string(argv[1]) + " is not 32 x 32 pixels");
    if (gdk_pixbuf_get_colorspace(loaded) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(loaded) != 8)
        return fail(std::string(argv[1]) + " is not an 8-bit RGB image");

    // An image without an alpha channel becomes fully opaque; one with alpha is copied as it is. Either
    // way the result is a new reference the function owns.
    g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
    if (!rgba || gdk_pixbuf_get_n_channels(rgba) != bytes_per_pixel)
        return fail("could not convert the image to RGBA");

    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    const int rowstride = gdk_pixbuf_get_rowstride(rgba);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!out)
        return fail(std::string("cannot write ") + argv[2]);

    out << "// Generated at build time from " << argv[1] << "; do not edit.\n"
        << "#pragma once\n\n"
        << "#include <cstdint>\n\n"
        << "namespace kavetta {\n\n"
        << "// The window icon: 32 x 32 pixels, RGBA with 8 bits a channel (not premultiplied), rows top to bottom.\n"
        << "inline constexpr std::uint8_t window_icon_32_rgba[" << icon_side * icon_side * bytes_per_pixel << "] = {\n";
    // Rows may be padded beyond their pixels, so each row starts at its own stride and only its pixel bytes
    // are written.
    for (int y = 0; y < icon_side; ++y) {
        const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * rowstride;
        out << "   ";
        for (int x = 0; x < icon_side * bytes_per_pixel; ++x)
            out << ' ' << static_cast<unsigned>(row[x]) << ',';
        out << '\n';
    }
    out << "};\n\n} // namespace kavetta\n";

    out.close();
    if (!out)
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
