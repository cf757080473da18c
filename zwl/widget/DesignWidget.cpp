/*
 * Keeps the static list of live panes: creation appends, destruction erases every matching entry.
 */
#include "zwl/widget/DesignWidget.h"

#include <algorithm>

namespace ZV::ZWL {

std::vector<Pane*> DesignWidget::s_ActivePanes;

void DesignWidget::paneCreated(Pane* pane) { s_ActivePanes.push_back(pane); }

void DesignWidget::paneDestroyed(Pane* pane) { std::erase(s_ActivePanes, pane); }

} // namespace ZV::ZWL
