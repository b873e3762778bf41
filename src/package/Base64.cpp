/*
 * Encodes bytes three at a time into four characters of the standard alphabet and decodes them
 * back. Decoding accepts padding only in the last group of four.
 */
#include "Base64.h"

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string Base64Encode(const uint8* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; i += 3) {
        // Missing bytes of the last group count as zero: the single byte 0x4D gives block
        // 0x4D0000, hence "TQ" and then two '='.
        uint32 block = uint32(data[i]) << 16;
        if (i + 1 < size)
            block |= uint32(data[i + 1]) << 8;
        if (i + 2 < size)
            block |= data[i + 2];
        text += kAlphabet[(block >> 18) & 63];
        text += kAlphabet[(block >> 12) & 63];
        text += i + 1 < size ? kAlphabet[(block >> 6) & 63] : '=';
        text += i + 2 < size ? kAlphabet[block & 63] : '=';
    }
    return text;
}

bool Base64Decode(const std::string& text, std::vector<uint8>* data)
{
    data->clear();
    // Empty text passes and yields no bytes.
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; k++) {
            const char c = text[i + size_t(k)];
            // '=' counts as padding only in the third or fourth place of the last group; any other
            // character after it fails, so "TQ=A" is rejected.
            if (c == '=' && last && k >= 2) {
                values[k] = 0;
                padding++;
                continue;
            }
            if (padding > 0)
                return false;
            values[k] = Value(c);
            if (values[k] < 0)
                return false;
        }
        const uint32 block = uint32(values[0]) << 18 | uint32(values[1]) << 12 |
                             uint32(values[2]) << 6 | uint32(values[3]);
        data->push_back(uint8(block >> 16));
        // Each '=' drops one output byte: two give one byte, one gives two.
        if (padding < 2)
            data->push_back(uint8(block >> 8));
        if (padding < 1)
            data->push_back(uint8(block));
    }
    return true;
}
