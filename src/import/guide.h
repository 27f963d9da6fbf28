// kiro-import - reading an XMLTV programme guide, streamed in pieces of any size.
//
// A guide is a <tv> element holding channels and programmes; times are
// YYYYMMDDhhmmss (seconds may be left out) and an offset from UTC:
//
//   <tv>
//     <channel id="gtv.example"><display-name>総合</display-name></channel>
//     <programme start="20261214190000 +0900" stop="20261214195400 +0900"
//                channel="gtv.example">
//       <title lang="ja">ニュース</title><title lang="en">News</title>
//       <desc lang="ja">...</desc>
//     </programme>
//   </tv>
//
// Only what a timetable needs is kept: the channels' ids and display names,
// and each programme's channel, title and times. Descriptions and the rest
// are read past, and a title or name is cut at max_text_bytes as it streams,
// so memory grows with the programmes kept, not with the guide.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class xml_reader;

// Far more of a title, display name or id than any listing shows (kiro shows
// 40 bytes); the rest is dropped as it is read, at a character's start.
constexpr std::size_t max_text_bytes = 1024;

// What a guide may hold for the reader to keep, far beyond a real week's
// (some 100 channels and 40,000 programmes): a channel's display names
// beyond the first ones are read past, and a guide with more channels or
// programmes kept, or more text kept in all, is refused as too large.
constexpr std::size_t max_display_names = 64;
constexpr std::size_t max_guide_channels = 65536;
constexpr std::size_t max_kept_programmes = 1000000;
constexpr std::size_t max_kept_text_bytes = std::size_t{32} << 20;

struct guide_channel {
  std::string id;
  std::vector<std::string> display_names;  // in guide order, UTF-8
  std::vector<std::string> more_ids = {};  // the same channel's ids in other guides of the run
};

struct guide_programme {
  std::size_t channel = 0;  // index into guide::channels
  std::string title;        // the Japanese title when there is one, else the first; UTF-8
  std::time_t start = 0;
  std::optional<std::time_t> stop;  // a guide may leave it out
};

struct guide {
  // The channel elements in guide order, then any channel that a programme
  // names without a channel element, in the order first named.
  std::vector<guide_channel> channels;
  std::vector<guide_programme> programmes;  // those the filter kept, in guide order
  std::size_t programmes_read = 0;          // every programme element
  std::size_t bad_times = 0;                // programmes read past: no start time it can use
  // The earliest and latest start of every programme read, kept or not.
  std::optional<std::time_t> first_start, last_start;
};

// The moment an XMLTV time stands for: "YYYYMMDDhhmm", optionally followed by
// "ss", then optionally an offset "+hhmm", "-hhmm", "+hh:mm", "Z", "UTC" or
// "GMT" after a space. No offset means UTC. Nothing when it is none of these,
// or names a date or time that does not exist.
std::optional<std::time_t> parse_guide_time(std::string_view text);

// Where the XML stopped being well formed, or why the guide is not one.
struct guide_problem {
  unsigned long line = 0, column = 0;  // from 1
  std::string what;                    // the reason in Japanese, UTF-8
  bool not_xmltv = false;              // well formed, but its root is not <tv>
  bool no_memory = false;              // the parser ran out of memory: no fault of the guide
  bool too_large = false;              // more than the reader keeps: `what` says of what
  // The encoding the XML declaration names, when the parser cannot read it
  // and the name is one a command line can hold (letters, digits, - _ . :).
  std::string encoding = {};
};

// The encoding that the XML declaration at the start of `opening` names, or
// "" when it names none a command line can hold as it is:
//   <?xml version="1.0" encoding="EUC-JP"?>   gives EUC-JP
std::string declared_encoding(std::string_view opening);

// Streams a guide. Called for each programme once it is complete, `keep`
// says whether to hold on to it (every one is kept without it).
class guide_reader {
 public:
  using filter = std::function<bool(const guide_programme&)>;
  explicit guide_reader(filter keep = {});
  ~guide_reader();
  guide_reader(const guide_reader&) = delete;
  guide_reader& operator=(const guide_reader&) = delete;

  // Takes the next piece of the guide; `last` for the final one (which may be
  // empty). Returns the problem once the XML is not well formed; nothing
  // further must be fed then.
  std::optional<guide_problem> feed(std::string_view piece, bool last);

  // What was read. Call after the last piece was taken without a problem.
  guide take();

 private:
  struct state;
  std::unique_ptr<state> state_;
  std::unique_ptr<xml_reader> parser_;
};
