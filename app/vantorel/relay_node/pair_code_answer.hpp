#pragma once
// The outcome of one pairing-code request as the window's pairing dialog receives it.

#include <cstdint>
#include <string>

namespace vantorel {

// Why no code was issued. The logs keep their own texts; the dialog shows these in the window's language.
enum class PairCodeFailure : std::uint8_t {
    None,
    NotLoggedIn,       // no stored account, or its token could not be refreshed
    RequestFailed,     // refused address, transport error or an error status
    AnswerUnreadable,  // the answer was not JSON
    NoCode,            // the answer holds no text member "code"
    Spent,             // the code shown was used by a phone, revoked after wrong guesses, or expired
};

struct PairCodeAnswer {
    std::string code;  // the issued code; the empty text when the request failed
    PairCodeFailure failure = PairCodeFailure::None;
    std::string detail = {};  // the transport's own text of a failed request, else empty

    friend bool operator==(const PairCodeAnswer&, const PairCodeAnswer&) = default;
};

}  // namespace vantorel
