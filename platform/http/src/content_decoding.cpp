/*
 * Decodes an HTTP body piece by piece as it arrives, undoing one or more stacked content codings.
 * make_content_decoder maps a coding's name to a wrapper around zlib, brotli or zstd, and
 * ContentDecoding links these wrappers into a chain. Bytes given to ContentDecoding::feed enter
 * the first decoder, whose output pieces go straight into the next by recursion until the last
 * reaches the caller's sink. A fault or a sink that returns false ends the work for good, since
 * both are remembered between calls. After the last feed, unfinished tells whether a decoder was
 * still waiting for the end of its stream.
 */
#include "platform/http/content_decoding.hpp"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <array>

namespace platform::http {

namespace {

// Each step decodes at most this much before the sink is asked, so a caller's bound is met within one
// piece however far the encoded bytes expand (deflate reaches about a thousand to one, brotli and zstd more).
constexpr std::size_t kPieceBytes = 16 * 1024;

// Maps only ASCII letters, independent of locale, so other bytes pass through unchanged.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Returns a view into the caller's text, not a copy, so that text must outlive the result. Text
// made only of spaces and tabs gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// gzip and deflate through zlib. A gzip body may hold several members one after another; "deflate" is the
// zlib format, though some servers send the raw deflate stream under that name, so a first byte that
// is no zlib header starts the raw form instead.
class ZlibDecoder final : public ContentDecoder {
  public:
    // The 15 allows the largest deflate window, 2^15 = 32 KiB. Adding 32 makes zlib detect a gzip
    // or zlib header by itself.
    ZlibDecoder(std::string name, bool gzip) : name_(std::move(name)), gzip_(gzip) { start(gzip ? 15 + 32 : 15); }
    ~ZlibDecoder() override {
        if (started_) inflateEnd(&stream_);
    }

    std::optional<std::string> feed(std::string_view encoded,
                                    const std::function<bool(std::string_view)>& sink) override {
        if (!started_) return "the decoder could not start";
        while (!encoded.empty()) {
            if (ended_) {
                // Only a further gzip member is read after the end; anything else after it is ignored, as
                // other clients do.
                if (!gzip_ || static_cast<unsigned char>(encoded.front()) != 0x1f) return std::nullopt;
                // The reset keeps zlib's allocated state and header mode, so the next member's
                // header is parsed like the first.
                inflateReset(&stream_);
                ended_ = false;
            }
            // zlib's input pointer is not const, but inflate only reads through it. Both buffers
            // are set again on each pass because the input has moved on and the piece is reused.
            stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(encoded.data()));
            stream_.avail_in = static_cast<uInt>(encoded.size());
            stream_.next_out = reinterpret_cast<Bytef*>(piece_.data());
            stream_.avail_out = static_cast<uInt>(piece_.size());
            int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_DATA_ERROR && !gzip_ && !tried_raw_ && stream_.total_in == 0 &&
                stream_.total_out == 0) {
                tried_raw_ = true;
                inflateEnd(&stream_);
                start(-15);
                if (!started_) return "the decoder could not start";
                continue;
            }
            // avail_in now holds what inflate left over. If a member ends 30 bytes into a 50-byte
            // chunk, the other 20 stay in encoded and the next pass checks whether they begin
            // another member.
            const std::size_t used = encoded.size() - stream_.avail_in;
            encoded.remove_prefix(used);
            const std::size_t made = piece_.size() - stream_.avail_out;
            // The last call of a member can also produce output, so the end is recorded before the
            // sink gets a chance to stop the loop. Z_BUF_ERROR without progress only means more
            // input is needed, so it is not reported as a fault.
            if (result == Z_STREAM_END) ended_ = true;
            else if (result == Z_BUF_ERROR && used == 0 && made == 0) return std::nullopt;
            else if (result != Z_OK) return std::string(stream_.msg != nullptr ? stream_.msg : "invalid data");
            if (made > 0 && !sink(std::string_view(piece_.data(), made))) return std::nullopt;
        }
        return std::nullopt;
    }

    bool ended() const override { return ended_; }
    std::string_view name() const override { return name_; }

  private:
    // Zeroing the struct selects zlib's default allocator and drops the pointer to any earlier
    // state, so a running stream must be ended before this is called.
    void start(int window_bits) {
        stream_ = z_stream{};
        started_ = inflateInit2(&stream_, window_bits) == Z_OK;
    }

    std::string name_;
    bool gzip_;
    bool tried_raw_ = false;
    bool started_ = false;
    bool ended_ = false;
    // zlib's internal state points back to this struct, so the decoder must stay at one address
    // once started; holding it by unique_ptr ensures that.
    z_stream stream_{};
    std::array<char, kPieceBytes> piece_{};
};

class BrotliDecoder final : public ContentDecoder {
  public:
    explicit BrotliDecoder(std::string name)
        : name_(std::move(name)), state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliDecoder() override {
        if (state_ != nullptr) BrotliDecoderDestroyInstance(state_);
    }

    std::optional<std::string> feed(std::string_view encoded,
                                    const std::function<bool(std::string_view)>& sink) override {
        if (state_ == nullptr) return "the decoder could not start";
        // Bytes after the end of the stream are ignored.
        if (ended_) return std::nullopt;
        std::size_t available_in = encoded.size();
        const auto* next_in = reinterpret_cast<const std::uint8_t*>(encoded.data());
        // Keeps calling while brotli has more output than one piece can hold, even with all input
        // consumed. 40000 decoded bytes need at least three passes, as in 16384 + 16384 + 7232.
        for (;;) {
            std::size_t available_out = piece_.size();
            auto* next_out = reinterpret_cast<std::uint8_t*>(piece_.data());
            const BrotliDecoderResult result =
                BrotliDecoderDecompressStream(state_, &available_in, &next_in, &available_out, &next_out, nullptr);
            if (result == BROTLI_DECODER_RESULT_ERROR)
                return std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state_)));
            // Output is handed over before the result is examined, because the calls that finish
            // the stream or ask for more input may have written some too.
            const std::size_t made = piece_.size() - available_out;
            if (made > 0 && !sink(std::string_view(piece_.data(), made))) return std::nullopt;
            if (result == BROTLI_DECODER_RESULT_SUCCESS) {
                ended_ = true;
                return std::nullopt;
            }
            if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return std::nullopt;
        }
    }

    bool ended() const override { return ended_; }
    std::string_view name() const override { return name_; }

  private:
    std::string name_;
    BrotliDecoderState* state_;
    bool ended_ = false;
    std::array<char, kPieceBytes> piece_{};
};

// zstd: one or more frames; the stream has ended when the last frame read came whole.
class ZstdDecoder final : public ContentDecoder {
  public:
    // The limit is given as a power of two: 2^23 is 8388608 bytes.
    explicit ZstdDecoder(std::string name) : name_(std::move(name)), stream_(ZSTD_createDStream()) {
        // A frame may ask for a window of up to 8 MiB, as web servers' encoders use; more is refused
        // rather than allocated.
        if (stream_ != nullptr) ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, 23);
    }
    ~ZstdDecoder() override {
        if (stream_ != nullptr) ZSTD_freeDStream(stream_);
    }

    std::optional<std::string> feed(std::string_view encoded,
                                    const std::function<bool(std::string_view)>& sink) override {
        if (stream_ == nullptr) return "the decoder could not start";
        ZSTD_inBuffer in{encoded.data(), encoded.size(), 0};
        while (in.pos < in.size || pending_output_) {
            ZSTD_outBuffer out{piece_.data(), piece_.size(), 0};
            // The return value is either an error code or a size hint, so it must pass
            // ZSTD_isError before it is read as a number. The call moves in.pos and out.pos
            // forward itself.
            const std::size_t result = ZSTD_decompressStream(stream_, &out, &in);
            if (ZSTD_isError(result)) return std::string(ZSTD_getErrorName(result));
            ended_ = result == 0;
            // A full piece may leave more output inside the decoder with no input left to give it.
            pending_output_ = out.pos == out.size;
            if (out.pos > 0 && !sink(std::string_view(piece_.data(), out.pos))) return std::nullopt;
            if (out.pos == 0 && in.pos == in.size) break;
        }
        return std::nullopt;
    }

    bool ended() const override { return ended_; }
    std::string_view name() const override { return name_; }

  private:
    std::string name_;
    ZSTD_DStream* stream_;
    bool ended_ = false;
    bool pending_output_ = false;
    std::array<char, kPieceBytes> piece_{};
};

}  // namespace

// Ignores case and surrounding blanks, so " GZip " gives a decoder named "gzip", the form later
// shown in fault messages. An unknown name, "identity" included, gives null.
std::unique_ptr<ContentDecoder> make_content_decoder(std::string_view token) {
    const std::string name = lowered(trimmed(token));
    if (name == "gzip" || name == "x-gzip") return std::make_unique<ZlibDecoder>(name, true);
    if (name == "deflate") return std::make_unique<ZlibDecoder>(name, false);
    if (name == "br") return std::make_unique<BrotliDecoder>(name);
    if (name == "zstd") return std::make_unique<ZstdDecoder>(name);
    return nullptr;
}

// Codings are listed in the order they were applied, so they must be undone from the last. For
// "deflate, gzip" the chain is gzip, then deflate. Null results are left out, so each entry of
// chain_ can be used without a check.
ContentDecoding::ContentDecoding(const std::vector<std::string>& tokens) {
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token)
        if (auto decoder = make_content_decoder(*token)) chain_.push_back(std::move(decoder));
}

// After a fault, every later call returns that same fault without touching the decoders. After the
// sink has stopped, later calls do nothing and return no fault.
std::optional<std::string> ContentDecoding::feed(std::string_view encoded,
                                                 const std::function<bool(std::string_view)>& sink) {
    if (fault_ || stopped_) return fault_;
    fault_ = feed_from(0, encoded, sink);
    return fault_;
}

std::optional<std::string> ContentDecoding::feed_from(std::size_t index, std::string_view bytes,
                                                      const std::function<bool(std::string_view)>& sink) {
    // Past the last decoder, the bytes go to the caller. With an empty chain they arrive unchanged
    // and in one call. Decoded pieces lie in a decoder's reused buffer, so the sink must copy what
    // it wants to keep.
    if (index == chain_.size()) {
        if (!sink(bytes)) stopped_ = true;
        return std::nullopt;
    }
    // A decoder returns no fault when its sink says false, so a fault from further down the chain
    // is carried out through this variable.
    std::optional<std::string> inner_fault;
    auto fault = chain_[index]->feed(bytes, [&](std::string_view piece) {
        inner_fault = feed_from(index + 1, piece, sink);
        return !inner_fault && !stopped_;
    });
    // The inner fault already names the decoder that failed, so it is passed up as it is. Only a
    // decoder's own fault gets the prefix below.
    if (inner_fault) return inner_fault;
    if (fault) return "the " + std::string(chain_[index]->name()) + " stream cannot be decoded: " + *fault;
    return std::nullopt;
}

// Meant for after the whole body has been fed; a decoder halted early by the sink may also count
// as not ended. The search starts at the outermost coding, so when a cut leaves several
// unfinished, that one is named. An empty body with a decoder in the chain is reported as cut off
// after 0 bytes.
std::optional<std::string> ContentDecoding::unfinished(std::size_t received) const {
    for (const auto& decoder : chain_)
        if (!decoder->ended())
            return "the " + std::string(decoder->name()) + " stream was cut off: the body ended after " +
                   std::to_string(received) + " bytes, before the end of the stream";
    return std::nullopt;
}

// Each name here must be one that make_content_decoder accepts, or a server could pick a coding
// that has no decoder. "x-gzip" is accepted there but not offered.
std::string_view offered_content_encodings() { return "gzip, deflate, br, zstd"; }

}  // namespace platform::http
