#include "zwl/style/StyleParser2.h"

#include "gp/stream/FileStream.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/ResourceFile.h"
#include "zwl/resource/ResourceName.h"
#include "zwl/style/MessageText.h"
#include "zwl/style/StyleGrammar_ZWL.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"

#include <boost/filesystem/operations.hpp>

#include <fmt/format.h>

#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace ZV::ZWL {

namespace fs = boost::filesystem;

namespace {

std::string parserError(std::uint32_t line, std::string const& text)
{
    return fmt::format("PARSER ERROR at line {}: {}", line, text);
}

// The name under which a sheet file is remembered as imported: its device and inode, so that
// every name of one file, hard links included, is one sheet. None when the file cannot be seen.
std::optional<std::string> fileKey(GP::Stream& stream)
{
    auto* file = dynamic_cast<GP::FileStream*>(&stream);
    struct stat status {};
    if (!file || ::fstat(file->getFileStorage().getDescriptor(), &status) != 0)
        return std::nullopt;
    return fmt::format("file:{}:{}", status.st_dev, status.st_ino);
}

} // namespace

StyleParser2::StyleParser2(StyleSheet* owner) : m_pOwner(owner) {}

bool StyleParser2::processFile(fs::path const& path)
{
    GP::FileStream stream;
    if (!stream.getFileStorage().open(path, GP::IStorage::eAccessRead, GP::IStorage::eLockNone))
        return false;
    m_currentFile = path;
    m_currentFolder = openFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
    return processStream(stream, path.filename().string());
}

bool StyleParser2::readStream(GP::Stream& stream, std::string& text)
{
    GP::IStorage* storage = stream.getStorage();
    text.clear();
    if (!storage)
        return true;
    storage->seek64(0, GP::IStorage::eSeekEnd);
    long long const size = storage->getPos64();
    storage->seek64(0, GP::IStorage::eSeekBegin);
    if (size <= 0)
        return true; // a size that cannot be learnt reads as the empty text
    if (size > sc_maxSheetSize) {
        addErrorMessage(0, fmt::format("Stylesheet too large: {} bytes (at most {})", size, sc_maxSheetSize));
        return false;
    }
    if (size > sc_maxLoadTextSize - m_textSize) {
        addErrorMessage(0, fmt::format("Stylesheet too large: {} bytes after {} bytes of stylesheets read (at most {} "
                                       "together)",
                                       size, m_textSize, sc_maxLoadTextSize));
        return false;
    }
    m_textSize += size;
    text.resize(static_cast<std::size_t>(size));
    text.resize(storage->read(text.data(), static_cast<unsigned long>(size)));
    return true;
}

void StyleParser2::nameUnnamedSource(std::string const& sourceName)
{
    if (m_currentFile.empty())
        m_currentFile = sourceName;
}

bool StyleParser2::processStream(GP::Stream& stream, std::string const& sourceName)
{
    nameUnnamedSource(sourceName);
    std::string text;
    if (!readStream(stream, text))
        return false;
    checkBOM(text);
    return processBuffer(text, sourceName);
}

void StyleParser2::checkBOM(std::string const& text)
{
    m_encoding = eNone;
    if (text.size() < 4)
        return;
    auto const* b = reinterpret_cast<unsigned char const*>(text.data());
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF)
        m_encoding = eUTF32BE;
    else if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        m_encoding = eUTF8;
    else if (b[0] == 0xFE && b[1] == 0xFF)
        m_encoding = eUTF16BE;
    else if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00)
        m_encoding = eUTF32LE;
    else if (b[0] == 0xFF && b[1] == 0xFE)
        m_encoding = eUTF16LE;
}

bool StyleParser2::processBuffer(std::string const& text, std::string const& sourceName)
{
    nameUnnamedSource(sourceName);
    if (m_encoding >= eUTF16BE) {
        addErrorMessage(0, "Unsupported buffer encoding");
        return false;
    }
    std::size_t const skip = m_encoding == eUTF8 ? 3 : 0;
    StyleGrammar grammar(this, sourceName);
    return grammar.parse(text.data() + skip, text.data() + text.size());
}

bool StyleParser2::processString(std::string const& text)
{
    std::string const sourceName = "(StyleParser2::processString)";
    nameUnnamedSource(sourceName);
    StyleGrammar grammar(this, sourceName);
    return grammar.parse(text.data(), text.data() + text.size());
}

bool StyleParser2::processString(GP::CharSequence<char> const& text)
{
    auto const* nul = static_cast<char const*>(std::memchr(text.data(), 0, static_cast<std::size_t>(text.size())));
    std::size_t const length = nul ? static_cast<std::size_t>(nul - text.data()) : static_cast<std::size_t>(text.size());
    return processString(std::string(text.data(), length));
}

// A name from a sheet stays inside the folder it is looked up in; a file is read once per load
// (found by its device and inode), imports nest at most sc_maxImportDepth deep, and a load looks
// up at most sc_maxImports of them.
void StyleParser2::processImport(std::uint32_t line, std::string const& name)
{
    fs::path const importingFile = m_currentFile;
    eEncoding const importingEncoding = m_encoding;
    std::string const importingName = importingFile.string();

    if (m_imports > sc_maxImports)
        return;
    if (++m_imports > sc_maxImports) {
        addErrorMessage(importingName, line,
                        parserError(line, fmt::format("more than {} imports in one load: stylesheet {} and the imports "
                                                      "after it are not read",
                                                      sc_maxImports, nameInMessage(name))));
        return;
    }
    if (auto const why = whyResourceNameIsRefused(name)) {
        addErrorMessage(importingName, line, parserError(line, "refused import of stylesheet " + nameInMessage(name) + ": " + *why));
        return;
    }
    if (m_importDepth >= sc_maxImportDepth) {
        addErrorMessage(importingName, line, parserError(line, "imports nested too deeply at stylesheet " + nameInMessage(name)));
        return;
    }

    std::string tried;
    std::shared_ptr<GP::Stream> stream;
    fs::path filePath;
    std::string refusal;
    FileDescriptor importedFolder;
    if (m_pOwner) {
        tried = name;
        stream = m_pOwner->getManagerContainer().getResourceStream(name, ManagerContainer::eStyleSheet, true, &refusal);
    } else {
        filePath = importingFile.parent_path() / name;
        tried = filePath.string();
        // Beside the importing file, links followed, as in a skin folder: the whole name looked up
        // from the folder that file was read from, held open since, or (for a sheet not read from
        // a file) the folder of its name. The imported sheet's own imports are looked up from the
        // folder its name leads to; a sheet whose folder is not found (swapped for a link out
        // meanwhile) is not read, since its imports would have no folder to be looked up from.
        if (!m_currentFolder)
            m_currentFolder = openFolder(importingFile.has_parent_path() ? importingFile.parent_path() : fs::path("."));
        if (m_currentFolder) {
            tResourceFile found;
            if (auto why = openResourceFile(m_currentFolder.get(), name, found))
                refusal = *why;
            fs::path const folderOfName = fs::path(name).parent_path();
            importedFolder = openInFolder(m_currentFolder.get(), folderOfName.empty() ? "." : folderOfName.string(),
                                          eResourceKind::eFolder).fd;
            if (importedFolder)
                stream = readingStream(std::move(found), filePath);
        }
    }
    if (!refusal.empty()) {
        addErrorMessage(importingName, line, parserError(line, "refused import of stylesheet " + nameInMessage(name) + ": " + refusal));
        return;
    }

    std::string const key = !stream ? std::string()
        : fileKey(*stream).value_or("resource:" + fs::path(name).lexically_normal().string());
    if (stream && m_imported.count(key)) {
        addErrorMessage(importingName, line, parserError(line, "recursive import of stylesheet " + nameInMessage(name)));
        return;
    }

    bool read = false;
    if (stream) {
        m_imported.insert(key);
        ++m_importDepth;
        m_currentFile = m_pOwner ? fs::path(name) : filePath;
        std::swap(m_currentFolder, importedFolder);
        read = processStream(*stream, m_pOwner ? name : filePath.filename().string());
        std::swap(m_currentFolder, importedFolder);
        --m_importDepth;
        if (!read)
            m_imported.erase(key);
    }
    m_currentFile = importingFile;
    m_encoding = importingEncoding;
    if (!read)
        addErrorMessage(importingName, line, parserError(line, "Failed to import stylesheet " + nameInMessage(tried)));
}

namespace {

// Bytes of a tree node besides its element: links, colour, the allocator's header.
constexpr std::size_t sc_nodeBytes = 48;
// Values taking a rule over may make beside its declarations: picture, dye mask, the two
// displacements, font.
constexpr std::size_t sc_madeValues = 5;

std::size_t attributeBytes(AttibuteSelector const& attributes)
{
    std::size_t bytes = 0;
    for (auto const& [name, tests] : attributes.getAttributes()) {
        bytes += sc_nodeBytes + sizeof(name) + sizeof(tests);
        for (auto const& [rule, text] : tests)
            bytes += sc_nodeBytes + sizeof(rule) + sizeof(text) + text.size();
    }
    return bytes;
}

} // namespace

std::size_t StyleParser2::selectorBytes(Selector const& selector)
{
    std::size_t bytes = sizeof(Selector) + attributeBytes(selector.getAttributeSelector());
    for (Selector::tParentSelector const& parent : selector.getParents())
        bytes += sizeof(parent) + attributeBytes(parent.attributes);
    return bytes;
}

std::size_t StyleParser2::valueBytes(Property::tValue const& value)
{
    auto const* text = std::get_if<std::string>(&value);
    return sizeof(Property) + (text ? text->size() : 0);
}

std::size_t StyleParser2::ruleBytes(std::size_t selectors, std::size_t selectorBytes, std::size_t declarations,
                                    std::size_t declarationBytes)
{
    std::size_t const pairs = declarations + sc_madeValues;
    // Each pair in the sheet's ordering tree, then in its list.
    std::size_t const pairOverhead = sc_nodeBytes + sizeof(StyleSheet::tRule);
    return selectorBytes * pairs + selectors * (declarationBytes + sc_madeValues * sizeof(Property))
        + selectors * pairs * pairOverhead;
}

void StyleParser2::addRule(tRule rule)
{
    std::size_t selectors = 0;
    for (Selector const& selector : rule.selectors)
        selectors += selectorBytes(selector);
    std::size_t declarations = 0;
    for (Property const& declaration : rule.declarations)
        declarations += valueBytes(declaration.getValue());
    std::size_t const bytes = ruleBytes(rule.selectors.size(), selectors, rule.declarations.size(), declarations);
    if (!fitsBudget(bytes, rule.line))
        return;
    m_heldBytes += bytes;
    m_rules.push_back(std::move(rule));
}

bool StyleParser2::fitsBudget(std::size_t bytes, std::int32_t line)
{
    if (m_stopped)
        return false;
    if (bytes <= sc_maxLoadBytes - m_heldBytes)
        return true;
    auto const at = static_cast<std::uint32_t>(line);
    addErrorMessage(at, parserError(at, "stylesheet too complex: this rule and the ones after it are ignored"));
    m_stopped = true;
    return false;
}

void StyleParser2::addConstant(std::uint32_t line, tConstant const& constant)
{
    if (m_stopped)
        return;
    if (m_constants.count(constant.name)) {
        addErrorMessage(line, parserError(line, "constant already defined"));
        return;
    }
    std::size_t const bytes = sc_nodeBytes + sizeof(decltype(m_constants)::value_type) + constant.name.size()
        + valueBytes(constant.value.value);
    if (bytes > sc_maxLoadBytes - m_heldBytes) {
        addErrorMessage(line, parserError(line, "stylesheet too complex: this constant and the rest of the stylesheet "
                                                "are ignored"));
        m_stopped = true;
        return;
    }
    m_heldBytes += bytes;
    m_constants.emplace(constant.name, constant.value);
}

StyleParser2::tPropertyValue StyleParser2::getConstValue(std::string const& name, std::uint32_t line)
{
    auto const it = m_constants.find(name);
    if (it != m_constants.end())
        return it->second;
    addErrorMessage(line, parserError(line, "use of undefined constant " + nameInMessage(name)));
    return {std::int32_t(0), Property::eNumber};
}

std::size_t StyleParser2::nameBytes(std::string_view name)
{
    return sc_nodeBytes + sizeof(zv::symbol::symbol_data) + name.size();
}

zv::symbol StyleParser2::nameSymbol(std::string const& text, std::uint32_t line)
{
    if (text.empty() || m_names.count(text))
        return zv::symbol(text);
    if (m_stopped)
        return zv::symbol();
    std::size_t const bytes = nameBytes(text);
    if (m_names.size() >= sc_maxNames || bytes > sc_maxLoadBytes - m_heldBytes) {
        addErrorMessage(line, parserError(line, fmt::format("more than {} names or {} bytes in the stylesheet at name "
                                                            "{}: the rest of it is not read",
                                                            sc_maxNames, sc_maxLoadBytes, quoteName(text))));
        m_stopped = true;
        return zv::symbol();
    }
    zv::symbol const name(text);
    m_names.insert(name.string());
    m_heldBytes += bytes;
    return name;
}

void StyleParser2::addErrorMessage(std::uint32_t line, std::string const& text)
{
    addErrorMessage(m_currentFile.string(), line, text);
}

// A hostile sheet can hold an error every few bytes, each costing a recovery: past the cap one
// notice is filed in place of the next message and reading stops, so a load's messages and its
// time stay bounded. Later messages (of taking the rules over) are counted, not filed.
void StyleParser2::addErrorMessage(std::string const& fileName, std::uint32_t line, std::string const& text)
{
    ++m_errorCount;
    if (m_errorCount > sc_maxErrorMessages + 1)
        return;
    std::string message = boundMessage(text);
    if (m_errorCount > sc_maxErrorMessages) {
        message = fmt::format("more than {} errors: the rest of the stylesheet is not read", sc_maxErrorMessages);
        m_stopped = true;
    }
    std::string const file = boundMessage(fileName);
    StyleSheetErrorsLogSource::log(fmt::format("Stylesheet error: {0}:{1} - {2}", file, line, message));
    m_errors[file].emplace(line, std::move(message));
}

} // namespace ZV::ZWL
