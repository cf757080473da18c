#pragma once
// A panel back end for tests: records every request and answers with the scripted answers in
// order; once the script is used up it cancels. Install it with ScopedPanels for the test.

#include "platform/appkit/panels/Panels.h"

#include <deque>
#include <vector>

namespace platform::appkit::panels {

class ScriptedPanels final : public IBackEnd {
public:
    explicit ScriptedPanels(std::deque<PanelAnswer> answers = {}) : m_answers(std::move(answers)) {}

    PanelAnswer runModal(PanelRequest const& request) override
    {
        m_asked.push_back(request);
        if (m_answers.empty())
            return {};
        PanelAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<PanelRequest> const& asked() const { return m_asked; }

private:
    std::deque<PanelAnswer> m_answers;
    std::vector<PanelRequest> m_asked;
};

class ScopedPanels {
public:
    explicit ScopedPanels(IBackEnd& backEnd) { setBackEnd(&backEnd); }
    ~ScopedPanels() { setBackEnd(nullptr); }
    ScopedPanels(ScopedPanels const&) = delete;
    ScopedPanels& operator=(ScopedPanels const&) = delete;
};

} // namespace platform::appkit::panels
