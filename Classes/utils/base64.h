#pragma once
// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks).
#include <string>

std::string base64_encode(const unsigned char* bytes, unsigned int length);

// Decodes groups of four characters and stops at the first '=' or the first character outside
// the alphabet; a final group of 2 or 3 characters gives 1 or 2 bytes. Never reports an error.
std::string base64_decode(const std::string& text);
