/*
 * Draws the main menu as a strip window of titles and opens a submenu as a pop-up window when its
 * title is pressed. A single Strip, reached through strip(), owns the strip's native window, its
 * canvas and at most one Popup. A Popup snapshots its menu's items when built, retaining and
 * validating each and painting once, so later item changes show only in the next pop-up. Choosing
 * a row goes from Popup::nativeInput through dismissLater to Strip::dismissThenPerform, which on a
 * later run-loop turn destroys the pop-up and then performs the item.
 */
#include "platform/appkit/menu/MenuStrip.h"

#include "platform/appkit/alert/dialog/TextRenderer.h"
#include "platform/appkit/core/Internal.h"
#include "platform/appkit/menu/NSMenu.h"
#include "platform/carbon/keyboard/VirtualKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <errno.h>

namespace platform::appkit {

namespace detail {

namespace {

using objc::selector;
using objc::send;

// Pixel sizes: strip height, horizontal padding around text, pop-up row and separator heights, the
// margin above and below the rows, and the gap between a title and its shortcut.
constexpr int kStripHeight = 24;
constexpr int kTitlePadding = 10;
constexpr int kRowHeight = 22;
constexpr int kSeparatorHeight = 9;
constexpr int kPopupPadding = 4;
constexpr int kShortcutGap = 30;

// Half-open test: the right and bottom edges lie outside.
bool inside(PixelRect r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Fills r clipped to the bitmap, writing the colour's lowest byte first and forcing the fourth
// byte to 0xFF; 0xFFB0B0B0 stores B0 B0 B0 FF.
void fill(coregraphics::Bitmap& b, PixelRect r, std::uint32_t colour)
{
    for (int y = std::max(0, r.top); y < std::min(b.height, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(b.width, r.right); ++x) {
            std::uint8_t* p = b.row(y) + x * 4;
            p[0] = colour & 0xFF, p[1] = (colour >> 8) & 0xFF, p[2] = (colour >> 16) & 0xFF, p[3] = 0xFF;
        }
}

// The strip's font, found once; a missing one is reported once, on standard error, since the
// strip would show its menus without titles.
alert::TextRenderer& font()
{
    static alert::TextRenderer s_font("DejaVu Sans", 13);
    // The || short-circuits, so the message is printed only when the font is not ready, and the
    // static initialiser makes that happen once.
    static bool const s_reported = s_font.ready() || std::fprintf(stderr, "The menu strip shows no titles: %s\n", s_font.problem().c_str()) > 0;
    (void)s_reported;
    return s_font;
}

// Reads the items through messages into a snapshot, without retaining them.
std::vector<id> itemsOf(id menu)
{
    std::vector<id> out;
    NSInteger const n = send<NSInteger>(menu, selector("numberOfItems"));
    for (NSInteger i = 0; i < n; ++i)
        out.push_back(send<id>(menu, selector("itemAtIndex:"), i));
    return out;
}

// A pop-up showing one menu. Its rows are fixed when it is built, and it holds a retain on the
// menu and on each row item until it is destroyed.
class Popup final : public INativeWindowEvents {
public:
    struct Row {
        id item;
        PixelRect rect;
        bool enabled;
    };

    // The delegate hears menuWillOpen: before any item is validated, the order the tests check.
    // Items with a submenu are listed but never enabled, so no nested pop-up opens.
    Popup(id menu, int left, int top) : m_menu(menu)
    {
        send(menu, selector("retain"));
        menuWillOpen(menu);
        int width = 120;
        int y = kPopupPadding;
        for (id item : itemsOf(menu)) {
            bool const separator = send<BOOL>(item, selector("isSeparatorItem"));
            int const h = separator ? kSeparatorHeight : kRowHeight;
            bool const enabled = !separator && !send<id>(item, selector("submenu")) && menuItemValidate(item);
            m_rows.push_back({item, {0, y, 0, y + h}, enabled});
            send(item, selector("retain"));
            if (!separator) {
                std::string const shortcut = menuItemShortcutText(item);
                // Width is the widest row, at least 120: padding on both sides, 14 for the
                // check-mark column, the title, and the gap plus shortcut if any. A 40-pixel title
                // with no shortcut needs 74, so the pop-up stays 120 wide.
                width = std::max(width, 2 * kTitlePadding + 14 + font().width(menuItemTitle(item)) + (shortcut.empty() ? 0 : kShortcutGap + font().width(shortcut)));
            }
            y += h;
        }
        // Row widths are only known after every row has been measured.
        for (Row& r : m_rows)
            r.rect.right = width;
        NativeWindowParams params;
        params.title = kMenuPopupTitle;
        params.client = {left, top, left + width, top + y + kPopupPadding};
        params.resizable = false;
        params.decorated = false;
        params.popup = true;
        // paint runs even when createWindow fails, so the canvas and row rectangles exist either
        // way.
        m_native = windowSystem().createWindow(params, *this);
        paint(width, y + kPopupPadding);
        if (m_native) {
            m_native->setVisible(true);
            m_native->activate();
        }
    }

    ~Popup() override
    {
        // Drops the window first, then gives back every retain taken in the constructor.
        m_native.reset();
        for (Row const& r : m_rows)
            send(r.item, selector("release"));
        send(m_menu, selector("release"));
    }

    id menu() const { return m_menu; }
    std::vector<Row> const& rows() const { return m_rows; }

    void nativeCloseRequested() override { dismissLater(nullptr); }
    void nativeExposed(PixelRect area) override
    {
        if (m_native)
            m_native->present(m_canvas, area);
    }
    void nativeGeometryChanged(PixelRect) override {}
    void nativeFocusChanged(bool) override {}
    void nativeInput(NativeInputEvent const& event) override
    {
        using Kind = NativeInputEvent::Kind;
        if (event.kind == Kind::KeyDown && event.keyCode == carbon::kVK_Escape) {
            dismissLater(nullptr);
        } else if (event.kind == Kind::ButtonDown && (event.button == 0 || event.button == 1)) {
            // The left or the right button chooses an item; a click outside dismisses.
            id chosen = nil;
            // Only an enabled row can be chosen; a click inside the window that hits none, such as
            // on a disabled item or a separator, leaves the pop-up open.
            for (Row const& r : m_rows)
                if (inside(r.rect, event.x, event.y) && r.enabled)
                    chosen = r.item;
            if (chosen || !inside({0, 0, m_canvas.width, m_canvas.height}, event.x, event.y))
                dismissLater(chosen);
        }
    }

private:
    // The pop-up goes away first, then the item is performed, once this native callback is over.
    void dismissLater(id item);

    // Draws once: a one-pixel grey border, separators as a line across the row's middle, and for
    // other rows a check mark when the state is on, the title, and on the right either the
    // shortcut or a submenu arrow. Text is centred in the row: with a 16-pixel line height it
    // starts 3 pixels below the row's top.
    void paint(int width, int height)
    {
        m_canvas.resize(width, height, 0xFFF6F6F6);
        fill(m_canvas, {0, 0, width, 1}, 0xFFB0B0B0);
        fill(m_canvas, {0, height - 1, width, height}, 0xFFB0B0B0);
        fill(m_canvas, {0, 0, 1, height}, 0xFFB0B0B0);
        fill(m_canvas, {width - 1, 0, width, height}, 0xFFB0B0B0);
        for (Row const& r : m_rows) {
            if (send<BOOL>(r.item, selector("isSeparatorItem"))) {
                int const mid = (r.rect.top + r.rect.bottom) / 2;
                fill(m_canvas, {kTitlePadding, mid, width - kTitlePadding, mid + 1}, 0xFFC8C8C8);
                continue;
            }
            unsigned const colour = r.enabled ? 0x000000 : 0x9A9A9A;
            int const ty = r.rect.top + (kRowHeight - font().lineHeight()) / 2;
            if (send<NSInteger>(r.item, selector("state")) == NSControlStateValueOn)
                font().draw(m_canvas, 4, ty, "\u2713", colour);
            font().draw(m_canvas, kTitlePadding + 14, ty, menuItemTitle(r.item), colour);
            std::string const shortcut = menuItemShortcutText(r.item);
            if (!shortcut.empty())
                font().draw(m_canvas, width - kTitlePadding - font().width(shortcut), ty, shortcut, colour);
            else if (send<id>(r.item, selector("submenu")))
                font().draw(m_canvas, width - kTitlePadding - font().width("\u25B8"), ty, "\u25B8", colour);
        }
    }

    id m_menu;
    std::vector<Row> m_rows;
    std::unique_ptr<INativeWindow> m_native;
    coregraphics::Bitmap m_canvas;
};

// The strip window for the main menu. m_items and m_titles run in parallel: entry i is the item
// with a submenu whose title occupies rectangle i.
class Strip final : public INativeWindowEvents {
public:
    // Any open pop-up is closed first; nil also destroys the strip window, while a menu lays out
    // and paints again.
    void setMenu(id menu)
    {
        m_popup.reset();
        m_menu = menu;
        if (!menu) {
            m_native.reset();
            return;
        }
        layoutAndPaint();
    }

    // Lays out again when the changed menu is the main menu or one of its direct submenus; deeper
    // menus and nil are ignored.
    void changed(id menu)
    {
        if (m_menu && menu && (menu == m_menu || send<id>(menu, selector("supermenu")) == m_menu))
            layoutAndPaint();
    }

    bool dismiss()
    {
        if (!m_popup)
            return false;
        m_popup.reset();
        return true;
    }

    // Runs inside the pop-up's own input callback, so destroying it is deferred to the main run
    // loop. The extra retain keeps the item alive after the pop-up releases its rows; the pop-up
    // goes before the item is performed, and capturing this relies on strip() never destroying the
    // Strip.
    void dismissThenPerform(id item)
    {
        if (item)
            send(item, selector("retain"));
        foundation::RunLoop::main().perform([this, item] {
            m_popup.reset();
            if (item) {
                menuItemPerform(item);
                send(item, selector("release"));
            }
        });
    }

    // Out-of-range indexes give an empty rectangle; itemRect also gives one when no pop-up is
    // open.
    PixelRect titleRect(int index) const
    {
        return index >= 0 && index < static_cast<int>(m_titles.size()) ? m_titles[static_cast<std::size_t>(index)] : PixelRect{};
    }
    PixelRect itemRect(int index) const
    {
        if (!m_popup || index < 0 || index >= static_cast<int>(m_popup->rows().size()))
            return {};
        return m_popup->rows()[static_cast<std::size_t>(index)].rect;
    }

    void nativeCloseRequested() override {}
    void nativeExposed(PixelRect area) override
    {
        if (m_native)
            m_native->present(m_canvas, area);
    }
    void nativeGeometryChanged(PixelRect) override {}
    void nativeFocusChanged(bool) override {}
    void nativeInput(NativeInputEvent const& event) override
    {
        using Kind = NativeInputEvent::Kind;
        // On the strip only Escape and the left button matter.
        if (event.kind == Kind::KeyDown && event.keyCode == carbon::kVK_Escape)
            m_popup.reset();
        else if (event.kind == Kind::ButtonDown && event.button == 0)
            pressed(event.x, event.y);
    }

private:
    // A left press on the strip: a title opens its menu, or closes it when it is open.
    void pressed(int x, int y)
    {
        // Pressing the title of the menu already open closes it; any other title closes the
        // current pop-up and opens its own. A press beside every title just closes.
        for (std::size_t i = 0; i < m_titles.size(); ++i) {
            if (!inside(m_titles[i], x, y))
                continue;
            id submenu = send<id>(m_items[i], selector("submenu"));
            bool const again = m_popup && m_popup->menu() == submenu;
            m_popup.reset();
            if (!again && submenu)
                m_popup = std::make_unique<Popup>(submenu, m_origin.left + m_titles[i].left, m_origin.top + kStripHeight);
            return;
        }
        m_popup.reset();
    }

    // Only items with a submenu get titles. The first uses the program's short invocation name,
    // the others their submenu's title, falling back to the item's own title when that is empty.
    // Each title is its text width plus 10 pixels on each side.
    void layoutAndPaint()
    {
        m_items.clear();
        m_titles.clear();
        std::vector<std::string> texts;
        int x = 0;
        for (id item : itemsOf(m_menu)) {
            if (!send<id>(item, selector("submenu")))
                continue;
            // The application menu is titled by the program, as on the Mac.
            std::string text = m_items.empty() ? std::string(program_invocation_short_name) : menuTitle(send<id>(item, selector("submenu")));
            if (text.empty())
                text = menuItemTitle(item);
            int const w = font().width(text) + 2 * kTitlePadding;
            m_titles.push_back({x, 0, x + w, kStripHeight});
            m_items.push_back(item);
            texts.push_back(text);
            x += w;
        }
        // Never narrower than 200: titles 60 and 50 pixels wide give 110, so the strip is 200
        // wide.
        int const width = std::max(x, 200);
        std::vector<ScreenInfo> const screens = windowSystem().screens();
        // Anchored at the top-left of the first screen's visible frame, or at zero when no screen
        // is reported.
        PixelRect const screen = screens.empty() ? PixelRect{} : screens.front().visibleFrame;
        m_origin = {screen.left, screen.top, screen.left + width, screen.top + kStripHeight};
        m_canvas.resize(width, kStripHeight, 0xFFE8E8E8);
        fill(m_canvas, {0, kStripHeight - 1, width, kStripHeight}, 0xFFB0B0B0);
        for (std::size_t i = 0; i < texts.size(); ++i)
            font().draw(m_canvas, m_titles[i].left + kTitlePadding, (kStripHeight - font().lineHeight()) / 2, texts[i], 0x000000);
        // The window is created on the first layout and later moved or resized to fit; either way
        // the whole canvas is presented.
        if (!m_native) {
            NativeWindowParams params;
            params.title = kMenuStripTitle;
            params.client = m_origin;
            params.resizable = false;
            params.decorated = false;
            m_native = windowSystem().createWindow(params, *this);
            if (m_native)
                m_native->setVisible(true);
        } else {
            m_native->setClientRect(m_origin, false);
        }
        if (m_native)
            m_native->present(m_canvas, {0, 0, width, kStripHeight});
    }

    id m_menu = nil; // retained by the application as its main menu
    std::vector<id> m_items; // the items with a submenu, one per title
    std::vector<PixelRect> m_titles;
    PixelRect m_origin;
    coregraphics::Bitmap m_canvas;
    std::unique_ptr<INativeWindow> m_native;
    std::unique_ptr<Popup> m_popup;
};

Strip& strip()
{
    // Never destroyed: its windows must not outlive the window system at exit.
    static Strip* const s_strip = new Strip;
    return *s_strip;
}

// Defined after strip() because it forwards to the Strip.
void Popup::dismissLater(id item) { strip().dismissThenPerform(item); }

} // namespace

// Entry points for NSMenu, NSApplication and the tests; each forwards to the single Strip.
void menuStripSetMenu(id mainMenu) { strip().setMenu(mainMenu); }
void menuStripChanged(id menu) { strip().changed(menu); }
bool menuStripDismissPopup() { return strip().dismiss(); }

} // namespace detail

PixelRect menuStripTitleRect(int index) { return detail::strip().titleRect(index); }
PixelRect menuPopupItemRect(int index) { return detail::strip().itemRect(index); }

} // namespace platform::appkit
