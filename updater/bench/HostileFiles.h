#pragma once
// What the hostile skin files of the skin benchmark are made of: deflated streams of long runs,
// sparse files, and checksums of long runs of zeros. Benchmark code only.

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace ZV::bench {

using Bytes = std::vector<uint8_t>;

inline void putBigEndian32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (24 - 8 * i));
}

inline uint32_t bigEndian32(uint8_t const* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

inline void appendBigEndian32(Bytes& out, uint32_t value)
{
    out.resize(out.size() + 4);
    putBigEndian32(out.data() + out.size() - 4, value);
}

inline void appendLittleEndian32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A zlib stream (or a gzip stream) of bytes and long runs of one byte. A run is deflated a
// mebibyte at a time, each flushed whole, so that the second mebibyte's output stands for all the
// others: a run of gigabytes takes the time of two mebibytes.
class DeflatedStream {
public:
    explicit DeflatedStream(bool gzip = false)
        : m_gzip(gzip), m_check(gzip ? crc32(0, nullptr, 0) : adler32(0, nullptr, 0))
    {
        deflateInit2(&m_z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // The header: gzip of no name and no time, or zlib of a 32 KiB window at the best level.
        m_out = gzip ? Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 0xFF} : Bytes{0x78, 0xDA};
    }
    ~DeflatedStream() { deflateEnd(&m_z); }
    DeflatedStream(DeflatedStream const&) = delete;
    DeflatedStream& operator=(DeflatedStream const&) = delete;

    DeflatedStream& bytes(Bytes const& data)
    {
        if (data.empty())
            return *this; // the checks of no buffer are their initial values
        m_check = m_gzip ? crc32(m_check, data.data(), uInt(data.size())) : adler32(m_check, data.data(), uInt(data.size()));
        m_size += data.size();
        feed(data.data(), data.size(), Z_NO_FLUSH);
        return *this;
    }
    DeflatedStream& run(uint8_t byte, uint64_t count)
    {
        Bytes const block(std::size_t(1) << 20, byte);
        uLong const blockCheck = m_gzip ? crc32(0, block.data(), uInt(block.size())) : adler32(1, block.data(), uInt(block.size()));
        Bytes flushedBlock; // the output of a whole block after a full flush
        for (uint64_t i = 0; count >= block.size(); ++i, count -= block.size()) {
            if (i < 2) {
                std::size_t const before = m_out.size();
                feed(block.data(), block.size(), Z_FULL_FLUSH);
                if (i == 1)
                    flushedBlock.assign(m_out.begin() + std::ptrdiff_t(before), m_out.end());
            } else {
                m_out.insert(m_out.end(), flushedBlock.begin(), flushedBlock.end());
            }
            m_check = m_gzip ? crc32_combine(m_check, blockCheck, z_off_t(block.size()))
                             : adler32_combine(m_check, blockCheck, z_off_t(block.size()));
            m_size += block.size();
        }
        return bytes(Bytes(std::size_t(count), byte));
    }
    Bytes finish()
    {
        feed(nullptr, 0, Z_FINISH);
        if (m_gzip) {
            appendLittleEndian32(m_out, uint32_t(m_check));
            appendLittleEndian32(m_out, uint32_t(m_size));
        } else {
            appendBigEndian32(m_out, uint32_t(m_check));
        }
        return std::move(m_out);
    }

private:
    void feed(uint8_t const* data, std::size_t size, int flush)
    {
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = uInt(size);
        uint8_t buffer[1 << 16];
        int result = Z_OK;
        do {
            m_z.next_out = buffer;
            m_z.avail_out = sizeof buffer;
            result = deflate(&m_z, flush);
            m_out.insert(m_out.end(), buffer, buffer + (sizeof buffer - m_z.avail_out));
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && result == Z_OK));
    }

    bool m_gzip;
    uLong m_check;
    uint64_t m_size = 0;
    z_stream m_z{};
    Bytes m_out;
};

// A file of the size holding the pieces at their offsets, and holes (which read as zeros)
// between them: gigabytes of zeros take no disk space.
inline void writeSparse(std::string const& path, std::vector<std::pair<uint64_t, Bytes>> const& pieces, uint64_t size)
{
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        return;
    }
    for (auto const& [offset, bytes] : pieces)
        if (::pwrite(fd, bytes.data(), bytes.size(), off_t(offset)) != ssize_t(bytes.size()))
            std::perror("pwrite");
    if (::ftruncate(fd, off_t(size)) != 0)
        std::perror("ftruncate");
    ::close(fd);
}

// The bytes as a file, the 4 KiB blocks of zeros left as holes.
inline void writeSparseBytes(std::string const& path, Bytes const& bytes)
{
    constexpr std::size_t kBlock = 4096;
    std::vector<std::pair<uint64_t, Bytes>> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        auto const from = bytes.begin() + std::ptrdiff_t(at);
        auto const to = bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + kBlock));
        if (std::any_of(from, to, [](uint8_t b) { return b != 0; }))
            pieces.emplace_back(at, Bytes(from, to));
    }
    writeSparse(path, pieces, bytes.size());
}

// The CRC-32 of `count` zero bytes after `crc`, without reading them: whole mebibytes are
// combined by zlib.
inline uLong crcOfZeros(uLong crc, uint64_t count)
{
    Bytes const block(std::size_t(1) << 20, 0);
    uLong const ofBlock = crc32(0, block.data(), uInt(block.size()));
    for (; count >= block.size(); count -= block.size())
        crc = crc32_combine(crc, ofBlock, z_off_t(block.size()));
    return crc32(crc, block.data(), uInt(count));
}

} // namespace ZV::bench
