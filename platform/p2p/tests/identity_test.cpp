/*
 * Checks key handling from both sides: fixed secret and public key pairs pin the derivation and
 * its text form, then fresh keys show that text parses back and malformed text is refused.
 */
#include "platform/p2p/identity.hpp"

#include <gtest/gtest.h>

namespace platform::p2p {
namespace {

TEST(P2pIdentity, NodeIdIsThePublicKeyInLowerCaseHex) {
    struct Case {
        const char* secret;
        const char* public_key;
    };
    // RFC 8032, section 7.1, tests 1 to 3.
    const Case cases[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025"},
    };
    for (const auto& c : cases) {
        const auto secret = parse_node_id(c.secret);  // same 32-byte hex shape
        // Stops the test here, since the next line dereferences the result.
        ASSERT_TRUE(secret) << c.secret;
        EXPECT_EQ(node_id_text(node_id_of(*secret)), c.public_key);
    }
}

TEST(P2pIdentity, GeneratedKeysDifferAndTextRoundTrips) {
    const auto a = generate_secret_key(), b = generate_secret_key();
    EXPECT_NE(a, b);
    const auto text = node_id_text(node_id_of(a));
    // Two hex digits for each of the 32 key bytes.
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Compares without dereferencing, so a failed parse shows up as a mismatch.
    EXPECT_EQ(parse_node_id(text), node_id_of(a));
    // In order: empty, too short, 64 characters starting with the non-hex "zz", and 65 valid
    // digits, one too many.
    for (const char* bad : {"", "abc", "zz5a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
                            "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a0"})
        EXPECT_FALSE(parse_node_id(bad)) << bad;
}

}  // namespace
}  // namespace platform::p2p
