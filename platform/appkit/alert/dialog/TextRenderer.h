#pragma once
// Draws UTF-8 text into a bitmap with FreeType (the dialog's only text needs), in the font that
// fontconfig finds for a pattern (FontLookup.h).

#include "platform/coregraphics/Bitmap.h"

#include <string>
#include <vector>

namespace platform::appkit::alert {

class TextRenderer {
public:
    // The font fontconfig finds for the pattern ("DejaVu Sans:bold"), at the pixel size. Without
    // one, ready() is false, problem() says why, nothing is drawn and widths are 0: callers show
    // the problem instead of text nobody can see.
    TextRenderer(std::string const& fontPattern, int pixelSize);
    ~TextRenderer();
    TextRenderer(TextRenderer const&) = delete;
    TextRenderer& operator=(TextRenderer const&) = delete;

    bool ready() const { return m_face != nullptr; }
    // Why there is no font, naming the pattern; empty when ready.
    std::string const& problem() const { return m_problem; }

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
    std::string m_problem;
};

} // namespace platform::appkit::alert
