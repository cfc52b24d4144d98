#include "text_escapes.h"

namespace vorlith::insight {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at the front of `text`, or 0 if none
// starts there.
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// How XML writes `character`, one UTF-8 sequence. XML 1.0 holds no C0
// control but tab, line feed and carriage return, nor U+FFFE and U+FFFF, in
// any form: they become U+FFFD. A carriage return is written as a
// reference, which a parser keeps, where one written as it is would be read
// as a line feed.
std::string_view XmlCharacter(std::string_view character) {
  if (character == "&") return "&amp;";
  if (character == "<") return "&lt;";
  if (character == ">") return "&gt;";
  if (character == "\"") return "&quot;";
  if (character == "'") return "&apos;";
  if (character == "\r") return "&#13;";
  if (character == "\t" || character == "\n") return character;
  if (static_cast<unsigned char>(character[0]) < 0x20) return kReplacement;
  if (character == "\xEF\xBF\xBE" || character == "\xEF\xBF\xBF") return kReplacement;
  return character;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = SequenceLength(text);
    if (length == 0) {
      valid += kReplacement;
      text.remove_prefix(1);
    } else {
      valid += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return valid;
}

std::string XmlText(std::string_view text) {
  const std::string valid = ValidUtf8(text);
  std::string xml;
  xml.reserve(valid.size());
  for (std::string_view rest = valid; !rest.empty();) {
    const std::size_t length = SequenceLength(rest);
    xml += XmlCharacter(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  return xml;
}

}  // namespace vorlith::insight
