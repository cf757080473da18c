#pragma once
// Advisory whole-file locks, paths as UTF-8 text, and the user's and the system's standard
// folders.

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <string>

namespace zv::filesystem {

// An open file as stdio and the system know it. The lock calls use the descriptor when it is
// 0 or above, else the FILE's (fileno). Owns nothing.
struct file_handle {
    std::FILE* file = nullptr;
    int descriptor = -1;
};

// Exclusive flock on the whole file, waiting until it is granted. True on success. Never
// throws; failures are written to standard error ("filesystem: " and the system's text).
// The process-wide lock that serialises the lock calls is not held while waiting, so other
// threads may lock, try and unlock meanwhile.
bool lock_file(file_handle const& handle);

// Exclusive flock without waiting: true when taken; false without a message when another
// holder has it.
bool try_lock_file(file_handle const& handle);

// Releases the lock; true on success (also when the file was not locked).
bool unlock_file(file_handle const& handle);

// Paths hold UTF-8 text natively here, so these are plain copies and inverse to each other.
std::string to_utf8_string(boost::filesystem::path const& path);
boost::filesystem::path from_utf8_string(std::string const& text);

// The user's home folder. Throws boost::filesystem::filesystem_error "Home folder cannot be
// inferred" when there is none or its path is 1,024 bytes or longer.
boost::filesystem::path home_dir();

// The system's application-support folder and the user's documents, music and pictures
// folders. Throw boost::filesystem::filesystem_error "Error retrieving directory" when the
// system names none.
boost::filesystem::path system_data_dir();
boost::filesystem::path user_documents_dir();
boost::filesystem::path user_music_dir();
boost::filesystem::path user_pictures_dir();

} // namespace zv::filesystem
