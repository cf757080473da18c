#pragma once
// An alert back end for tests: records every alert it is asked to run and answers with the
// scripted tags in order; once the script is used up it answers the default button.
// Install it with ScopedBackEnd for the test's duration.

#include "platform/appkit/alert/Alert.h"

#include <deque>
#include <vector>

namespace platform::appkit::alert {

class ScriptedBackEnd final : public IBackEnd {
public:
    explicit ScriptedBackEnd(std::deque<int> answers = {}) : m_answers(std::move(answers)) {}

    int runModal(Alert const& alert) override
    {
        m_asked.push_back(alert);
        if (m_answers.empty())
            return alert.buttons[alert.defaultButton].tag;
        int const answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<Alert> const& asked() const { return m_asked; }

private:
    std::deque<int> m_answers;
    std::vector<Alert> m_asked;
};

class ScopedBackEnd {
public:
    explicit ScopedBackEnd(IBackEnd& backEnd) { setBackEnd(&backEnd); }
    ~ScopedBackEnd() { setBackEnd(nullptr); }
    ScopedBackEnd(ScopedBackEnd const&) = delete;
    ScopedBackEnd& operator=(ScopedBackEnd const&) = delete;
};

} // namespace platform::appkit::alert
