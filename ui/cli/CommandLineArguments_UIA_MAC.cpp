#include "ui/cli/CommandLineArguments.h"

#include <cstring>

namespace ZV::UIA {

int CLI::s_argc = 0;
char** CLI::s_argv = nullptr;
std::string CLI::s_strOpenFileName;
std::vector<char> CLI::s_buffer;
std::vector<char*> CLI::s_pointers;

bool CLI::parseCommandLineArguments(int argc, char** argv)
{
    if (argc < 0 || (argc > 0 && !argv))
        argc = 0;
    // One entry more than the arguments: the vector ends with a null pointer, as argv does, so
    // that code walking it to the terminator stays inside.
    s_pointers.assign(static_cast<std::size_t>(argc) + 1, nullptr);
    setCommandLineArguments(argc, argv);
    std::size_t total = 0;
    for (int i = 0; i < argc; ++i)
        total += std::strlen(argv[i] ? argv[i] : "") + 1;
    s_buffer.resize(total);
    std::size_t at = 0;
    for (int i = 0; i < argc; ++i) {
        char const* arg = argv[i] ? argv[i] : "";
        std::size_t const n = std::strlen(arg) + 1;
        std::memcpy(s_buffer.data() + at, arg, n);
        s_pointers[static_cast<std::size_t>(i)] = s_buffer.data() + at;
        at += n;
    }
    setCommandLineArguments(argc, s_pointers.data());
    return true;
}

void CLI::setCommandLineArguments(int argc, char** argv)
{
    s_argc = argc;
    s_argv = argv;
}

void CLI::setCommandLineFile(boost::filesystem::path const& path) { s_strOpenFileName = path.string(); }

} // namespace ZV::UIA
