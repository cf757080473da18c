#pragma once
// The reader of the style-sheet language: one grammar object per text (a buffer, a string, each
// imported sheet), feeding what it reads into its parser. Ordered choice, expectation points
// with their names, line counting that is never taken back, and resynchronisation after errors
// are those of the language; the rules themselves live in StyleGrammar_ZWL.cpp, the one place
// the parser generator is compiled.

#include <memory>
#include <string>

namespace ZV::ZWL {

class StyleParser2;

class StyleGrammar {
public:
    StyleGrammar(StyleParser2* parser, std::string const& sourceName);
    ~StyleGrammar();
    StyleGrammar(StyleGrammar const&) = delete;
    StyleGrammar& operator=(StyleGrammar const&) = delete;

    // Reads the bytes [first, last) with the start rule; true when all of them were consumed
    // (the start rule recovers from every error, so any text is read to its end).
    bool parse(char const* first, char const* last);

private:
    struct tImpl;
    std::unique_ptr<tImpl> m_impl;
};

} // namespace ZV::ZWL
