// kiro-week - writing the week's grid, its styles and its script as one HTML page.
#include "week/page.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "listing/airing.h"
#include "listing/day_list.h"
#include "listing/listing.h"
#include "platform/encoding.h"
#include "platform/local_time.h"
#include "week/layout.h"

namespace {

// The channels' colours, by the place of a channel's first line in kiro.chn;
// a number kiro.chn lacks ("Undefined") is grey.
constexpr int palette_size = 12;

// Indexed by weekday_of, which counts from Monday as 0. The order must hold, as data-day is the
// same number plus 1.
constexpr const char* weekday_kanji[7] = {"月", "火", "水", "木", "金", "土", "日"};

// Lengths here are in seconds times --px, the height of one second: 1.2px a minute, so a plain day
// of 86400 seconds is 1728px tall. Print sets --px anew from --span, so that any week fits in
// 150mm. The hour lines repeat every 3600 seconds, shifted by 1800, because a column starts at
// 04:30 and the first full hour is half an hour down. The classes c0 to c11, light and dark, must
// cover palette_size, and cu is the grey for numbers without a colour.
constexpr std::string_view page_style = R"(:root{color-scheme:light dark;--paper:#fff;--ink:#111;--rule:#c8c8c8;--hour:#e6e6e6;--head:#f2f2f2;--today:#fffbe6;--today-head:#ffe98a;--px:calc(1.2px / 60)}
*{box-sizing:border-box}
body{margin:0;padding:.5em;background:var(--paper);color:var(--ink);font-family:sans-serif;font-size:14px}
h1{font-size:1.15em;margin:.1em 0 .3em}
.legend,.key{list-style:none;margin:.2em 0;padding:0;display:flex;flex-wrap:wrap;gap:.15em 1em;font-size:.85em}
.swatch{display:inline-block;width:1em;height:.9em;margin-right:.3em;vertical-align:-.1em;background:var(--bg);border-left:.35em solid var(--c)}
.scroll{overflow-x:auto}
.week{display:grid;grid-template-columns:2.2em repeat(7,minmax(7.5em,1fr))}
.day{border-left:1px solid var(--rule)}
.day>h2,.hours>.head{height:1.8em;margin:0;font-size:1em;line-height:1.8em;text-align:center;background:var(--head);border-bottom:1px solid var(--rule)}
.day.today>h2{background:var(--today-head)}
.body,.scale{position:relative;height:calc(var(--span) * var(--px))}
.body{background-color:var(--paper);background-image:linear-gradient(var(--hour) 1px,transparent 1px);background-size:100% calc(3600 * var(--px));background-position:0 calc(1800 * var(--px))}
.day.today .body{background-color:var(--today)}
.scale span{position:absolute;right:.3em;top:calc(var(--at) * var(--px));transform:translateY(-50%);font-size:.8em}
.slots{list-style:none;margin:0;padding:0}
.programme{position:absolute;left:0;width:100%;overflow:hidden;padding:0 2px;font-size:.75em;line-height:1.25;background:var(--bg);border:1px solid var(--paper);border-left:4px solid var(--c)}
.programme b{display:block;font-weight:bold}
.programme .channel,.programme .times{font-size:.9em;margin-right:.3em}
.overlap{background-image:repeating-linear-gradient(135deg,transparent 0 6px,rgba(128,128,128,.18) 6px 9px)}
.mark{font-size:.85em;padding:0 2px;border:1px solid var(--c);border-radius:2px}
.countdown{display:block;font-family:monospace;font-weight:bold}
.on-air .left{background:#c00;color:#fff}
.coming .left{background:#0bc;color:#000}
.left{padding:0 2px}
.now{position:absolute;left:0;right:0;top:calc(var(--top) * var(--px));border-top:2px solid #e00;z-index:2;pointer-events:none}
.now span{position:absolute;left:0;bottom:0;font-size:.7em;background:#e00;color:#fff;padding:0 2px}
.sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
.c0{--c:#d32f2f;--bg:#fde4e4}.c1{--c:#1976d2;--bg:#e0ecfa}.c2{--c:#388e3c;--bg:#e3f2e4}.c3{--c:#f57c00;--bg:#fff0dc}.c4{--c:#7b1fa2;--bg:#f1e3f7}.c5{--c:#0097a7;--bg:#dcf3f5}.c6{--c:#c2185b;--bg:#fbe1ec}.c7{--c:#6d4c41;--bg:#efe6e2}.c8{--c:#689f38;--bg:#edf5e1}.c9{--c:#455a64;--bg:#e6ecef}.c10{--c:#c49000;--bg:#fff7d9}.c11{--c:#303f9f;--bg:#e4e7f6}.cu{--c:#888;--bg:#eee}
@media (prefers-color-scheme:dark){:root{--paper:#121212;--ink:#e8e8e8;--rule:#3c3c3c;--hour:#262626;--head:#1e1e1e;--today:#221f10;--today-head:#5a4a00}
.c0{--c:#ef5350;--bg:#4a1c1c}.c1{--c:#42a5f5;--bg:#16304d}.c2{--c:#66bb6a;--bg:#1b3a1d}.c3{--c:#ffa726;--bg:#4a2f10}.c4{--c:#ba68c8;--bg:#36183f}.c5{--c:#26c6da;--bg:#0f3a3f}.c6{--c:#ec407a;--bg:#45172a}.c7{--c:#a1887f;--bg:#33261f}.c8{--c:#9ccc65;--bg:#2c3d1a}.c9{--c:#90a4ae;--bg:#263238}.c10{--c:#ffd54f;--bg:#4a3d10}.c11{--c:#7986cb;--bg:#1c2350}.cu{--c:#999;--bg:#333}}
@page{size:A4 landscape;margin:6mm}
@media print{body{padding:0;font-size:7pt}.scroll{overflow:visible}.week{grid-template-columns:2.2em repeat(7,minmax(0,1fr));--px:calc(150mm / var(--span))}.countdown,.now{display:none}.programme{font-size:5.5pt;line-height:1.15}*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

// Moves the line of now and the countdowns on each second, by the browser's
// clock, as kiro would list the day then: today's airings of the line's own
// weekday until they end (cyan to the start, then red to the end), and
// tomorrow's before 04:30:00 as the coming night (cyan).
constexpr std::string_view page_script = R"((function () {
  "use strict";
  var boundary = 16200, daySeconds = 86400;
  function two(v) { var a = Math.abs(v); return (v < 0 ? "-" : "") + (a < 10 ? "0" : "") + a; }
  function clock(d) {
    return two(Math.trunc(d / 3600)) + ":" + two(Math.trunc(d % 3600 / 60)) + ":" + two(d % 60);
  }
  function seconds(text) { var p = text.split(":"); return p[0] * 3600 + p[1] * 60 + p[2] * 1; }
  function dayOf(year, month, day) { return Math.round(Date.UTC(year, month - 1, day) / 864e5); }
  function dayOfText(text) { var p = text.split("-"); return dayOf(+p[0], +p[1], +p[2]); }
  var byDay = {}, columns = {}, shown = [];
  var elements = document.getElementsByClassName("programme");
  for (var i = 0; i < elements.length; ++i) {
    var el = elements[i], day = dayOfText(el.getAttribute("data-date"));
    (byDay[day] = byDay[day] || []).push({
      el: el, start: seconds(el.getAttribute("data-start")), end: seconds(el.getAttribute("data-end")),
      state: /\bon-air\b/.test(el.className) ? "on-air" : /\bcoming\b/.test(el.className) ? "coming" : ""
    });
  }
  Array.prototype.forEach.call(document.querySelectorAll(".day"), function (column) {
    columns[dayOfText(column.getAttribute("data-date"))] = column;
  });
  for (var d in byDay) byDay[d].forEach(function (b) { if (b.state) shown.push(b); });
  var line = document.querySelector(".now");
  if (!line) {
    line = document.createElement("div");
    line.className = "now";
    line.appendChild(document.createElement("span"));
  }
  function show(b, state, left) {
    var countdown = b.el.querySelector(".countdown");
    if (state !== b.state) {
      if (b.state) b.el.classList.remove(b.state);
      if (state) b.el.classList.add(state);
      b.state = state;
    }
    if (!state) { if (countdown) countdown.remove(); return; }
    if (!countdown) {
      countdown = document.createElement("span");
      countdown.className = "countdown";
      countdown.innerHTML = "<span class=\"sr\"></span><span class=\"left\"></span>";
      b.el.appendChild(countdown);
    }
    var words = state === "on-air" ? "放送中、終わるまで" : "始まるまで";
    if (countdown.firstChild.textContent !== words) countdown.firstChild.textContent = words;
    countdown.lastChild.textContent = clock(left);
  }
  function update() {
    var now = new Date();
    var today = dayOf(now.getFullYear(), now.getMonth() + 1, now.getDate());
    var n = now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
    var listed = [];
    (byDay[today] || []).forEach(function (b) {
      if (b.end > n) listed.push([b, b.start >= n ? "coming" : "on-air", b.start >= n ? b.start - n : b.end - n]);
    });
    (byDay[today + 1] || []).forEach(function (b) {
      if (b.start < boundary) listed.push([b, "coming", b.start - n + daySeconds]);
    });
    shown.forEach(function (b) { b.keep = false; });
    listed.forEach(function (entry) { entry[0].keep = true; show(entry[0], entry[1], entry[2]); });
    shown.forEach(function (b) { if (!b.keep) show(b, "", 0); });
    shown = listed.map(function (entry) { return entry[0]; });
    var night = n < boundary, column = columns[night ? today - 1 : today];
    for (var c in columns) columns[c].classList.toggle("today", columns[c] === column);
    if (column) {
      line.style.setProperty("--top", n - boundary + (night ? daySeconds : 0));
      line.firstChild.textContent = two(now.getHours()) + ":" + two(now.getMinutes());
      var body = column.querySelector(".body");
      if (line.parentNode !== body) body.appendChild(line);
    } else if (line.parentNode) {
      line.parentNode.removeChild(line);
    }
    setTimeout(update, 1000 - now.getMilliseconds());
  }
  update();
})();
)";

// Pads on the left to at least two characters and shortens nothing: 5 gives "05" and 12 stays
// "12".
std::string two_digits(int n) {
  std::string text = std::to_string(n);
  return text.size() < 2 ? '0' + text : text;
}

// "2026-12-18".
std::string iso_date(std::int64_t day) {
  // The page's script splits this text at the hyphens and turns it back into a day number, so the
  // order of year, month, day and the separator must match its dayOfText.
  const civil_date date = civil_from_days(day);
  return std::to_string(date.year) + '-' + two_digits(date.month) + '-' + two_digits(date.day);
}

// "12/18(金)".
std::string column_heading(std::int64_t day) {
  // Month and day go unpadded here, unlike in iso_date: 3 January 2027 reads "1/3(日)".
  const civil_date date = civil_from_days(day);
  return std::to_string(date.month) + '/' + std::to_string(date.day) + '(' +
         weekday_kanji[weekday_of(day)] + ')';
}

// `part` of `whole` in percent with four decimals ("12.3457%"), in integers,
// so that every system writes the same page. A block's place and size are
// shares of its column, which print scales as a whole; a browser works out
// plain percentages faster than custom properties in every block.
std::string percent(std::int64_t part, std::int64_t whole) {
  // Works at twice the precision wanted, then adds 1 and halves, which rounds to the nearest: 2 of
  // 3 gives 1333333, then 666667, so "66.6667%". The product needs 64 bits, since a part of 86400
  // seconds already makes 172800000000. `whole` must not be 0; the callers pass the span, at least
  // grid_day, or a lane count.
  const std::int64_t tenths_of_thousandths = (part * 2000000 / whole + 1) / 2;
  std::string decimals = std::to_string(tenths_of_thousandths % 10000);
  // The remainder drops its leading zeros as text, so they are put back: 1 of 86400 gives 12,
  // which becomes "0012" and so "0.0012%". For a part of 0 or more it has at most four digits, so
  // the subtraction can't wrap round.
  decimals.insert(0, 4 - decimals.size(), '0');
  return std::to_string(tenths_of_thousandths / 10000) + '.' + decimals + '%';
}

// What kiro shows of an airing at `now`: the line of its own weekday on that
// day, or the coming night's line the day before.
entry_status status_of(const programme_entry& p, const week_block& block, const local_moment& now) {
  // The line's own weekday is compared, not the column the block stands in. A Saturday line at
  // 00:30:00 stands in Friday's column, yet from Saturday 00:00 on it is today's line and takes
  // this branch.
  if (block.written_day == now.day) return status_at(p, 0, now.second);
  // The evening before, that same line belongs to the coming night: on Friday its written_day is
  // one ahead, and 1800 seconds is before the boundary. A Saturday line at 19:00:00 fails the
  // second test and gets no status on Friday. The script's update() applies the same two cases, so
  // a change here needs one there.
  if (block.written_day == now.day + 1 &&
      seconds_of_day(p.start_hour, p.start_minute, p.start_second) < day_boundary)
    return status_at(p, 1, now.second);
  // Blocks of other days get a default status, without status_at being asked.
  return {};
}

}  // namespace

// Converts first and escapes afterwards, one byte at a time. That works on UTF-8 because the bytes
// of a multi-byte character are all 0x80 or above, so none can be mistaken for a character to be
// escaped.
std::string html_text(std::string_view sjis) {
  const std::string utf8 = cp932_to_utf8(sjis);
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // characters below, turning each byte of a Japanese character into 〓. The unsigned copy
    // prevents that.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Tabs and line breaks count as control characters too, so a text stays on one line in the
        // page.
        if (byte < 0x20 || byte == 0x7f)
          out += "\xe3\x80\x93";  // 〓
        else
          out += c;
    }
  }
  return out;
}

// Builds the page in one pass, from top to bottom. The loops before the first output collect what
// the later parts look up: colours, converted titles and names, and the size to reserve.
std::string week_page(const channel_table& channels, const programme_table& programmes,
                      std::int64_t from_day, const local_moment& written) {
  const week_layout layout = lay_out_week(programmes, from_day);

  // Each channel's colour, by its first line in kiro.chn.
  std::unordered_map<short, int> colour_of;
  // emplace leaves an existing key alone, so a number listed twice keeps the colour of its first
  // line. Colours come round again after twelve lines: the line at index 12 shares c0 with the one
  // at index 0.
  for (std::size_t i = 0; i < channels.entries.size(); ++i)
    colour_of.emplace(channels.entries[i].number, static_cast<int>(i % palette_size));
  // Returns the class names that page_style defines: "c0" to "c11", or "cu" for a number not in
  // kiro.chn.
  const auto colour_class = [&](short number) {
    const auto found = colour_of.find(number);
    return std::string(found == colour_of.end() ? "cu" : "c") +
           (found == colour_of.end() ? "" : std::to_string(found->second));
  };
  // A title is converted once however many airings it has.
  std::vector<std::string> titles(programmes.entries.size());
  // Filled for every channel that has a block in this week. The names.at calls below rely on that,
  // and the legend uses it to tell which channels to show.
  std::unordered_map<short, std::string> names;
  bool undefined_in_week = false;
  for (const week_block& block : layout.blocks) {
    const programme_entry& p = programmes.entries[block.line];
    // An empty string marks a title not converted yet. The vector is indexed by line, as the
    // blocks are, and isn't resized, so references into it stay good while the page is written.
    if (titles[block.line].empty()) titles[block.line] = html_text(title_of(programmes, p));
    if (!names.count(p.channel)) names.emplace(p.channel, html_text(channel_name(channels, p.channel)));
    undefined_in_week = undefined_in_week || !colour_of.count(p.channel);
  }

  // The seventh day is from_day + 6. The year printed with this range is that of the first day, so
  // a week from 2026-12-28 is headed 2026年 12/28(月)〜1/3(日).
  const std::string range = column_heading(from_day) + "〜" + column_heading(from_day + 6);
  const civil_date first = civil_from_days(from_day);
  // Room for the whole page at once, more than it can take: a page that grew
  // by copies would hold twice its bytes at the last. Pages never written to
  // cost no memory.
  std::size_t room = 64 * 1024 + page_style.size() + page_script.size();
  for (const auto& [number, name] : names) room += 64 + name.size();
  // Title and name are counted twice, because each block writes them once in its title attribute
  // and once in its text. The 1024 is for the markup around them; whoever adds to a block's markup
  // should check that it still fits.
  for (const week_block& block : layout.blocks)
    room += 1024 + 2 * (titles[block.line].size() +
                        names.at(programmes.entries[block.line].channel).size());
  std::string page;
  page.reserve(room);
  // The policy forbids all loading and then admits inline styles and scripts, which the page needs
  // for its style and script elements and for the style attribute on each block. The data: icon
  // gives the browser one in place, where it would otherwise ask for a favicon.
  page += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
          "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
          "<link rel=\"icon\" href=\"data:,\">\n<title>番組表 ";
  page += std::to_string(first.year) + "年 " + range + "</title>\n<style>\n";
  // HTML doesn't decode character references inside a style element, so the text goes in unescaped
  // and must not contain that element's end tag.
  page += page_style;
  page += "</style>\n</head>\n<body>\n<h1>番組表 " + std::to_string(first.year) + "年 " + range +
          "</h1>\n<ul class=\"legend\" aria-label=\"チャンネル\">\n";
  // The channels of the week's airings, each number once, as kiro.chn orders them.
  std::unordered_set<short> in_legend;
  // Walks kiro.chn rather than `names`, whose hash order is no order to show. The first test
  // passes over channels without an airing this week, the second a number already listed.
  for (const channel_entry& channel : channels.entries) {
    if (!names.count(channel.number) || !in_legend.insert(channel.number).second) continue;
    page += "<li><span class=\"swatch " + colour_class(channel.number) + "\"></span>" +
            names.at(channel.number) + "</li>\n";
  }
  // All numbers missing from kiro.chn share this one entry, after the named channels.
  if (undefined_in_week) page += "<li><span class=\"swatch cu\"></span>Undefined</li>\n";
  page += "</ul>\n<p class=\"key\"><span class=\"on-air\"><span class=\"left\">00:24:00</span></span>"
          "放送中、終わるまで <span class=\"coming\"><span class=\"left\">05:30:00</span></span>"
          "始まるまで <span class=\"mark\">同時</span>同じ時間にほかの番組</p>\n";

  // The broadcast day of the moment written, and how far into it that is.
  const bool night = written.second < day_boundary;
  // Before 04:30:00 the broadcast day is still that of the date before. Saturday 01:00 is second
  // 3600, so the column is Friday's and now_top is 3600 - 16200 + 86400 = 73800, that is 20:30
  // down. With a from_day in some other week this falls outside 0 to 6; it then equals no column,
  // and the page has neither a highlighted day nor a line of now. The script repeats this
  // arithmetic with its own copies of both constants.
  const std::int64_t written_column = written.day - (night ? 1 : 0) - from_day;
  const int now_top = written.second - day_boundary + (night ? grid_day : 0);

  // --span is set on the element around the hours and all seven columns, so they share one height
  // and the hours line up with the blocks.
  page += "<div class=\"scroll\">\n<div class=\"week\" style=\"--span:" + std::to_string(layout.span) +
          "\">\n<div class=\"hours\" aria-hidden=\"true\"><div class=\"head\"></div><div class=\"scale\">";
  // 5 is the first full hour below the top, at 1800 seconds. A span of one day ends with 28, at
  // 84600, and one of two days with 52; the hours don't start again at 0.
  for (int hour = 5; (hour * 3600 - day_boundary) < layout.span; ++hour)
    page += "<span style=\"--at:" + std::to_string(hour * 3600 - day_boundary) + "\">" +
            std::to_string(hour) + "</span>";
  page += "</div></div>\n";

  // One iterator runs through all seven columns and is never reset. It relies on lay_out_week
  // ordering the blocks by column: a block out of order would stop the inner loop and leave out
  // those after it.
  auto block = layout.blocks.begin();
  for (int column = 0; column < 7; ++column) {
    const std::int64_t day = from_day + column;
    const std::string heading = column_heading(day);
    // The script finds a column by this data-date, the date of the broadcast day. It can be a day
    // earlier than the data-date on a block inside it.
    page += "<section class=\"day" + std::string(column == written_column ? " today" : "") +
            "\" data-date=\"" + iso_date(day) + "\" aria-label=\"" + heading + "\">\n<h2>" +
            heading + "</h2>\n<div class=\"body\">\n<ol class=\"slots\">\n";
    for (; block != layout.blocks.end() && block->column == column; ++block) {
      const programme_entry& p = programmes.entries[block->line];
      // Taken at the moment of writing, so the page shows a right state before its script runs.
      // The script then reads the on-air and coming classes back as its starting point.
      const entry_status status = status_of(p, *block, written);
      const std::string& title = titles[block->line];
      const std::string& name = names.at(p.channel);
      const std::string times = listed_times(p);
      // The script collects its blocks by the class "programme" and the stylesheet positions them
      // by it, so every block must carry it.
      page += "<li class=\"programme " + colour_class(p.channel);
      if (block->lanes > 1) page += " overlap";
      if (block->cut) page += " cut";
      if (status.state == air_state::on_air) page += " on-air";
      if (status.state == air_state::coming) page += " coming";
      // data-date is the date of the line's own weekday, not the column's, because the script
      // compares it with today's date and counts data-start from that day's midnight. The title
      // and name were escaped by html_text, quotes included, so neither can end the attribute they
      // stand in. Top and height are shares of the whole span: 19:30:00 is 54000 seconds down,
      // 62.5000% of a plain day.
      page += "\" data-day=\"" + std::to_string(weekday_of(block->written_day) + 1) +
              "\" data-start=\"" + clock_text(p.start_hour, p.start_minute, p.start_second) +
              "\" data-end=\"" + clock_text(p.end_hour, p.end_minute, p.end_second) +
              "\" data-channel=\"" + std::to_string(p.channel) + "\" data-date=\"" +
              iso_date(block->written_day) + "\" title=\"" + title + " " + name + " " + times +
              "\" style=\"top:" + percent(block->top, layout.span) +
              ";height:" + percent(block->length, layout.span);
      // Lane 1 of 2 gets left 50.0000% and width 50.0000%. A block alone in its time keeps the
      // stylesheet's full width.
      if (block->lanes > 1)
        page += ";left:" + percent(block->lane, block->lanes) + ";width:" + percent(1, block->lanes);
      page += "\"><b>" + title + "</b><span class=\"channel\">" + name +
              "</span><span class=\"times\">" + times + "</span>";
      if (block->lanes > 1) page += "<span class=\"mark\">同時</span>";
      // The script reaches the two inner spans as firstChild and lastChild of the countdown and
      // builds the same pair itself when one is missing. Whitespace before the first or after the
      // last would become a text node and be taken for a span.
      if (status.state == air_state::on_air)
        page += "<span class=\"countdown\"><span class=\"sr\">放送中、終わるまで</span><span "
                "class=\"left\">" + listed_countdown(status.countdown) + "</span></span>";
      if (status.state == air_state::coming)
        page += "<span class=\"countdown\"><span class=\"sr\">始まるまで</span><span "
                "class=\"left\">" + listed_countdown(status.countdown) + "</span></span>";
      page += "</li>\n";
    }
    page += "</ol>\n";
    // The line stands inside the column's body, after the list, since its top is measured from
    // there. The script looks for this element and moves it to another column when the broadcast
    // day changes, or makes one if the page has none.
    if (column == written_column) {
      const int second = written.second;
      // The label is clock time, not 30-hour time: second 3600 is written "01:00", although the
      // line stands 20:30 down. The script takes the label as the line's first child.
      page += "<div class=\"now\" style=\"--top:" + std::to_string(now_top) + "\"><span>" +
              two_digits(second / 3600) + ":" + two_digits(second / 60 % 60) + "</span></div>\n";
    }
    page += "</div>\n</section>\n";
  }
  // The script comes after the grid because it looks up blocks and columns as soon as it runs;
  // placed earlier, it would find none.
  page += "</div>\n</div>\n<script>\n";
  // Goes in unescaped like the styles, so it must not contain the script element's end tag.
  page += page_script;
  page += "</script>\n</body>\n</html>\n";
  return page;
}
