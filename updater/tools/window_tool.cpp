// window_tool: what scripts/run and the updater's end-to-end tests do to the program's X window
// from outside, as a user or the window manager would. Exit status 0 when it was done.
//   window_tool shot <window title> <file.png>   saves what the window shows as a PNG
//   window_tool close <window title>             presses the window's close button
//   window_tool pixel <window title> <x> <y>     prints the colour at (x, y) as RRGGBB

#include "platform/appkit/x11/test/WindowProbe.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; } // the window may vanish meanwhile

bool writePng(char const* path, XImage* image)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<png_byte> row(static_cast<std::size_t>(image->width) * 3);
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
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
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::string const command = argc > 1 ? argv[1] : "";
    if (!((command == "shot" && argc == 4) || (command == "close" && argc == 3) || (command == "pixel" && argc == 5))) {
        std::fprintf(stderr, "usage: %s shot <title> <file.png> | close <title> | pixel <title> <x> <y>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_tool: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    Window const window = platform::appkit::x11::test::findWindow(display, DefaultRootWindow(display), argv[2]);
    bool done = false;
    if (window && command == "close") {
        platform::appkit::x11::test::sendDeleteWindow(display, window);
        done = true;
    } else if (window && command == "pixel") {
        std::printf("%06lX\n", platform::appkit::x11::test::pixelAt(display, window, std::atoi(argv[3]), std::atoi(argv[4])));
        done = true;
    } else if (window) {
        XWindowAttributes attributes;
        XImage* image = nullptr;
        if (XGetWindowAttributes(display, window, &attributes))
            image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        done = image && writePng(argv[3], image);
        if (image)
            XDestroyImage(image);
    }
    XCloseDisplay(display);
    if (!done)
        std::fprintf(stderr, "window_tool: %s of window \"%s\" failed\n", command.c_str(), argv[2]);
    return done ? 0 : 1;
}
