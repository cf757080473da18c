#pragma once
// A private copy of the command line, and the file the system asked to open before the
// application existed. Stored, never interpreted. Main thread.

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace ZV::UIA {

class CLI {
public:
    // Copies the arguments into a private buffer; s_argv then points into it. Always true.
    static bool parseCommandLineArguments(int argc, char** argv);
    // Stores both values unchanged.
    static void setCommandLineArguments(int argc, char** argv);
    static void setCommandLineFile(boost::filesystem::path const& path);

    static int s_argc;
    static char** s_argv;
    static std::string s_strOpenFileName;

private:
    static std::vector<char> s_buffer;
    static std::vector<char*> s_pointers;
};

} // namespace ZV::UIA
