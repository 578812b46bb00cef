#pragma once
// One reader for JSON text that comes from outside the game: another device's messages, the host's
// events, the network, files written by someone else. The text is refused before it is parsed when
// it is longer or nested deeper than its bounds, and nothing the parser throws leaves the call, so
// it is safe on any thread.
#include <json/json.h>

#include <cstddef>
#include <string>

namespace utils {

struct JsonBounds {
  size_t maxBytes;  // longer text is refused unread
  int maxDepth;     // arrays and objects nested deeper are refused
  bool allowComments;
};

// A message of the other device: the lobby refuses frames over 16 KiB, the messages nest two deep.
constexpr JsonBounds kPeerMessageBounds = {16 * 1024, 8, false};
// An event of the host's service, with a message or room event inside as text.
constexpr JsonBounds kHostEventBounds = {96 * 1024, 8, false};
// Files and server replies the game keeps or downloads.
constexpr JsonBounds kDocumentBounds = {16 * 1024 * 1024, 200, true};

// The deepest nesting of arrays and objects in the text, strings (and their escapes) skipped;
// counting stops once it passes `limit`.
int jsonNestingDepth(const char* data, size_t size, int limit);

// Parses text within its bounds into out (unchanged on failure). False for text over the bounds,
// text that is not JSON, and anything the parser throws; never throws itself.
bool parseBoundedJson(const std::string& text, Json::Value& out, const JsonBounds& bounds);

}  // namespace utils
