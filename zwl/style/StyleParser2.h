#pragma once
// Reads style-sheet text from a file, a stream, a buffer or a string and collects the rules, the
// constants of "@define", the sheets named by "@import" (read in place) and the error messages
// with their file and line. It never throws on bad text: every error is filed and reading
// resumes as the language's recovery rules say, until a hostile text reaches the message cap, the
// byte budget or the bound on names; reading then stops and the rules read so far are kept. One
// parser serves one load.

#include "gp/string/CharSequence.h"
#include "zwl/resource/ResourceFile.h"
#include "zwl/style/Property.h"
#include "zwl/style/Selector.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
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
    // Imports one load looks up, found or not: the one past this is refused with an error, and
    // so, without a message, is every later one. Real skins import a handful of sheets.
    static constexpr unsigned sc_maxImports = 1024;
    // The sheets one load reads (the first and its imports) together: an import that would pass
    // this is refused as too large, and the load goes on without it.
    static constexpr long long sc_maxLoadTextSize = 8 * 1024 * 1024;
    // A selector of more parts than this is dropped with an error (no widget tree is that deep).
    static constexpr std::size_t sc_maxSelectorParts = 64;
    // Messages filed per load; the next error files a single notice instead and reading stops.
    static constexpr std::size_t sc_maxErrorMessages = 1000;
    // Bytes a load may come to hold. Taking the rules over stores every declaration once per
    // selector of its rule, with the selector copied beside it, and a constant's value is copied
    // into every declaration that uses it: a sheet of a few bytes could ask for gigabytes. So a
    // load counts the bytes of what it will hold (the stored pairs, the constants, the names it
    // adds to the symbol table) as it reads; the rule, constant or name that would pass the
    // budget, counted while it is still being read, is dropped with an error and reading stops.
    // Real sheets hold a few hundred kilobytes.
    static constexpr std::size_t sc_maxLoadBytes = 16 * 1024 * 1024;
    // Distinct names (classes, styles, ids, attributes, properties) one load may use: names stay
    // in the process's symbol table for good, and its fixed number of buckets makes lookups
    // slow as it fills. The name past this bound stops reading, with an error. The empty name
    // (a selector's "*", or no style or id) is always in the table, and is no name of the load.
    static constexpr std::size_t sc_maxNames = 8192;

    // Bytes that one stored copy of the selector holds.
    static std::size_t selectorBytes(Selector const& selector);
    // Bytes that one stored copy of the value holds.
    static std::size_t valueBytes(Property::tValue const& value);
    // Bytes that a name new to this load adds to the symbol table.
    static std::size_t nameBytes(std::string_view name);
    // Bytes that taking a rule over stores: one pair for each selector and each declaration or
    // value made for the rule (at most five), each holding copies of both.
    static std::size_t ruleBytes(std::size_t selectors, std::size_t selectorBytes, std::size_t declarations,
                                 std::size_t declarationBytes);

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
    // Appends the rule when it fits in what is left of the byte budget.
    void addRule(tRule rule);
    // Whether a rule of these bytes (read so far) fits in what is left of the budget. When it
    // does not, the error is filed at the rule's line and reading stops.
    bool fitsBudget(std::size_t bytes, std::int32_t line);
    // Reading stopped at the message cap, the byte budget or the bound on names: the rest of the
    // text is not read, and the rules taken in so far are all there will be.
    bool isStopped() const { return m_stopped; }
    // The first definition of a name holds; a second one is an error. A constant that does not
    // fit in what is left of the byte budget stops reading.
    void addConstant(std::uint32_t line, tConstant const& constant);
    // The constant's value, or integer 0 without unit (and an error) when it is not defined.
    tPropertyValue getConstValue(std::string const& name, std::uint32_t line);
    // The symbol of a name the sheet uses (text read at the line). A name this load has not used
    // yet (other than the empty one) counts against sc_maxNames and the byte budget; the one past either is an error, stops
    // reading and gives the empty symbol.
    zv::symbol nameSymbol(std::string const& text, std::uint32_t line);
    // Files the message under the current file's name.
    void addErrorMessage(std::uint32_t line, std::string const& text);
    // Files the message and passes "Stylesheet error: file:line - text" to the log sinks. The
    // file name and the text are kept to one line of bounded length (boundMessage).
    void addErrorMessage(std::string const& fileName, std::uint32_t line, std::string const& text);

    std::vector<tRule>& getRules() { return m_rules; }
    std::map<std::string, tPropertyValue> const& getConstants() const { return m_constants; }
    tErrors const& getErrors() const { return m_errors; }
    eEncoding getEncoding() const { return m_encoding; }

private:
    bool readStream(GP::Stream& stream, std::string& text);
    // Messages of a sheet read from a stream, a buffer or a string go under its source name
    // unless a file is being read (processFile, imports), whose name they then carry.
    void nameUnnamedSource(std::string const& sourceName);

    StyleSheet* m_pOwner;
    std::vector<tRule> m_rules;
    std::map<std::string, tPropertyValue> m_constants;
    tErrors m_errors;
    eEncoding m_encoding = eNone;
    boost::filesystem::path m_currentFile;
    // Sheets imported during this load, by device and inode (by name for linked resources), so
    // that a file is read once however it is named: through links, hard links or a cycle.
    std::set<std::string> m_imported;
    unsigned m_importDepth = 0;
    unsigned m_imports = 0;
    // Without an owner: the folder of the sheet being read, held open, so that its imports are
    // found in the folder it was read from even when a folder on its path is swapped meanwhile.
    FileDescriptor m_currentFolder;
    std::size_t m_errorCount = 0;
    long long m_textSize = 0;   // of the sheets read
    std::size_t m_heldBytes = 0; // of the rules, constants and names taken in
    // The names this load used, viewing the symbols' texts (kept until the process ends).
    std::unordered_set<std::string_view> m_names;
    bool m_stopped = false;
};

} // namespace ZV::ZWL
