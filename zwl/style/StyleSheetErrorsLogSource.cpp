/*
 * Defines the shared sink list and forwards each message through it.
 */
#include "zwl/style/StyleSheetErrorsLogSource.h"

#include "zwl/style/MessageText.h"

namespace ZV::ZWL {

std::vector<StyleSheetErrorsLogSource::tLogSink> StyleSheetErrorsLogSource::m_logSinks;

void StyleSheetErrorsLogSource::log(std::string const& message)
{
    // Bounded once, so each sink receives identical text.
    std::string const line = boundMessage(message, sc_maxLogLineBytes);
    for (tLogSink const& sink : m_logSinks)
        sink(line);
}

} // namespace ZV::ZWL
