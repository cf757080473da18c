/*
 * Keeps the default sheet at the front of a list of named sheets, built from the built-in text at
 * construction. Sheets are found by linear name search and appended on a miss; loadDefault rereads
 * the front sheet only when the name changes. Drawing caches are kept per widget pointer and made
 * on first request.
 */
#include "zwl/style/StyleSheetManager.h"

#include "zwl/draw/DrawingCache.h"
#include "zwl/resource/ManagerContainer.h"

namespace ZV::ZWL {

// Light grey panels with a darker border and black text, darker while pressed, lighter under
// the mouse; bars dark. Four lines of 346 bytes with their trailing spaces.
char const* const StyleSheetManager::sc_defaultStyleSheet =
    " * { background-color:rgb(192, 192, 192); background-border-color:rgb(128, 128, 128);  foreground-color:rgb(0, 0, 0); } \n"
    "*:down { background-color:rgb(176, 176, 176); }                           \n"
    "*:over { background-color:rgb(208, 208, 208); }                           \n"
    "Bar { background-color:rgb(32, 32, 32); /*margin:2; spacing:2;*/ }        \n";

StyleSheetManager::StyleSheetManager(ManagerContainer& container) : m_pContainer(&container)
{
    // The front entry must exist before createDirect, since getDefaultStyleSheet reads front().
    m_styleSheets.emplace_back(std::string(), StyleSheet(container));
    getDefaultStyleSheet().createDirect(sc_defaultStyleSheet);
}

StyleSheetManager::~StyleSheetManager() = default;

StyleSheetManager* StyleSheetManager::get()
{
    ManagerContainer* container = ManagerContainer::get();
    return container ? &container->getStyleSheetManager() : nullptr;
}

StyleSheet& StyleSheetManager::getStyleSheet(std::string const& name)
{
    for (auto& [sheetName, sheet] : m_styleSheets)
        if (sheetName == name)
            return sheet;
    // A miss appends an empty sheet under that name; list storage keeps earlier references valid.
    return m_styleSheets.emplace_back(name, StyleSheet(*m_pContainer)).second;
}

bool StyleSheetManager::loadDefault(std::string const& name)
{
    auto& [defaultName, sheet] = m_styleSheets.front();
    // A repeated name returns the stored result without reading again; at start the empty name
    // gives false, as the built-in text is not a load.
    if (defaultName == name)
        return m_defaultLoaded;
    defaultName = name;
    m_defaultLoaded = sheet.load(name);
    return m_defaultLoaded;
}

void StyleSheetManager::removeFromCaches(Widget const* widget)
{
    for (auto& entry : m_styleSheets)
        entry.second.removeFromCache(widget);
}

DrawingCache& StyleSheetManager::getDrawingCache(Widget const& widget)
{
    std::unique_ptr<DrawingCache>& cache = m_drawingCaches[&widget];
    if (!cache)
        cache = std::make_unique<DrawingCache>(widget, *m_pContainer);
    return *cache;
}

void StyleSheetManager::eraseDrawingCache(Widget const* widget)
{
    m_drawingCaches.erase(widget);
}

} // namespace ZV::ZWL
