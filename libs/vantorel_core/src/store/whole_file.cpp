#include "vantorel_core/store/whole_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "base/utf8.hpp"

namespace vantorel_core {

namespace {

WholeFile failed(ReadFailure failure, int os_error) { return WholeFile{{}, WholeFileError{failure, os_error}}; }

WholeFile read_whole(const std::filesystem::path& path, bool require_utf8) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return failed(ReadFailure::Missing, ENOENT);
    if (error) return failed(ReadFailure::OpenFailed, error.value());
    if (std::filesystem::is_directory(status)) return failed(ReadFailure::Directory, EISDIR);

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    errno = 0;
    // "e": the descriptor is not inherited by a child started meanwhile.
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rbe"));
    if (!file) return failed(ReadFailure::OpenFailed, errno != 0 ? errno : EIO);
    std::string contents;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        contents.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) return failed(ReadFailure::ReadFailed, errno != 0 ? errno : EIO);
    if (require_utf8 && !is_valid_utf8(contents)) return failed(ReadFailure::NotUtf8, 0);
    return WholeFile{std::move(contents), std::nullopt};
}

}  // namespace

std::string WholeFileError::message() const {
    if (failure == ReadFailure::NotUtf8) return "stream did not contain valid UTF-8";
    return std::strerror(os_error);
}

WholeFile read_file_bytes(const std::filesystem::path& path) { return read_whole(path, false); }

WholeFile read_file_text(const std::filesystem::path& path) { return read_whole(path, true); }

}  // namespace vantorel_core
