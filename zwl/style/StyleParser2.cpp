#include "zwl/style/StyleParser2.h"

#include "gp/stream/FileStream.h"
#include "zwl/resource/ManagerContainer.h"
#include "zwl/resource/ResourceFile.h"
#include "zwl/resource/ResourceName.h"
#include "zwl/style/StyleGrammar_ZWL.h"
#include "zwl/style/StyleSheet.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"

#include <boost/filesystem/operations.hpp>

#include <fmt/format.h>

#include <cstring>

namespace ZV::ZWL {

namespace fs = boost::filesystem;

namespace {

std::string parserError(std::uint32_t line, std::string const& text)
{
    return fmt::format("PARSER ERROR at line {}: {}", line, text);
}

// The name under which a sheet file is remembered as imported: its canonical path, so that
// differently written names of one file are one sheet.
std::string canonicalKey(fs::path const& path)
{
    boost::system::error_code error;
    fs::path const canonical = fs::weakly_canonical(path, error);
    return (error ? path.lexically_normal() : canonical).string();
}

} // namespace

StyleParser2::StyleParser2(StyleSheet* owner) : m_pOwner(owner) {}

bool StyleParser2::processFile(fs::path const& path)
{
    GP::FileStream stream;
    if (!stream.getFileStorage().open(path, GP::IStorage::eAccessRead, GP::IStorage::eLockNone))
        return false;
    m_currentFile = path;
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
    text.resize(static_cast<std::size_t>(size));
    text.resize(storage->read(text.data(), static_cast<unsigned long>(size)));
    return true;
}

bool StyleParser2::processStream(GP::Stream& stream, std::string const& sourceName)
{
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
    StyleGrammar grammar(this, "(StyleParser2::processString)");
    return grammar.parse(text.data(), text.data() + text.size());
}

bool StyleParser2::processString(GP::CharSequence<char> const& text)
{
    auto const* nul = static_cast<char const*>(std::memchr(text.data(), 0, static_cast<std::size_t>(text.size())));
    std::size_t const length = nul ? static_cast<std::size_t>(nul - text.data()) : static_cast<std::size_t>(text.size());
    return processString(std::string(text.data(), length));
}

// A name from a sheet stays inside the folder it is looked up in; it is read once per load
// (found by its canonical location), and imports nest at most sc_maxImportDepth deep.
void StyleParser2::processImport(std::uint32_t line, std::string const& name)
{
    fs::path const importingFile = m_currentFile;
    eEncoding const importingEncoding = m_encoding;
    std::string const importingName = importingFile.string();
    auto restore = [&] {
        m_currentFile = importingFile;
        m_encoding = importingEncoding;
    };

    if (auto const why = whyResourceNameIsRefused(name)) {
        addErrorMessage(importingName, line, parserError(line, "refused import of stylesheet " + name + ": " + *why));
        return;
    }
    if (m_importDepth >= sc_maxImportDepth) {
        addErrorMessage(importingName, line, parserError(line, "imports nested too deeply at stylesheet " + name));
        return;
    }

    std::string key;
    std::string tried;
    std::shared_ptr<GP::Stream> stream;
    fs::path filePath;
    std::string refusal;
    if (m_pOwner) {
        tried = name;
        stream = m_pOwner->getManagerContainer().getResourceStream(name, ManagerContainer::eStyleSheet, true, &refusal);
        if (auto* file = dynamic_cast<GP::FileStream*>(stream.get()))
            key = canonicalKey(file->getFileStorage().getPath());
        else
            key = "resource:" + fs::path(name).lexically_normal().string();
    } else {
        filePath = importingFile.parent_path() / name;
        tried = filePath.string();
        key = canonicalKey(filePath);
        // Beside the importing file, links followed, as in a skin folder; the file read is the one
        // found there.
        FileDescriptor const folder = openFolder(importingFile.has_parent_path() ? importingFile.parent_path() : ".");
        tResourceFile found = folder ? openInFolder(folder.get(), name, eResourceKind::eFile) : tResourceFile();
        if (found.where == tResourceFile::eOutside)
            refusal = resourceNameLeavesFolder(name);
        stream = readingStream(std::move(found), filePath);
    }
    if (!refusal.empty()) {
        addErrorMessage(importingName, line, parserError(line, "refused import of stylesheet " + name + ": " + refusal));
        return;
    }

    if (m_imported.count(key)) {
        addErrorMessage(importingName, line, parserError(line, "recursive import of stylesheet " + name));
        return;
    }

    bool read = false;
    if (stream) {
        m_imported.insert(key);
        ++m_importDepth;
        m_currentFile = m_pOwner ? fs::path(name) : filePath;
        read = processStream(*stream, m_pOwner ? name : filePath.filename().string());
        --m_importDepth;
        if (!read)
            m_imported.erase(key);
    }
    restore();
    if (!read)
        addErrorMessage(importingName, line, parserError(line, "Failed to import stylesheet " + tried));
}

std::size_t StyleParser2::selectorWeight(Selector const& selector)
{
    std::size_t weight = 1 + selector.getAttributeSelector().getNameCount();
    for (Selector::tParentSelector const& parent : selector.getParents())
        weight += 1 + parent.attributes.getNameCount();
    return weight;
}

void StyleParser2::addRule(tRule rule)
{
    std::size_t selectors = 0;
    for (Selector const& selector : rule.selectors)
        selectors += selectorWeight(selector);
    std::size_t const weight = ruleWeight(selectors, rule.declarations.size());
    if (!fitsBudget(weight, rule.line))
        return;
    m_ruleWeight += weight;
    m_rules.push_back(std::move(rule));
}

bool StyleParser2::fitsBudget(std::size_t weight, std::int32_t line)
{
    if (m_stopped)
        return false;
    if (weight <= sc_maxRuleWeight - m_ruleWeight)
        return true;
    auto const at = static_cast<std::uint32_t>(line);
    addErrorMessage(at, parserError(at, "stylesheet too complex: this rule and the ones after it are ignored"));
    m_stopped = true;
    return false;
}

void StyleParser2::addConstant(std::uint32_t line, tConstant const& constant)
{
    if (!m_constants.emplace(constant.name, constant.value).second)
        addErrorMessage(line, parserError(line, "constant already defined"));
}

StyleParser2::tPropertyValue StyleParser2::getConstValue(std::string const& name, std::uint32_t line)
{
    auto const it = m_constants.find(name);
    if (it != m_constants.end())
        return it->second;
    addErrorMessage(line, parserError(line, "use of undefined constant " + name));
    return {std::int32_t(0), Property::eNumber};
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
    std::string message = text;
    if (m_errorCount > sc_maxErrorMessages) {
        message = fmt::format("more than {} errors: the rest of the stylesheet is not read", sc_maxErrorMessages);
        m_stopped = true;
    }
    m_errors[fileName].emplace(line, message);
    StyleSheetErrorsLogSource::log(fmt::format("Stylesheet error: {0}:{1} - {2}", fileName, line, message));
}

} // namespace ZV::ZWL
