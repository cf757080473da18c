// Hostile style sheets: any bytes must be read to their end (errors filed, never thrown), without
// reading outside them, hanging, or growing without bound, and the rules read must be taken over
// by a sheet. Seeds: the sheets of zwl/style/testdata/seeds and the updater's own sheet, copied
// into the corpus folder at start.

#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheet.h"

#include <boost/filesystem.hpp>

#include <cstdint>
#include <string>

namespace {

namespace fs = boost::filesystem;

// Copies the seed sheets into the first corpus folder named on the command line.
void addSeeds(int argc, char** argv)
{
    fs::path const source = fs::absolute(fs::path(__FILE__)).parent_path();
    fs::path const root = source.parent_path().parent_path();
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        boost::system::error_code error;
        fs::path const corpus(argv[i]);
        if (!fs::is_directory(corpus, error))
            return;
        std::vector<fs::path> seeds = {root / "updater/skin/FirmwareUpdaterStyles.txt"};
        for (fs::directory_iterator it(source / "testdata/seeds", error), end; !error && it != end; it.increment(error))
            seeds.push_back(it->path());
        for (fs::path const& seed : seeds)
            fs::copy_file(seed, corpus / ("seed-" + seed.filename().string()), fs::copy_options::skip_existing, error);
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    addSeeds(*argc, *argv);
    ZV::ZWL::Lib::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    ZV::ZWL::StyleSheet sheet(*ZV::ZWL::ManagerContainer::get());
    ZV::ZWL::StyleParser2 parser(&sheet);
    parser.checkBOM(text);
    if (parser.processBuffer(text, "fuzz"))
        sheet.transferParsedRules(parser);
    return 0;
}
