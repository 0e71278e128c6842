/*
 * Wraps libqrencode: encode_qr copies the library's matrix into a plain QrCode and reports failure
 * as an error value, and qr_rows cuts that copy into rows for drawing.
 */
#include "widgets/qr_encoder.hpp"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace vantorel::dialogs {

namespace {

// Lets unique_ptr release the code with the library's own function on every way out of encode_qr.
struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

vantorel_core::Result<QrCode> encode_qr(std::string_view text) {
    if (text.empty()) return vantorel_core::Error{"QR 코드로 만들 텍스트가 비어 있음"};
    // Cleared first, so that a value read after a failure does not stem from an earlier call.
    errno = 0;
    // Version 0 lets the encoder take the smallest version that holds the data at this level.
    std::unique_ptr<QRcode, QrCodeFree> code(QRcode_encodeData(static_cast<int>(text.size()),
                                                               reinterpret_cast<const unsigned char*>(text.data()),
                                                               0, QR_ECLEVEL_M));
    if (!code) {
        // Copied before the message strings are built, since their allocations may change errno.
        const int error = errno;
        if (error == ERANGE) {
            return vantorel_core::Error{"QR 코드에 담기에 너무 긴 텍스트(" + std::to_string(text.size()) + "바이트)"};
        }
        return vantorel_core::Error{std::string("QR 코드 생성 실패: ") + std::strerror(error)};
    }
    QrCode result;
    result.width = static_cast<std::size_t>(code->width);
    // A width of 21 gives 441 modules.
    result.modules.resize(result.width * result.width);
    // The encoder keeps its own bookkeeping (function patterns, masks) in the upper bits; bit 0 is the colour.
    for (std::size_t i = 0; i < result.modules.size(); ++i) result.modules[i] = code->data[i] & 1u;
    return result;
}

std::vector<std::vector<std::uint8_t>> qr_rows(const QrCode& code) {
    std::vector<std::vector<std::uint8_t>> rows;
    // With a width of 0 the loop below would never advance.
    if (code.width == 0) return rows;
    rows.reserve(code.width);
    // Only whole rows are taken: 8 modules at width 3 give two rows, and the last 2 bytes are left
    // out.
    for (std::size_t start = 0; start + code.width <= code.modules.size(); start += code.width) {
        rows.emplace_back(code.modules.begin() + static_cast<std::ptrdiff_t>(start),
                          code.modules.begin() + static_cast<std::ptrdiff_t>(start + code.width));
    }
    return rows;
}

}  // namespace vantorel::dialogs
