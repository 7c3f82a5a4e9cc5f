/*
 * Two ways into one cairo PNG writer: the pixel overload copies its rows into an image surface of
 * its own and passes that to the surface overload. A failed cairo status becomes a RenderError
 * carrying the caller's `name` rather than the path written to.
 */
#include "host/PngFile.h"

#include <cstring>
#include <memory>

#include "host/RenderError.h"

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

[[noreturn]] void fail(const std::string& name, cairo_status_t status) {
    throw RenderError("cannot write " + name + ": " + cairo_status_to_string(status));
}

}  // namespace

void writePng(cairo_surface_t* surface, const std::string& path, const std::string& name) {
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        fail(name, status);
}

void writePng(const std::uint32_t* pixels, int width, int height, int stride, const std::string& path,
              const std::string& name) {
    // RGB24 holds each pixel as a native 32-bit 0x00RRGGBB, the layout the
    // plug-in draws in; cairo writes it out as RGB without alpha.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // Cairo reports a failed creation through the surface's status, not a null pointer, so this
    // test must come before the data is touched.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        fail(name, cairo_surface_status(surface.get()));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int rowBytes = cairo_image_surface_get_stride(surface.get());
    // The two strides differ in unit: rowBytes counts bytes, `stride` counts pixels. With stride
    // 100, pixel (2, 3) is read from pixels[302].
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * rowBytes);
        for (int x = 0; x < width; ++x)
            row[x] = pixels[std::size_t(y) * stride + x] & 0xffffffu;
    }
    cairo_surface_mark_dirty(surface.get());
    writePng(surface.get(), path, name);
}
