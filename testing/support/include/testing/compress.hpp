#pragma once
// Bodies compressed the way web servers send them, for tests of clients that decode Content-Encoding.

#include <string>
#include <string_view>

namespace testing_support {

// The bytes in the gzip format (Content-Encoding "gzip").
std::string gzip_compress(std::string_view bytes);
// The bytes in the zlib format (Content-Encoding "deflate").
std::string zlib_compress(std::string_view bytes);

}  // namespace testing_support
