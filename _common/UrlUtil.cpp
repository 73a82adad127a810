/*
 * Encodes and decodes URL text byte by byte, with from_hex and to_hex converting single digits,
 * and strips separators from a URL to make a name.
 */
#include "_common/UrlUtil.h"

int from_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char to_hex(int n) { return "0123456789abcdef"[n & 15]; }

std::string URLencode(const std::string& text) {
    std::string out;
    // Three bytes per input byte is the worst case, "%xx".
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
        if (keep)
            out += char(c);
        else if (c == ' ')
            out += '+';
        else {
            out += '%';
            out += to_hex(c >> 4);
            // to_hex masks to the low four bits, so the whole byte can be passed: 0xE9 gives
            // "%e9".
            out += to_hex(c);
        }
    }
    return out;
}

std::string URLdecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 2 >= text.size()) continue; // fewer than two characters after it: dropped
        int hi = from_hex(text[i + 1]), lo = from_hex(text[i + 2]);
        if (hi < 0 || lo < 0) {
            // Only the '%' is consumed; the next characters are read afresh, so "%%41" decodes to
            // "%A".
            out += c;
            continue;
        }
        out += char((hi << 4) | lo);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return out;
}

std::string __url2UniqueName(const std::string& url) {
    std::string out;
    for (char c : url)
        if (c != '/' && c != ':') out += c;
    return out;
}
