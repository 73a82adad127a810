#pragma once
// URL encoding of form fields and query strings.
#include <string>

// Keeps ASCII letters, digits, "-._~"; a space becomes '+'; any other byte "%xx" (lowercase).
std::string URLencode(const std::string& text);
// '+' becomes a space; "%xx" its byte (hex in either case). A '%' with fewer than two
// characters after it is dropped; a '%' before two non-hex characters is kept as it is.
std::string URLdecode(const std::string& text);
// The URL without '/' and ':' (a file name for caches).
std::string __url2UniqueName(const std::string& url);
// One hex digit to its value (-1 when not a hex digit) and back (lowercase).
int from_hex(char c);
char to_hex(int n);
