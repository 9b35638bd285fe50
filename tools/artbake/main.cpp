// artbake: renders the game's SVG pictures into PNG files at the size each SVG gives.
//   artbake --out build/generated-assets/sprites assets/pictures/*.svg
// A picture that does not parse or render fails the whole bake, naming the file.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Takes one picture through parse, size, draw and write. Each failure is printed here, and the
// handle and surface are released on every path, so main only has to count the false results.
bool Bake(const fs::path& svg, const fs::path& png) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
    if (!handle) {
        std::cerr << "artbake: " << svg.string() << ": " << (error ? error->message : "not read") << '\n';
        if (error) g_error_free(error);
        return false;
    }
    gdouble width = 0, height = 0;
    // Refuses a size under one pixel before rounding, so lround cannot yield an empty surface: 0.6
    // would round to 1 but is still turned away.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || width < 1 || height < 1) {
        std::cerr << "artbake: " << svg.string() << ": the picture gives no width and height in pixels\n";
        g_object_unref(handle);
        return false;
    }
    // The nearest whole pixel: 63.4 gives 63 and 63.5 gives 64. The viewport below uses the
    // rounded numbers, so the drawing is fitted to the surface rather than to the fractional size.
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
    if (!ok) {
        std::cerr << "artbake: " << svg.string() << ": " << (error ? error->message : "not drawn") << '\n';
        if (error) g_error_free(error);
    }
    cairo_destroy(cr);
    // A failed draw skips the write, so no half-drawn PNG is left under the picture's name.
    if (ok && cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::cerr << "artbake: " << png.string() << ": not written\n";
        ok = false;
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    fs::path out;
    std::vector<fs::path> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing --out with no folder after it falls through to the sources. If --out is
        // repeated, the last folder wins.
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            sources.emplace_back(arg);
    }
    if (out.empty() || sources.empty()) {
        std::cerr << "usage: artbake --out <folder> <picture.svg>...\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::cerr << "artbake: " << out.string() << ": " << ec.message() << '\n';
        return 1;
    }
    int failed = 0;
    // One bad picture does not stop the others. The PNG keeps only the stem, so sources from
    // different folders need different stems.
    for (const fs::path& svg : sources)
        if (!Bake(svg, out / (svg.stem().string() + ".png"))) ++failed;
    // Returns before baked.txt is written, so a run with any failure does not renew the mark.
    if (failed) {
        std::cerr << "artbake: " << failed << " of " << sources.size() << " pictures not baked\n";
        return 1;
    }
    // The build's mark that this set of pictures is baked.
    std::ofstream(out / "baked.txt") << sources.size() << " pictures\n";
    return 0;
}
