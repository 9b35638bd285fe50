/*
 * Converts encoded pictures to RGBA pixels and back, with rows packed at four bytes per pixel and
 * no padding. Decoding and JPEG go through SDL_image; PNG is written with libpng directly. Both
 * encoders refuse a picture whose byte count does not fit its size and answer a failed save with
 * an empty vector, where Decode answers with nullopt. Install hands the three functions over
 * together.
 */
#include "engine/image/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>

namespace engine::image {

std::optional<RgbaImage> Decode(std::span<const std::uint8_t> bytes) {
    // SDL takes the length as an int, so anything longer must be refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return std::nullopt;
    // The 1 makes SDL_image close `source`, on failure too, so it must not be closed here.
    SDL_Surface* loaded = IMG_Load_RW(source, 1);
    if (!loaded) return std::nullopt;
    // RGBA32 means the bytes lie in the order R, G, B, A whatever the machine's byte order. The
    // result is a new surface, so `loaded` can go whether or not this worked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    RgbaImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4u);
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4u;
    const auto* from = static_cast<const std::uint8_t*>(rgba->pixels);
    // A surface row may be padded, with pitch above width * 4, so the rows are copied one by one
    // into the packed vector.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                    from + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), rowBytes);
    SDL_FreeSurface(rgba);
    return image;
}

namespace {

// Runs `save` on the picture with a memory target and returns what it wrote; empty when the
// picture is malformed or the save failed.
template <class Save>
std::vector<std::uint8_t> EncodeWith(const RgbaImage& image, Save save) {
    std::vector<std::uint8_t> out;
    // A 10 by 10 picture must hold exactly 400 bytes; with fewer, the save would read past the
    // end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u)
        return out;
    // The surface borrows the pixels instead of copying them, so `image` must outlive it, and
    // freeing the surface leaves them alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()),
                                                              image.width, image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return out;
    // Written into a growing memory buffer through a temporary RWops of our own.
    struct Buffer {
        std::vector<std::uint8_t>* bytes;
    } buffer{&out};
    SDL_RWops* memory = SDL_AllocRW();
    if (memory) {
        memory->hidden.unknown.data1 = &buffer;
        // This stream only appends and cannot tell its size or move, so `save` has to write from
        // front to back.
        memory->size = [](SDL_RWops*) -> Sint64 { return -1; };
        memory->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
        memory->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        memory->write = [](SDL_RWops* context, const void* data, size_t size, size_t count) -> size_t {
            auto* target = static_cast<Buffer*>(context->hidden.unknown.data1);
            const auto* begin = static_cast<const std::uint8_t*>(data);
            target->bytes->insert(target->bytes->end(), begin, begin + size * count);
            return count;
        };
        // `save` has to close the stream, which frees it here; EncodeWith does not do so itself.
        memory->close = [](SDL_RWops* context) -> int {
            SDL_FreeRW(context);
            return 0;
        };
        if (save(surface, memory) != 0) out.clear();
    }
    SDL_FreeSurface(surface);
    return out;
}

} // namespace

namespace {

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng reports a failure by a long jump: nothing here has a destructor to skip.
bool WritePng(const RgbaImage& image, std::vector<std::uint8_t>* out, png_structp png, png_infop info) {
    // setjmp returns 0 at first; a libpng error jumps back here with a nonzero value. `out`
    // belongs to the caller, who clears what was written so far.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendPng, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are written while the game runs: the fast end of deflate, one cheap filter.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const auto rowBytes = static_cast<std::size_t>(image.width) * 4u;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4u)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || !WritePng(image, &out, png, info)) out.clear();
    // Copes with null for either part, so this one call cleans up after success and each way of
    // failing.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality) {
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    // The 1 passed to the save closes `target` and so runs EncodeWith's close callback.
    return EncodeWith(image, [quality](SDL_Surface* surface, SDL_RWops* target) {
        return IMG_SaveJPG_RW(surface, target, 1, quality);
    });
}

void Install() { InstallPictureCodec({&Decode, &EncodePng, &EncodeJpeg}); }

} // namespace engine::image
