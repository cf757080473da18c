// A widget's style: property lookup through its pane's sheet, the common properties read when
// the style changed, and the cached entries that must go when the widget's identity, ancestors
// or pane change.

#include "zwl/widget/Widget.h"

#include "ui/font/Font.h"
#include "ui/picture/Picture.h"
#include "zwl/draw/DrawingCache.h"
#include "zwl/draw/MarginPropertyNames.h"
#include "zwl/resource/LazyPicture.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/PropertyNames.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleSheetManager.h"
#include "zwl/widget/Pane.h"
#include "zwl/widgets/StackingLayout.h"

namespace ZV::ZWL {

namespace {

// Without a pane or sheet, the default is returned with found false. Otherwise readStyleValue
// turns the sheet's property into T.
template <typename T>
T lookUp(Widget const& widget, zv::symbol name, T const& defaultValue, bool* found)
{
    Pane const* pane = widget.getPane();
    StyleSheet const* sheet = pane ? pane->getStyleSheet() : nullptr;
    if (!sheet) {
        if (found)
            *found = false;
        return defaultValue;
    }
    return readStyleValue<T>(sheet->findProperty(widget, name), defaultValue, found);
}

} // namespace

// Each specialization declared in the header forwards to lookUp, so the template definitions live
// in this file only.
template <>
unsigned Widget::getStyleProperty<unsigned>(zv::symbol name, unsigned const& defaultValue, bool* found) const
{
    return lookUp(*this, name, defaultValue, found);
}

template <>
int Widget::getStyleProperty<int>(zv::symbol name, int const& defaultValue, bool* found) const
{
    return lookUp(*this, name, defaultValue, found);
}

template <>
bool Widget::getStyleProperty<bool>(zv::symbol name, bool const& defaultValue, bool* found) const
{
    return lookUp(*this, name, defaultValue, found);
}

template <>
std::string Widget::getStyleProperty<std::string>(zv::symbol name, std::string const& defaultValue, bool* found) const
{
    return lookUp(*this, name, defaultValue, found);
}

template <>
UIA::Font const* Widget::getStyleProperty<UIA::Font const*>(zv::symbol name, UIA::Font const* const& defaultValue,
                                                            bool* found) const
{
    return lookUp(*this, name, defaultValue, found);
}

template <>
LazyPicture Widget::getStyleProperty<LazyPicture>(zv::symbol name, LazyPicture const& defaultValue, bool* found) const
{
    return lookUp(*this, name, defaultValue, found);
}

UIA::Font const* Widget::getFontProperty() const
{
    ManagerContainer* container = ManagerContainer::get();
    // Without a container, the fallback is nullptr.
    UIA::Font const* defaultFont = container ? container->getFont(ManagerContainer::getDefaultFontData()) : nullptr;
    return getStyleProperty<UIA::Font const*>(properties::font, defaultFont);
}

void Widget::removeFromCache() const
{
    // Without a pane, the manager's default sheet is used, and without a manager nothing happens.
    // Only one sheet is touched, unlike dropOwnCacheEntries, which reaches every sheet of the
    // manager.
    StyleSheet const* sheet = m_pane ? m_pane->getStyleSheet() : nullptr;
    if (!sheet) {
        StyleSheetManager* manager = StyleSheetManager::get();
        if (!manager)
            return;
        sheet = &manager->getDefaultStyleSheet();
    }
    sheet->removeFromCache(this);
    for (auto const& child : m_children)
        child->removeFromCache();
}

void Widget::dropOwnCacheEntries() const
{
    if (StyleSheetManager* manager = StyleSheetManager::get())
        manager->removeFromCaches(this);
}

void Widget::dropSubtreeCacheEntries() const
{
    dropOwnCacheEntries();
    for (auto const& child : m_children)
        child->dropSubtreeCacheEntries();
}

Widget::~Widget()
{
    // The children go first, then the entries keyed by this widget in its sheet, the drawing cache
    // and every sheet of the manager.
    clearChildren();
    removeFromCache();
    if (StyleSheetManager* manager = StyleSheetManager::get()) {
        manager->eraseDrawingCache(this);
        manager->removeFromCaches(this);
    }
}

Margin Widget::styledMargin(int type, Margin const& current) const
{
    auto const name = [type](Algorithm::MarginBorder border) {
        return Algorithm::getMarginPropertyName(static_cast<Algorithm::MarginType>(type), border);
    };
    Margin margin = current;
    bool found = false;
    // A found "all" value sets every side, then each side property overrides one side. Example:
    // all 4 and left 8 give left 8 and 4 elsewhere.
    int const all = getStyleProperty<int>(name(Algorithm::eMarginAll), 0, &found);
    if (found)
        margin = {all, all, all, all};
    margin.left = getStyleProperty<int>(name(Algorithm::eMarginLeft), margin.left);
    margin.right = getStyleProperty<int>(name(Algorithm::eMarginRight), margin.right);
    margin.top = getStyleProperty<int>(name(Algorithm::eMarginTop), margin.top);
    margin.bottom = getStyleProperty<int>(name(Algorithm::eMarginBottom), margin.bottom);
    return {Layout::clampGeometry(margin.left), Layout::clampGeometry(margin.top), Layout::clampGeometry(margin.right),
            Layout::clampGeometry(margin.bottom)};
}

// A picture that is not resizable along an axis fixes the widget's extent there: one animation
// frame, plus the margins unless the picture covers them.
void Widget::styleFromPicture()
{
    // The picture is resolved at scale 1.0 whatever the backing scale.
    LazyPicture const picture = getStyleProperty<LazyPicture>(properties::picture, LazyPicture());
    if (picture.isEmpty())
        return;
    UIA::Picture const* resolved = picture.resolve(1.0f);
    if (!resolved)
        return;
    bool const includesMargin = getStyleProperty<bool>(properties::pictureIncludesMargin, false);
    // Example: animation height 20 with margins top 2 and bottom 3, not included, fixes min and
    // max height at 25.
    if (!resolved->isVertResizable()) {
        std::int64_t height = resolved->getAnimationHeight();
        if (!includesMargin)
            height += std::int64_t(m_margin.top) + m_margin.bottom;
        m_minSize.y = m_maxSize.y = std::max(0, Layout::clampGeometry(height));
    }
    if (!resolved->isHorzResizable()) {
        std::int64_t width = resolved->getAnimationWidth();
        if (!includesMargin)
            width += std::int64_t(m_margin.left) + m_margin.right;
        m_minSize.x = m_maxSize.x = std::max(0, Layout::clampGeometry(width));
    }
}

void Widget::onStyleSheetChanged()
{
    if (StyleSheetManager* manager = StyleSheetManager::get())
        manager->getDrawingCache(*this).rebuildCache();

    // The margins are read first because styleFromPicture adds them to the picture's extent.
    m_margin = styledMargin(Algorithm::eInnerMargin, m_margin);
    m_outerMargin = styledMargin(Algorithm::eOuterMargin, m_outerMargin);

    auto const extent = [this](zv::symbol name, std::int32_t current) {
        // The current value is the default, so a missing property keeps it; results are clamped
        // and floored at 0.
        return std::max(0, Layout::clampGeometry(getStyleProperty<int>(name, current)));
    };
    m_minSize.x = extent(properties::minWidth, m_minSize.x);
    m_maxSize.x = extent(properties::maxWidth, m_maxSize.x);
    m_minSize.y = extent(properties::minHeight, m_minSize.y);
    m_maxSize.y = extent(properties::maxHeight, m_maxSize.y);
    bool found = false;
    // width and height pin the minimum and maximum together, overriding the min and max properties
    // read above.
    int const width = getStyleProperty<int>(properties::width, 0, &found);
    if (found)
        m_minSize.x = m_maxSize.x = std::max(0, Layout::clampGeometry(width));
    int const height = getStyleProperty<int>(properties::height, 0, &found);
    if (found)
        m_minSize.y = m_maxSize.y = std::max(0, Layout::clampGeometry(height));

    bool const foreground = getStyleProperty<bool>(properties::drawForeground, false, &found);
    if (found) {
        // drawForeground true paints only after the children; false only before.
        setStateFlags(kFlagPaintBefore, !foreground);
        setStateFlags(kFlagPaintAfter, foreground);
    }

    // The picture runs after width and height, so it wins on any axis it does not stretch. setSize
    // then re-clamps the current size to the new limits.
    styleFromPicture();
    setSize(m_size);

    bool foundX = false;
    bool foundY = false;
    int const x = getStyleProperty<int>(properties::x, 0, &foundX);
    int const y = getStyleProperty<int>(properties::y, 0, &foundY);
    // Either coordinate sets both, with 0 for the missing one. Both then leave the widget out of
    // the stacking layout.
    if (foundX || foundY) {
        setPos({x, y});
        setStateFlags(kFlagNoAlign, true);
    }

    int const zIndex = getStyleProperty<int>(properties::zIndex, m_zIndex, &found);
    if (found && zIndex != m_zIndex) {
        m_zIndex = zIndex;
        if (m_parent) {
            setParentAlign();
            // The parent's z-ordered list is cleared because recreateChildrenByZIndexCollection
            // notices a change only by count.
            m_parent->m_childrenByZIndex.clear();
        }
    }

    // align reads this mark right after calling here, so the new sizes take effect in the same
    // pass. The style-changed mark is cleared last.
    m_clipDirty.store(true);
    m_flags &= ~std::uint64_t(kFlagStyleChanged);
}

} // namespace ZV::ZWL
