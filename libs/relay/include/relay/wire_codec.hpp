#pragma once
// The FlatBuffers form of the relay messages: a request is verified before any field is read; answers and
// events are written with defaults left out and every text or list the value holds present, in one fixed
// layout, so a phone can compare buffers byte for byte.

#include <cstdint>
#include <span>
#include <vector>

#include "relay/messages.hpp"
#include "base/result.hpp"

namespace relay {

// Fails with "request 파싱 실패", whose cause names the failed check and the field it failed at.
vantorel_core::Result<RelayRequest> decode_relay_request(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> encode_relay_response(const RelayResponse& answer);
std::vector<std::uint8_t> encode_relay_event(const RelayEvent& event);
// The event as it goes on a subscription stream: its byte count as a little-endian u32, then the buffer.
std::vector<std::uint8_t> frame_relay_event(const RelayEvent& event);

}  // namespace relay
