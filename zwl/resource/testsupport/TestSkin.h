#pragma once
// Temporary skin trees on disk for the widget library's tests: a folder of its own per fixture
// (tests run as parallel processes), files written into it, the working directory moved into it
// for the fixture's life, the library's message sinks captured. Test code only.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "cmake/TestPaths.h"
#include "zwl/Core/Lib.h"
#include "zwl/style/StyleSheetErrorsLogSource.h"

namespace ZV::ZWL::TestSkin {

namespace bfs = boost::filesystem;

// A fresh folder under the build tree, removed with the object.
class TempFolder {
public:
  TempFolder() {
    static std::atomic<int> counter{0};
    m_path = bfs::path(zv::test::binaryDir()) / "zwl" / "testtrees" /
             ("t" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    bfs::remove_all(m_path);
    bfs::create_directories(m_path);
    m_path = bfs::canonical(m_path);
  }
  ~TempFolder() {
    boost::system::error_code ignored;
    bfs::remove_all(m_path, ignored);
  }
  TempFolder(TempFolder const&) = delete;
  TempFolder& operator=(TempFolder const&) = delete;

  bfs::path const& path() const { return m_path; }

  // Writes the bytes to the relative path, making its folders.
  bfs::path write(std::string const& relative, std::vector<uint8_t> const& bytes) const {
    bfs::path const file = m_path / relative;
    bfs::create_directories(file.parent_path());
    std::ofstream out(file.string(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }
  bfs::path write(std::string const& relative, std::string const& text) const {
    return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }

private:
  bfs::path m_path;
};

// The working directory, moved for the object's life.
class WorkingDirectory {
public:
  explicit WorkingDirectory(bfs::path const& path) : m_previous(bfs::current_path()) { bfs::current_path(path); }
  ~WorkingDirectory() { bfs::current_path(m_previous); }
  WorkingDirectory(WorkingDirectory const&) = delete;
  WorkingDirectory& operator=(WorkingDirectory const&) = delete;

private:
  bfs::path m_previous;
};

// The library started for the object's life with the skin search on, so that a skin folder in
// the working directory is the one used.
class LibraryOnSkinSearch {
public:
  LibraryOnSkinSearch() {
    Lib::setSearchSkinDirectory(true);
    Lib::init();
  }
  ~LibraryOnSkinSearch() {
    Lib::deInit();
    Lib::setSearchSkinDirectory(false);
  }
  LibraryOnSkinSearch(LibraryOnSkinSearch const&) = delete;
  LibraryOnSkinSearch& operator=(LibraryOnSkinSearch const&) = delete;
};

// Every message the library passes to its sinks while the object lives.
class CapturedMessages {
public:
  CapturedMessages() : m_saved(StyleSheetErrorsLogSource::m_logSinks) {
    StyleSheetErrorsLogSource::m_logSinks = {[this](std::string const& message) { m_messages.push_back(message); }};
  }
  ~CapturedMessages() { StyleSheetErrorsLogSource::m_logSinks = m_saved; }
  CapturedMessages(CapturedMessages const&) = delete;
  CapturedMessages& operator=(CapturedMessages const&) = delete;

  std::vector<std::string> const& messages() const { return m_messages; }
  void clear() { m_messages.clear(); }

private:
  std::vector<StyleSheetErrorsLogSource::tLogSink> m_saved;
  std::vector<std::string> m_messages;
};

} // namespace ZV::ZWL::TestSkin
