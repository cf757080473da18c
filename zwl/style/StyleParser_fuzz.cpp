// Hostile style sheets: any bytes must be read to their end (errors filed, never thrown), without
// reading outside them, hanging, or growing without bound; the rules read must be taken over by a
// sheet, and their selectors matched against a small widget tree. Seeds: the sheets of zwl/style/testdata/seeds and the updater's own sheet, copied
// into the corpus folder at start.

#include "zwl/Core/Lib.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/style/StyleParser2.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/widget/Widget.h"
#include "zwl/widgets/Bar.h"

#include <boost/filesystem.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class NamedWidget : public ZV::ZWL::Widget {
public:
    explicit NamedWidget(char const* className) : m_class(std::string(className)) {}
    zv::symbol getClass() const override { return m_class; }

private:
    zv::symbol m_class;
};

// A horizontal bar holding a vertical bar with a styled label and a button with attributes.
std::vector<std::shared_ptr<ZV::ZWL::Widget>>& widgetTree()
{
    static std::vector<std::shared_ptr<ZV::ZWL::Widget>> tree = [] {
        auto outer = std::make_shared<ZV::ZWL::Bar>();
        outer->style(ZV::ZWL::kWidgetAlignmentLeft, "main");
        auto inner = std::make_shared<ZV::ZWL::Bar>();
        inner->style(ZV::ZWL::kWidgetAlignmentTop, nullptr);
        outer->insertChildWidget(inner, "Body");
        auto label = std::make_shared<NamedWidget>("Label");
        label->setStyle("x");
        inner->insertChildWidget(label, "Value");
        auto button = std::make_shared<NamedWidget>("Window<Standalone>");
        button->setAttribute(zv::symbol(std::string("state")), "success");
        inner->insertChildWidget(button, "ok");
        return std::vector<std::shared_ptr<ZV::ZWL::Widget>>{outer, inner, label, button};
    }();
    return tree;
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
    if (!parser.processBuffer(text, "fuzz"))
        return 0;
    sheet.transferParsedRules(parser);
    for (auto const& [name, rules] : sheet.getRules())
        for (auto const& widget : widgetTree()) {
            sheet.findProperty(*widget, name);
            sheet.collectPropertyRules(*widget, name);
        }
    return 0;
}
