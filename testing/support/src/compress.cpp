/*
 * Turns bytes held in memory into gzip, zlib, Brotli or Zstandard data, using the reference
 * libraries. The four general functions work in one shot: they allocate an output string for the
 * library's worst case, compress into it with a single call, and cut it to the length produced. A
 * run of zeros takes a streaming path instead, so neither its input nor its worst case is held in
 * memory. Failures are thrown as std::runtime_error.
 */
#include "testing/compress.hpp"

#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace testing_support {

namespace {

// windowBits 15 writes the zlib format; 15 + 16 writes the gzip format.
std::string compress_with(std::string_view bytes, int window_bits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflate is called just once below, so this buffer has to hold the whole result; anything
    // short of Z_STREAM_END counts as failure.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Ending the stream before the result is checked frees zlib's state on the throwing path too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

}  // namespace

std::string gzip_compress(std::string_view bytes) { return compress_with(bytes, 15 + 16); }

std::string zlib_compress(std::string_view bytes) { return compress_with(bytes, 15); }

std::string brotli_compress(std::string_view bytes) {
    // size goes in as the buffer's capacity and comes back as the number of bytes written.
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        throw std::runtime_error("BrotliEncoderCompress failed");
    out.resize(size);
    return out;
}

std::string zstd_compress(std::string_view bytes) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
    // The return value is either a length or an error code, so it must be tested before it is used
    // to resize.
    if (ZSTD_isError(size)) throw std::runtime_error("ZSTD_compress failed");
    out.resize(size);
    return out;
}

std::string gzip_of_zeros(std::size_t zeros) {
    z_stream stream{};
    // Runs of one byte are all there is: the run-length strategy packs them as tightly, and fast.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    static const std::string piece(1 << 20, '\0');
    std::string out;
    char buffer[64 * 1024];
    // For 2.5 MiB of zeros this feeds 1 MiB, 1 MiB and then 0.5 MiB with Z_FINISH. For none, the
    // first pass feeds nothing and finishes at once, which still gives a complete gzip stream.
    for (std::size_t left = zeros;;) {
        const std::size_t now = std::min(left, piece.size());
        left -= now;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = static_cast<uInt>(now);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A full buffer may mean more output is waiting, so the same flush is repeated until space
        // is left over and, on the last piece, the stream has ended.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        if (left == 0) break;
    }
    deflateEnd(&stream);
    return out;
}

}  // namespace testing_support
