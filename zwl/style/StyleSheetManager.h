#pragma once
// The named style sheets of the process, the first being the default sheet (built from a text
// compiled into the library, replaced by the application's sheet at start-up), and the widgets'
// drawing caches. Owned by the library's manager container. Main thread only.

#include "zwl/style/StyleSheet.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ZV::ZWL {

class DrawingCache;
class ManagerContainer;
class Widget;

class StyleSheetManager {
public:
    // The sheets in a list: references to a sheet stay valid while sheets are added.
    using tStyleSheets = std::list<std::pair<std::string, StyleSheet>>;

    // The built-in default sheet's text.
    static char const* const sc_defaultStyleSheet;

    // Makes the default sheet under the empty name from the built-in text.
    explicit StyleSheetManager(ManagerContainer& container);
    ~StyleSheetManager();
    StyleSheetManager(StyleSheetManager const&) = delete;
    StyleSheetManager& operator=(StyleSheetManager const&) = delete;

    // The manager of the library's container; null while the library is stopped.
    static StyleSheetManager* get();

    StyleSheet& getDefaultStyleSheet() { return m_styleSheets.front().second; }
    // The name the default sheet was last loaded under (empty: the built-in text).
    std::string const& getDefaultStyleSheetName() const { return m_styleSheets.front().first; }
    // The sheet of that name, made empty when there is none yet (the empty name is the default).
    StyleSheet& getStyleSheet(std::string const& name);

    // Loads the named sheet into the default sheet, unless it was the last one loaded there. The
    // name is kept even when no such sheet exists (the sheet then keeps its rules). True when the
    // default sheet holds the named sheet's rules (read now or by the earlier load of that name);
    // false when it was missing, refused (too large, UTF-16/32) or yielded no rule.
    bool loadDefault(std::string const& name);

    // Every sheet drops its cached candidates of the widget.
    void removeFromCaches(Widget const* widget);

    // The widget's drawing cache, made on first use; erased by the widget's destructor.
    DrawingCache& getDrawingCache(Widget const& widget);
    void eraseDrawingCache(Widget const* widget);

    ManagerContainer& getManagerContainer() const { return *m_pContainer; }

private:
    ManagerContainer* m_pContainer;
    tStyleSheets m_styleSheets;
    bool m_defaultLoaded = false;
    std::map<Widget const*, std::unique_ptr<DrawingCache>> m_drawingCaches;
};

} // namespace ZV::ZWL
