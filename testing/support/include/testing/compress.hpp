#pragma once
// Bodies compressed the way web servers send them, for tests of clients that decode Content-Encoding.

#include <cstddef>
#include <string>
#include <string_view>

namespace testing_support {

// The bytes in the gzip format (Content-Encoding "gzip").
std::string gzip_compress(std::string_view bytes);
// The bytes in the zlib format (Content-Encoding "deflate").
std::string zlib_compress(std::string_view bytes);
// The bytes in the brotli format (Content-Encoding "br").
std::string brotli_compress(std::string_view bytes);
// The bytes in the zstd format (Content-Encoding "zstd").
std::string zstd_compress(std::string_view bytes);
// `zeros` zero bytes in the gzip format, made a piece at a time: a body of a gigabyte costs a megabyte.
std::string gzip_of_zeros(std::size_t zeros);

}  // namespace testing_support
