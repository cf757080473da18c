#include "zwl/style/StyleSheetErrorsLogSource.h"

namespace ZV::ZWL {

std::vector<StyleSheetErrorsLogSource::tLogSink> StyleSheetErrorsLogSource::m_logSinks;

void StyleSheetErrorsLogSource::log(std::string const& message)
{
    for (tLogSink const& sink : m_logSinks)
        sink(message);
}

} // namespace ZV::ZWL
