#pragma once
// The QR encoder behind the phone-pairing dialog: a text as a QR code at error-correction level M, in the
// smallest version that holds its bytes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vantorel::dialogs {

// A square module matrix: `width` × `width` modules in row order, one byte each, 0 light and 1 dark.
struct QrCode {
    std::size_t width = 0;
    std::vector<std::uint8_t> modules;
};

// Encodes the text's bytes as they are (byte mode). An error value when the text is empty or longer than the
// largest version holds at level M.
vantorel_core::Result<QrCode> encode_qr(std::string_view text);

// The matrix cut into rows of the code's width, the form the QR grid takes.
std::vector<std::vector<std::uint8_t>> qr_rows(const QrCode& code);

}  // namespace vantorel::dialogs
