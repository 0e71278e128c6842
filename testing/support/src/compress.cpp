#include "testing/compress.hpp"

#include <zlib.h>

#include <stdexcept>

namespace testing_support {

namespace {

// windowBits 15 writes the zlib format; 15 + 16 writes the gzip format.
std::string compress_with(std::string_view bytes, int window_bits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

}  // namespace

std::string gzip_compress(std::string_view bytes) { return compress_with(bytes, 15 + 16); }

std::string zlib_compress(std::string_view bytes) { return compress_with(bytes, 15); }

}  // namespace testing_support
