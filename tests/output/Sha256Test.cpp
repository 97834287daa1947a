// SHA-256 against the examples of FIPS 180-2 (appendix B) and the padding's block boundaries,
// whose digests sha256sum gives.
#include "XSha256.h"

#include <gtest/gtest.h>

#include <string>

TEST(Sha256, MatchesPublishedDigests) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 bytes leave room for the length in the last block, 56 do not; 64 fill one block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        // Bytes above 0x7f and a zero byte are data like any other.
        {std::string("\x80\xff\x00\x7f", 4),
         "695fa9d95b35a0430e8401440e3ca896bfdaedfbce2b3a16c5f68c0bd67a48b2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(Sha256Hex(c.text), c.digest);
    }
}
