// window_shot: saves what an X window shows as a PNG, as a user would see it on the screen.
// Usage: window_shot <window title> <file.png>   (exit status 0 when the file was written)
// Used by scripts/run and the updater's end-to-end tests to record each page of the wizard.

#include "platform/appkit/x11/test/WindowProbe.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; } // the window may vanish meanwhile

// Writes the image as an 8-bit RGB PNG, one row at a time. It returns true when every row was
// written and the file closed without error. The file is created before any libpng call, so a
// failure can leave a partial or empty file at path.
bool writePng(char const* path, XImage* image)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    // No error callbacks are given, so libpng reports an error by jumping back to the setjmp
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // One buffer, three bytes per pixel, is reused for every row.
    std::vector<png_byte> row(static_cast<std::size_t>(image->width) * 3);
    // A libpng error longjmps here with a nonzero value, which skips the writing and leaves ok
    // false; the cleanup after the block runs either way.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                // Red, green and blue are taken from bits 16-23, 8-15 and 0-7 of the pixel value,
                // so a pixel 0x336699 is written as 0x33, 0x66, 0x99.
                unsigned long const pixel = XGetPixel(image, x, y);
                row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>((pixel >> 16) & 0xFF);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>((pixel >> 8) & 0xFF);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel & 0xFF);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        ok = true;
    }
    // Frees both structures; info is passed only when it was created.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // The file is closed even after a failed write, and a failed close also counts as failure.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <window title> <file.png>\n", argv[0]);
        return 2;
    }
    // With no name given, Xlib connects to the display named by the DISPLAY environment variable.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_shot: no X display\n");
        return 1;
    }
    // The handler is installed before any request to the window. An X error from the lookup or the
    // capture is then dropped instead of ending the program, and shows up as a failed call.
    XSetErrorHandler(ignoreErrors);
    // A zero result is treated as no window with that title.
    Window const window = platform::appkit::x11::test::findWindow(display, DefaultRootWindow(display), argv[1]);
    XWindowAttributes attributes;
    XImage* image = nullptr;
    // The capture covers the window's whole current size, from its top-left corner.
    if (window && XGetWindowAttributes(display, window, &attributes))
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // writePng is reached only with a captured image.
    bool const written = image && writePng(argv[2], image);
    if (image)
        XDestroyImage(image);
    XCloseDisplay(display);
    if (!written)
        std::fprintf(stderr, "window_shot: no picture of window \"%s\" written to %s\n", argv[1], argv[2]);
    // Exit status 1 for any failure after the usage check, 2 for wrong usage.
    return written ? 0 : 1;
}
