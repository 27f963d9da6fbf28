// Tests of kiro-next's JSON writer: each character as a JSON library escapes it, in pieces.
#include "next/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/shift_jis.h"
#include "support.h"

namespace {

// Keeps each write apart, to see the pieces.
struct pieces_sink final : output_sink {
  std::vector<std::string> pieces;
  void write(std::string_view) override { ADD_FAILURE() << "converted as terminal text"; }
  void write_converted(std::string_view bytes) override { pieces.emplace_back(bytes); }
  std::string text() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }
};

std::string written(std::string_view sjis, pieces_sink& sink) {
  json_writer json(sink);
  json.raw("[");
  json.raw("\"");
  json.text(sjis);
  json.raw("\"]");
  json.finish();
  return sink.text();
}

// What a JSON library writes, in ASCII, for the text the converter makes.
std::string expected(std::string_view sjis) {
  return nlohmann::json::array({cp932_to_utf8(sjis)}).dump(-1, ' ', true);
}

// Every byte, and every lead byte with every byte after it, between ASCII
// letters: valid pairs, lead bytes before a byte that cannot trail, bytes no
// character has, controls, quotes and backslashes. Over 200 KiB, so the
// writer's pieces end inside the text, at every kind of character in turn.
TEST(JsonWriter, EveryCharacterAsAJsonLibraryWritesIt) {
  std::string all;
  for (int first = 0; first < 256; ++first) {
    const std::string lone = {'a', static_cast<char>(first), 'b'};
    all += lone;
    if (!is_sjis_lead(static_cast<unsigned char>(first))) continue;
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second), 'c'};
      all += pair;
    }
  }
  all += "\x81";  // a lead byte at the very end
  pieces_sink sink;
  const std::string text = written(all, sink);
  EXPECT_EQ(text, expected(all));
  ASSERT_GT(sink.pieces.size(), 1u);
  for (const std::string& piece : sink.pieces) EXPECT_LE(piece.size(), 65536u);
}

TEST(JsonWriter, FieldsAndShortTexts) {
  const struct {
    std::string sjis;
    const char* json;
  } cases[] = {
      {"", "[\"\"]"},
      {"abc", "[\"abc\"]"},
      {"\"\\/", "[\"\\\"\\\\/\"]"},
      {"\b\t\n\f\r\x01\x1f\x7f", "[\"\\b\\t\\n\\f\\r\\u0001\\u001f\\u007f\"]"},
      {utf8_to_cp932("ニュース"), "[\"\\u30cb\\u30e5\\u30fc\\u30b9\"]"},
      {utf8_to_cp932("ｶﾅ①"), "[\"\\uff76\\uff85\\u2460\"]"},
      {"\x81", "[\"\\u3013\"]"},  // a lead byte alone: 〓
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    pieces_sink sink;
    EXPECT_EQ(written(c.sjis, sink), c.json);
  }
  pieces_sink sink;
  json_writer json(sink);
  json.raw("{");
  json.field("title", utf8_to_cp932("映画"));
  json.raw(",");
  json.field("start_epoch", std::int64_t{-1798150800});
  json.raw("}");
  EXPECT_TRUE(sink.pieces.empty());  // nothing before finish
  json.finish();
  EXPECT_EQ(sink.text(), "{\"title\":\"\\u6620\\u753b\",\"start_epoch\":-1798150800}");
}

}  // namespace
