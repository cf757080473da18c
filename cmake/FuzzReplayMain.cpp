// Replays inputs through a libFuzzer target without libFuzzer, so that every build and every
// compiler runs the fuzz targets' regression inputs as an ordinary test: a target that no longer
// builds or an input that crashes again fails the test run, not only the next fuzzing session.
//
// Usage: <target>_replay FILE-OR-FOLDER...   (a folder's files in name order)
// Exit status 0 after every input ran; 1 when an input cannot be read or there is none.
// A crash or a sanitizer finding ends the program like any failing test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);
// Defined only by targets that set up once (weak: null for the others).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    // The set-up sees no folders: a target that seeds the first corpus folder it is given would
    // otherwise write into the regression folder in the source tree.
    if (LLVMFuzzerInitialize) {
        int setupArgc = 1;
        char** setupArgv = argv;
        LLVMFuzzerInitialize(&setupArgc, &setupArgv);
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            std::vector<fs::path> files;
            for (auto const& entry : fs::directory_iterator(argv[i], ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    std::size_t ran = 0;
    for (fs::path const& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        std::vector<std::uint8_t> const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of exactly the input's size, as libFuzzer hands it over.
        std::vector<std::uint8_t> const input(bytes);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++ran;
    }
    std::fprintf(stderr, "%zu inputs replayed\n", ran);
    return ran > 0 ? 0 : 1;
}
