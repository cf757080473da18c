#pragma once
// Reads style-sheet text from a file, a stream, a buffer or a string and collects the rules, the
// constants of "@define", the sheets named by "@import" (read in place) and the error messages
// with their file and line. It never throws on bad text: every error is filed and reading
// resumes as the language's recovery rules say, until a hostile text reaches the message cap or
// the complexity budget; reading then stops and the rules read so far are kept. One parser
// serves one load.

#include "gp/string/CharSequence.h"
#include "zwl/style/Property.h"
#include "zwl/style/Selector.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZV::GP {
class Stream;
}

namespace ZV::ZWL {

class StyleSheet;

class StyleParser2 {
public:
    enum eEncoding : std::uint32_t {
        eNone = 0,
        eUTF8 = 1,
        eUTF16BE = 2,
        eUTF16LE = 3,
        eUTF32BE = 4,
        eUTF32LE = 5,
    };

    // A value as the text gives it, with its unit.
    struct tPropertyValue {
        Property::tValue value;
        Property::eUnit unit = Property::eNumber;
    };

    struct tConstant {
        std::string name;
        tPropertyValue value;
    };

    // Parts of the selector being read, as the grammar collects them.
    struct tStateSelector {
        bool negated = false;
        zv::symbol name;
    };
    struct tAttrSelector {
        zv::symbol name;
        AttibuteSelector::eRule rule = AttibuteSelector::eEquals;
        std::string value;
    };
    struct tSimpleSelector {
        std::string type;
        std::string subType;
        std::string style;
        std::string id;
        std::vector<tStateSelector> states;
        std::vector<tAttrSelector> attributes;
        bool directParent = false; // the part to its left is its immediate parent
    };

    struct tRule {
        std::vector<Selector> selectors;
        std::vector<Property> declarations;
        std::int32_t line = 0;
    };

    using tErrors = std::map<std::string, std::multimap<std::uint32_t, std::string>>;

    // Bounds on what a load reads: a sheet larger than this is refused, and imports nest at
    // most this deep.
    static constexpr long long sc_maxSheetSize = 4 * 1024 * 1024;
    static constexpr unsigned sc_maxImportDepth = 16;
    // A selector of more parts than this is dropped with an error (no widget tree is that deep).
    static constexpr std::size_t sc_maxSelectorParts = 64;
    // Messages filed per load; the next error files a single notice instead and reading stops.
    static constexpr std::size_t sc_maxErrorMessages = 1000;
    // Every declaration of a rule is stored once per selector when a sheet takes the rules over,
    // so a hostile sheet could ask for (selectors x declarations) copies. Rules are taken in
    // while the sum of their weights stays within this budget; the rule that would exceed it,
    // counted while it is still being read, is dropped with an error and reading stops. A unit
    // costs some 200 to 600 bytes while a sheet is read and taken over; real sheets weigh a few
    // thousand.
    static constexpr std::size_t sc_maxRuleWeight = 100000;

    // What a selector adds to its rule's weight: its parts and the attribute names they test.
    static std::size_t selectorWeight(Selector const& selector);
    // What taking a rule over stores: the selectors' weight once for each declaration and each
    // value made for the rule (at most five).
    static std::size_t ruleWeight(std::size_t selectorWeight, std::size_t declarations)
    {
        return selectorWeight * (declarations + 5);
    }

    // The owner opens imported sheets through its manager container; without one, imports are
    // read as files beside the importing file.
    explicit StyleParser2(StyleSheet* owner = nullptr);
    StyleParser2(StyleParser2 const&) = delete;
    StyleParser2& operator=(StyleParser2 const&) = delete;

    // True when the file was opened and its text read to the end.
    bool processFile(boost::filesystem::path const& path);
    // Reads the whole stream (refused beyond sc_maxSheetSize) as processBuffer does.
    bool processStream(GP::Stream& stream, std::string const& sourceName);
    // Sets the encoding from the byte-order mark; texts under 4 bytes are not examined.
    void checkBOM(std::string const& text);
    // False for UTF-16 or UTF-32 (by the byte-order mark), else whether all of it was read.
    bool processBuffer(std::string const& text, std::string const& sourceName);
    // The text as it is (no byte-order mark examined), under the source name
    // "(StyleParser2::processString)".
    bool processString(std::string const& text);
    // Up to its length or its first NUL byte, whichever comes first.
    bool processString(GP::CharSequence<char> const& text);

    // Called by the grammar for "@import" at the line.
    void processImport(std::uint32_t line, std::string const& name);
    // Appends the rule when it fits in what is left of the complexity budget.
    void addRule(tRule rule);
    // Whether a rule of this weight (read so far) fits in what is left of the budget. When it
    // does not, the error is filed at the rule's line and reading stops.
    bool fitsBudget(std::size_t weight, std::int32_t line);
    // Reading stopped at the message cap or the complexity budget: the rest of the text is not
    // read, and the rules taken in so far are all there will be.
    bool isStopped() const { return m_stopped; }
    // The first definition of a name holds; a second one is an error.
    void addConstant(std::uint32_t line, tConstant const& constant);
    // The constant's value, or integer 0 without unit (and an error) when it is not defined.
    tPropertyValue getConstValue(std::string const& name, std::uint32_t line);
    // Files the message under the current file's name.
    void addErrorMessage(std::uint32_t line, std::string const& text);
    // Files the message and passes "Stylesheet error: file:line - text" to the log sinks.
    void addErrorMessage(std::string const& fileName, std::uint32_t line, std::string const& text);

    std::vector<tRule>& getRules() { return m_rules; }
    std::map<std::string, tPropertyValue> const& getConstants() const { return m_constants; }
    tErrors const& getErrors() const { return m_errors; }
    eEncoding getEncoding() const { return m_encoding; }

private:
    bool readStream(GP::Stream& stream, std::string& text);

    StyleSheet* m_pOwner;
    std::vector<tRule> m_rules;
    std::map<std::string, tPropertyValue> m_constants;
    tErrors m_errors;
    eEncoding m_encoding = eNone;
    boost::filesystem::path m_currentFile;
    // Sheets imported during this load, by canonical location, so that a cycle through names
    // written differently is still found.
    std::set<std::string> m_imported;
    unsigned m_importDepth = 0;
    std::size_t m_errorCount = 0;
    std::size_t m_ruleWeight = 0; // of the rules taken in
    bool m_stopped = false;
};

} // namespace ZV::ZWL
