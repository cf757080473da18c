#pragma once
// The widget library's one list of message sinks: style-sheet errors, resource misses and layout
// warnings are passed to every sink in list order. The list starts empty; main thread only, and
// not changed while a message is passed on.

#include <functional>
#include <string>
#include <vector>

namespace ZV::ZWL {

class StyleSheetErrorsLogSource {
public:
    using tLogSink = std::function<void(std::string const& message)>;

    static std::vector<tLogSink> m_logSinks;

    // Passes the message to every sink, in order, as one line of bounded length (boundMessage
    // with sc_maxLogLineBytes): text from a sheet can hold any bytes.
    static void log(std::string const& message);
};

} // namespace ZV::ZWL
