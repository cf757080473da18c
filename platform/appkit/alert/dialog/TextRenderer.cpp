/*
 * Wraps one FreeType library and one face chosen through findFont. The constructor either sizes
 * the face or records a problem and leaves the face null, and a null face makes width return 0 and
 * draw do nothing. width, and wrap through it, sum glyph advances. draw renders each glyph and
 * blends its coverage into a bitmap of 4 bytes per pixel.
 */
#include "platform/appkit/alert/dialog/TextRenderer.h"

#include "platform/appkit/alert/dialog/FontLookup.h"
#include "platform/foundation/strings/Utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <optional>

namespace platform::appkit::alert {

namespace {

// The code points of the text; invalid bytes are dropped by the program's one UTF rule.
std::u32string codePoints(std::string const& text) { return foundation::utfConvert<char32_t>(text.data(), text.data() + text.size()); }

} // namespace

TextRenderer::TextRenderer(std::string const& fontPattern, int pixelSize)
{
    std::optional<FontFile> const font = findFont(fontPattern);
    if (!font) {
        m_problem = "no font for \"" + fontPattern + "\": fontconfig finds no installed font (Debian: fonts-dejavu-core)";
        return;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        m_problem = "FreeType cannot start";
        return;
    }
    // Kept even if the face fails, so the destructor still frees the library.
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, font->path.c_str(), font->index, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        // A face that opened but could not be sized is freed here.
        if (face)
            FT_Done_Face(face);
        m_problem = "the font " + font->path + " that fontconfig finds for \"" + fontPattern + "\" cannot be read";
        return;
    }
    m_face = face;
    // The metrics are 26.6 fixed point; shifting by 6 floors them to whole pixels (832 becomes
    // 13).
    m_ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    m_lineHeight = static_cast<int>(face->size->metrics.height >> 6);
}

TextRenderer::~TextRenderer()
{
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

int TextRenderer::width(std::string const& text) const
{
    if (!m_face)
        return 0;
    auto face = static_cast<FT_Face>(m_face);
    int w = 0;
    for (char32_t const c : codePoints(text))
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            w += static_cast<int>(face->glyph->advance.x >> 6);
    return w;
}

void TextRenderer::draw(coregraphics::Bitmap& target, int x, int y, std::string const& text, unsigned colour) const
{
    if (!m_face)
        return;
    auto face = static_cast<FT_Face>(m_face);
    int pen = x;
    // y is the top of the line, and the baseline lies one ascent below it.
    int const baseline = y + m_ascent;
    for (char32_t const c : codePoints(text)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        FT_Bitmap const& g = face->glyph->bitmap;
        int const left = pen + face->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline, so it is subtracted.
        int const top = baseline - face->glyph->bitmap_top;
        for (unsigned row = 0; row < g.rows; ++row) {
            int const py = top + static_cast<int>(row);
            // Rows and columns outside the target are skipped, which clips glyphs at the edges.
            if (py < 0 || py >= target.height)
                continue;
            for (unsigned col = 0; col < g.width; ++col) {
                int const px = left + static_cast<int>(col);
                if (px < 0 || px >= target.width)
                    continue;
                // a is the coverage from 0 to 255; rows are pitch bytes apart, which may be more
                // than the width.
                unsigned const a = g.buffer[row * static_cast<unsigned>(g.pitch) + col];
                std::uint8_t* d = target.row(py) + px * 4;
                // The 0xRRGGBB colour is split into blue, green and red, written to bytes 0 to 2
                // of the pixel; byte 3 is left alone.
                unsigned const src[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>((src[c] * a + d[c] * (255 - a) + 127) / 255);
            }
        }
        pen += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

std::vector<std::string> TextRenderer::wrap(std::string const& text, int maxWidth) const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The `<=` makes empty text produce one empty line, and a trailing line break produce a final
    // empty line ("a\n" gives "a" and "").
    while (start <= text.size()) {
        std::size_t const end = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t p = 0;
        while (p <= paragraph.size()) {
            std::size_t const space = std::min(paragraph.find(' ', p), paragraph.size());
            std::string const word = paragraph.substr(p, space - p);
            std::string const candidate = line.empty() ? word : line + " " + word;
            // A word starts a new line only when the line already has text, so a single word wider
            // than maxWidth stays whole. Repeated spaces give empty words and keep the extra
            // spaces.
            if (!line.empty() && width(candidate) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            // Past the last word, space equals the size, so p runs beyond it and the loop ends.
            p = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace platform::appkit::alert
