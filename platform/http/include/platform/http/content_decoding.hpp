#pragma once
// Decoding of a body's Content-Encoding as its bytes arrive: gzip, deflate, br and zstd, one after another
// as the header lists them. The output is handed out in pieces of a fixed size, so the caller can stop
// where its bound lies before more is made, and a stream that stops before its end is told from a whole one.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

// One encoding's decoder.
class ContentDecoder {
  public:
    virtual ~ContentDecoder() = default;
    // Takes the next encoded bytes; every decoded piece goes to `sink`, which returns false to stop the
    // decoding there. Gives the fault of a stream that cannot be decoded.
    virtual std::optional<std::string> feed(std::string_view encoded,
                                            const std::function<bool(std::string_view)>& sink) = 0;
    // Whether the stream reached its end (the last of its frames or members came whole).
    virtual bool ended() const = 0;
    // The encoding's token as the header named it ("gzip", "br").
    virtual std::string_view name() const = 0;
};

// A decoder for one Content-Encoding token (any case); none for "identity" and for a token this client
// cannot decode.
std::unique_ptr<ContentDecoder> make_content_decoder(std::string_view token);

// The decoders of a whole Content-Encoding list, applied last to first; their output is the body.
class ContentDecoding {
  public:
    // The tokens of the header, in the header's order; every one must be decodable or "identity".
    explicit ContentDecoding(const std::vector<std::string>& tokens);
    bool decodes() const { return !chain_.empty(); }
    // As ContentDecoder::feed, through the whole chain.
    std::optional<std::string> feed(std::string_view encoded, const std::function<bool(std::string_view)>& sink);
    // Why the body is not whole when the bytes stopped after `received` encoded bytes: the first encoding
    // whose stream did not reach its end, named with the cut; none when every stream ended.
    std::optional<std::string> unfinished(std::size_t received) const;

  private:
    std::optional<std::string> feed_from(std::size_t index, std::string_view bytes,
                                         const std::function<bool(std::string_view)>& sink);

    std::vector<std::unique_ptr<ContentDecoder>> chain_;  // the outermost encoding first
    std::optional<std::string> fault_;
    bool stopped_ = false;  // the sink wanted no more
};

// The Accept-Encoding value that offers every encoding this client decodes.
std::string_view offered_content_encodings();

}  // namespace platform::http
