#pragma once
// Draws UTF-8 text into a bitmap with FreeType (the dialog's only text needs).

#include "platform/coregraphics/Bitmap.h"

#include <string>
#include <vector>

namespace platform::appkit::alert {

class TextRenderer {
public:
    // A face from the font file at the pixel size; without it nothing is drawn and widths are 0.
    TextRenderer(char const* fontPath, int pixelSize);
    ~TextRenderer();
    TextRenderer(TextRenderer const&) = delete;
    TextRenderer& operator=(TextRenderer const&) = delete;

    int width(std::string const& text) const;
    int lineHeight() const { return m_lineHeight; }
    // Draws one line with its top at y, in the colour 0xRRGGBB.
    void draw(coregraphics::Bitmap& target, int x, int y, std::string const& text, unsigned colour) const;
    // Breaks the text at spaces (and at its line breaks) into lines no wider than maxWidth.
    std::vector<std::string> wrap(std::string const& text, int maxWidth) const;

private:
    void* m_library = nullptr;
    void* m_face = nullptr;
    int m_lineHeight = 0;
    int m_ascent = 0;
};

} // namespace platform::appkit::alert
