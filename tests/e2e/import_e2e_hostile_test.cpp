// End-to-end tests: the real kiro-import on hostile guides, odd folders and unlucky moments.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "e2e_support.h"
#include "gzip_support.h"

namespace fs = std::filesystem;

namespace {

// kiro-import beside a copy of kiro, run on Wednesday 16 December 2026 in Tokyo.
struct import_setup {
  // Must stay declared before importer: members are initialised in declaration order, and the
  // constructor builds importer from kiro.folder().
  installed kiro;
  std::string importer;
  import_setup() : importer(kiro.folder() + "/kiro-import") {
    fs::copy_file(KIRO_IMPORT_BINARY, importer);
  }
  std::string path(const std::string& name) const { return kiro.folder() + "/" + name; }
  // The folder is always given: a kiro that PATH finds elsewhere must not draw the files there.
  launch how(std::vector<std::string> args, std::vector<std::string> env = {}) const {
    // The folder goes last, after the guides, so callers pass options and guides but never a
    // folder of their own.
    args.push_back(kiro.folder());
    launch how{importer, std::move(args), kiro.folder()};
    how.now = "2026-12-16 12:00:00";
    // The caller's settings go in ahead of the defaults pushed below, so a name such as LC_ALL can
    // be there twice. The EUC-JP case of ArgumentsMessagesAndTheSummary depends on the caller's
    // value being the one that takes effect, so keep this order.
    how.env = std::move(env);
    how.env.push_back("LC_ALL=C.UTF-8");
    how.env.push_back("TZ=Asia/Tokyo");
    return how;
  }
  outcome import(std::vector<std::string> args, std::vector<std::string> env = {}) const {
    return run_program(how(std::move(args), std::move(env)));
  }
  // kiro on Friday 18 December at 19:30 in Tokyo.
  outcome list() const {
    // No time is set here, unlike in how(): the moment is the one a launch has by default. Tests
    // that look for a friday_evening title need it to fall between 19:00 and 20:00 on that Friday.
    launch how{kiro.program, {}, kiro.folder()};
    how.env = {"TZ=Asia/Tokyo"};
    return run_program(how);
  }
  outcome check() const {
    return run_program({KIRO_CHECK_BINARY, {kiro.folder()}, kiro.folder()});
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kiro.folder()))
      names.push_back(entry.path().filename().string());
    // A directory is read in no fixed order, so the names are sorted before tests compare them
    // with a written-out list. Hidden names are in it too, which is how a leftover temporary file
    // shows up.
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string programme(const std::string& start, const std::string& stop, const std::string& title,
                      const std::string& channel = "c") {
  // An empty stop leaves the attribute out altogether rather than writing stop="". The title goes
  // in as it is, without escaping, so it must hold no raw < or &.
  return "<programme start=\"" + start + "\"" + (stop.empty() ? "" : " stop=\"" + stop + "\"") +
         " channel=\"" + channel + "\"><title>" + title + "</title></programme>\n";
}

std::string guide_of(const std::string& programmes) {
  // Declares the single channel "c", named GTV. The programmes passed in should keep the default
  // channel of programme() to belong to it.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
         "<channel id=\"c\"><display-name>GTV</display-name></channel>\n" +
         programmes + "</tv>\n";
}

// Friday 19:00 to 20:00 in Tokyo, which kiro lists as on the air at 19:30.
std::string friday_evening(const std::string& title) {
  return programme("20261218190000 +0900", "20261218200000 +0900", title);
}

// A .gz of `head`, then `repeat` copies of `body`, then `tail`, made without
// ever holding the whole text.
void write_gzip(const std::string& path, const std::string& head, const std::string& body,
                std::size_t repeat, const std::string& tail) {
  std::ofstream file(path, std::ios::binary);
  // A gzip file may be several members one after another, and it unpacks to their texts joined. So
  // body is compressed once and its member repeated: 20 copies of a 16 MiB body make 320 MiB of
  // text from a small file. The stream closes on return, so callers can measure the file at once.
  file << gzip_member(head);
  const std::string member = gzip_member(body);
  for (std::size_t i = 0; i < repeat; ++i) file << member;
  file << gzip_member(tail);
}

TEST(ImportHostile, WhatItWritesKiroReadsAsMeant) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::string listed;  // what kiro's listing must hold, in Shift_JIS
  } cases[] = {
      // 270 titles of 1 MiB: their whole text would pass the 256 MiB kiro reads.
      {"huge titles", {}, std::string(40, 'x') + "(GTV"},
      // A title that is only U+FEFF, first in a UTF-8 kiro.prg, is no byte-order mark.
      {"U+FEFF title", {"--utf8"}, sjis("無題")},
      // News縺ｱ in Shift_JIS is 4e 65 77 73 e3 81 b1, valid UTF-8 for Newsぱ.
      {"Shift_JIS that reads as UTF-8", {}, "News\xe3\x81\xb1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    import_setup setup;
    const std::string what = c.what;
    if (what == "huge titles") {
      // The 1 MiB title is compressed once and the same member is written for each of the 270
      // programmes, so the test itself stays quick and small.
      const std::string title = gzip_member(std::string(1 << 20, 'x'));
      std::ofstream guide(setup.path("guide.xml.gz"), std::ios::binary);
      guide << gzip_member("<?xml version=\"1.0\"?>\n<tv><channel id=\"c\"><display-name>GTV"
                           "</display-name></channel>\n");
      for (int i = 0; i < 270; ++i) {
        char start[32];
        // One programme a minute from 19:00: i = 0 gives 19:00, i = 75 gives 20:15 and i = 269
        // gives 23:29. All stop at 23:59, so those that start by 19:30 are on the air when list()
        // runs.
        std::snprintf(start, sizeof start, "20261218%02d%02d00 +0900", 19 + i / 60, i % 60);
        const std::string whole = programme(start, "20261218235900 +0900", "@");
        // The @ only marks where the title belongs. The programme is cut there, and the compressed
        // title goes between the two halves as a member of its own.
        const std::size_t at = whole.find('@');
        guide << gzip_member(whole.substr(0, at)) << title << gzip_member(whole.substr(at + 1));
      }
      guide << gzip_member("</tv>\n");
    } else {
      const std::string title = what == "U+FEFF title" ? "\xef\xbb\xbf" : "News縺ｱ";
      // A lone U+FEFF cannot be shown as a title, and the case expects 無題 in its place. Without
      // --utf8, as in the third case, the files are expected to be read back as Shift_JIS even
      // though the title's bytes would pass as UTF-8.
      setup.kiro.put("guide.xml.gz", gzip_member(guide_of(friday_evening(title))));
    }
    std::vector<std::string> args = c.options;
    for (const char* arg : {"--from", "2026-12-14", "guide.xml.gz"}) args.push_back(arg);
    const outcome imported = setup.import(args);
    ASSERT_EQ(imported.status, 0) << imported.err;
    // kiro-check looks at the written pair before kiro lists it, so a failure tells a badly
    // written file from one that is merely listed otherwise than expected.
    const outcome checked = setup.check();
    EXPECT_EQ(checked.status, 0) << checked.out;
    const outcome listed = setup.list();
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find(c.listed), std::string::npos) << listed.out;
  }
}

TEST(ImportHostile, MemoryAndTimeStayBoundedWhateverTheGuide) {
  {
    SCOPED_TRACE("one title of 320 MiB from a small .gz");
    import_setup setup;
    write_gzip(setup.path("guide.xml.gz"),
               "<tv><channel id=\"c\"><display-name>GTV</display-name></channel>"
               "<programme start=\"20261218190000 +0900\" stop=\"20261218200000 +0900\" "
               "channel=\"c\"><title>",
               std::string(16 << 20, 'x'), 20, "</title></programme></tv>\n");
    // Confirms that the input really is small: under 1 MiB on disk for 320 MiB of text.
    EXPECT_LT(fs::file_size(setup.path("guide.xml.gz")), 1u << 20);
    launch how = setup.how({"--from", "2026-12-14", "guide.xml.gz"});
    // The sanitizers need address space far beyond any limit.
    if (!sanitized_build) how.memory_limit = std::size_t{256} << 20;
    how.timeout_seconds = 60;
    const outcome imported = run_program(how);
    EXPECT_EQ(imported.status, 0) << imported.err;
    // Forty x's are enough to look for: a listing gives a title a column of 40 bytes, however long
    // it was in the guide.
    EXPECT_NE(setup.list().out.find(std::string(40, 'x')), std::string::npos);
  }
  {
    SCOPED_TRACE("320,000 programmes without a stop, at one start");
    import_setup setup;
    std::string programmes;
    // All of these share one start, channel and title and have no stop. Work that compared each
    // with all the others would take about 10^11 steps, far more than the 15 seconds below allow.
    for (int i = 0; i < 320000; ++i) programmes += programme("20261218190000 +0900", "", "t");
    programmes += programme("20261218200000 +0900", "20261218210000 +0900", "u");
    setup.kiro.put("guide.xml", guide_of(programmes));
    launch how = setup.how({"--from", "2026-12-14", "guide.xml"});
    how.timeout_seconds = 15;
    const outcome imported = run_program(how);
    EXPECT_EQ(imported.status, 0) << imported.err;
    // 320,000 equal programmes plus the last one make 320,001 read and 320,001 kept, but only 2
    // lines written: the equal ones become a single line.
    EXPECT_NE(imported.err.find("読んだ番組 320001、残した番組 320001、書いた行 2"), std::string::npos)
        << imported.err;
  }
}

TEST(ImportHostile, WhatAGuideCanGrowIsBoundedAsItStreams) {
  const std::string x_mib(1 << 20, 'x');
  // What is expected to remain of a 512 MiB id: its first 1,024 bytes. The channel in that case
  // has no display-name, so the cut id also serves as its name in kiro.chn.
  const std::string id_cut(1024, 'x');
  const std::string start = "<programme start=\"20261218190000 +0900\" stop=\"20261218200000 +0900\" ";
  const struct {
    const char* what;
    std::string head, body;
    // The number of times body is repeated. It is a size in MiB only where body is x_mib;
    // elsewhere it multiplies 50,000 names by 400 to make 20 million, or 10,000 tags by 1,000 to
    // make 10 million.
    std::size_t mib;
    // Text after the repeated body. It is empty for the nested elements, since the import is
    // expected to stop at the 257th open element: <tv> takes columns 1 to 4 and 255 <a> tags take
    // 765 more, so the next tag starts at column 770, as the message says.
    std::string tail;
    int status;
    std::string chn;  // kiro.chn's first line, or the message
  } cases[] = {
      {"a channel id of 512 MiB, and the programme's channel too",
       "<tv><channel id=\"", x_mib, 512, "\"/>" + start + "channel=\"" + id_cut + "\"><title>T</title></programme></tv>",
       0, "1 " + id_cut + " #kiro-import\n"},
      {"an attribute of 512 MiB that nothing reads",
       "<tv><channel id=\"c\"><display-name>GTV</display-name></channel>" + start + "x=\"", x_mib, 512,
       "\" channel=\"c\"><title>T</title></programme></tv>", 0, "1 GTV #kiro-import\n"},
      {"20 million display names of one channel",
       "<tv><channel id=\"c\"><display-name>GTV</display-name>",
       [] { std::string names; for (int i = 0; i < 50000; ++i) names += "<display-name>n</display-name>"; return names; }(),
       400, "</channel>" + start + "channel=\"c\"><title>T</title></programme></tv>", 0, "1 GTV #kiro-import\n"},
      {"a comment of 512 MiB", "<tv><!--", x_mib, 512, "--></tv>", 1,
       "guide.xml.gz:1:5: 番組表が大きすぎます（ここから始まるタグや注釈が 1 MiB をこえます）。何も書いていません。\n"},
      {"elements nested 10 million deep", "<tv>",
       [] { std::string open; for (int i = 0; i < 10000; ++i) open += "<a>"; return open; }(), 1000, "", 1,
       "guide.xml.gz:1:770: 番組表が大きすぎます（要素の入れ子が 256 をこえます）。何も書いていません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    import_setup setup;
    // These lines end in a bare LF, and the line the import adds is expected to end the same way.
    // Where a test has a kiro.chn with CRLF, or none at all, the added line ends in CRLF.
    setup.kiro.put("kiro.chn", "9 mine\n;END\n");
    write_gzip(setup.path("guide.xml.gz"), c.head, c.body, c.mib, c.tail);
    EXPECT_LT(fs::file_size(setup.path("guide.xml.gz")), 2u << 20);
    launch how = setup.how({"--from", "2026-12-14", "guide.xml.gz"}, {"LC_ALL=C.UTF-8"});
    if (!sanitized_build) how.memory_limit = std::size_t{256} << 20;
    how.timeout_seconds = 120;
    const outcome imported = run_program(how);
    EXPECT_EQ(imported.status, c.status) << imported.err;
    if (c.status == 0) {
      // The user's line stays first and the import's comes right after it. Number 9 is taken, and
      // the new channel gets 1.
      EXPECT_TRUE(read_bytes(setup.path("kiro.chn")).starts_with("9 mine\n" + c.chn)) << imported.err;
    } else {
      EXPECT_EQ(imported.err, c.chn);
      // A guide refused partway through must leave the old file byte for byte, so nothing may be
      // put in place before the guide has been read to its end.
      EXPECT_EQ(read_bytes(setup.path("kiro.chn")), "9 mine\n;END\n");
    }
  }
}

TEST(ImportHostile, EveryFailureIsAJapaneseMessageNeverAnAbort) {
  // A system without iconv's modules: nothing converts, not even the help.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--from", "2026-12-14", "guide.xml"}}) {
    SCOPED_TRACE(args.front());
    import_setup setup;
    setup.kiro.put_example();
    setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
    // put_example() has laid down a pair; this copy shows afterwards that the failed run left
    // kiro.prg alone.
    const std::string prg = read_bytes(setup.path("kiro.prg"));
    launch how = setup.how(args);
    // The environment is replaced as a whole, because LD_PRELOAD has to name the clock library and
    // the iconv shim together. The sanitizer options are then added back by hand, since env_alone
    // keeps the run from having anything but this list.
    how.env = {"LC_ALL=C", "TZ=Asia/Tokyo", "PATH=/usr/bin:/bin",
               "LD_PRELOAD=" KIRO_FAKETIME_LIB ":" KIRO_NO_ICONV_SHIM, "FAKETIME=2026-12-16 12:00:00"};
    for (const std::string& option : sanitizer_env()) how.env.push_back(option);
    how.env_alone = true;
    const outcome result = run_program(how);
    EXPECT_EQ(result.status, 1);
    // The text is expected in Shift_JIS although the program can convert nothing at this point, so
    // it must have these bytes at hand without calling iconv.
    EXPECT_EQ(result.err, sjis("kiro-import: メモリが足りないか、文字コードを変換できないため、続けられません。"
                               "kiro.chn と kiro.prg は変えていません。\n"));
    EXPECT_EQ(read_bytes(setup.path("kiro.prg")), prg);
  }
}

TEST(ImportHostile, TheCurrentPairMustBeFilesAndBackupsNeverFollowALink) {
  temp_dir elsewhere;
  // Stands for a file outside the folder that the link points to. Mode 0600 makes it private, so a
  // backup that copied its content would spread it.
  elsewhere.write("secret", "root:x:0:0\n");
  ::chmod((elsewhere.prefix() + "secret").c_str(), 0600);
  const struct {
    const char* what;
    // Puts something odd at the path of kiro.chn. It runs after kiro.prg is written, so each case
    // has an ordinary kiro.prg beside an unusual kiro.chn.
    std::function<void(const std::string& chn)> make;
    std::string message;  // empty: imported, with the link itself as kiro.chn~
  } cases[] = {
      {"a link to a private file", [&](const std::string& chn) { fs::create_symlink(elsewhere.prefix() + "secret", chn); }, ""},
      {"a link to /dev/zero", [](const std::string& chn) { fs::create_symlink("/dev/zero", chn); },
       "kiro.chn: 普通のファイルではありません（デバイス、FIFO など）。何も変えていません。\n"},
      {"a FIFO", [](const std::string& chn) { ::mkfifo(chn.c_str(), 0644); },
       "kiro.chn: 普通のファイルではありません（デバイス、FIFO など）。何も変えていません。\n"},
      {"a dangling link", [](const std::string& chn) { fs::create_symlink("/nonexistent/kiro.chn", chn); },
       "kiro.chn: リンク先のないシンボリックリンクです。何も変えていません。\n"},
      {"a folder", [](const std::string& chn) { fs::create_directory(chn); },
       "kiro.chn: ファイルではなくフォルダです。何も変えていません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    import_setup setup;
    setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
    setup.kiro.put("kiro.prg", "old 1 ooooooo 10:00:00-11:00:00\r\n;END\r\n");
    c.make(setup.path("kiro.chn"));
    // The whole pair: a kiro.chn kiro cannot read has no lines to keep.
    launch how = setup.how({"--replace", "--from", "2026-12-14", "guide.xml"});
    // Reading /dev/zero never ends, and opening a FIFO for reading waits for a writer that does
    // not come. The time limit turns such a hang into a failure.
    how.timeout_seconds = 10;
    const outcome result = run_program(how);
    if (c.message.empty()) {
      EXPECT_EQ(result.status, 0) << result.err;
      // The link itself is kept, never a copy of what it points to.
      ASSERT_TRUE(fs::is_symlink(setup.path("kiro.chn~")));
      EXPECT_EQ(fs::read_symlink(setup.path("kiro.chn~")), elsewhere.prefix() + "secret");
      // The new kiro.chn is a file in its own right. Writing through the link instead would have
      // overwritten the file it points to.
      EXPECT_FALSE(fs::is_symlink(setup.path("kiro.chn")));
      EXPECT_EQ(read_bytes(setup.path("kiro.prg~")), "old 1 ooooooo 10:00:00-11:00:00\r\n;END\r\n");
      continue;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(read_bytes(setup.path("kiro.prg")), "old 1 ooooooo 10:00:00-11:00:00\r\n;END\r\n");
    // No ~ file may appear for either half: the check of kiro.chn has to come before the backup of
    // kiro.prg, or a refused import would already have changed the folder.
    EXPECT_FALSE(fs::exists(setup.path("kiro.chn~")));
    EXPECT_FALSE(fs::exists(setup.path("kiro.prg~")));
  }
}

TEST(ImportHostile, ImportsIntoOneFolderTakeTurns) {
  import_setup setup;
  setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
  // Another writer holds the folder for a second, then writes its own kiro.chn.
  launch holder{"/usr/bin/flock",
                {setup.kiro.folder(), "/bin/sh", "-c",
                 "touch held; sleep 1; printf '9 other\\r\\n;END\\r\\n' > kiro.chn"},
                setup.kiro.folder()};
  // The script needs nothing from the test's own environment but a PATH to find touch, sleep and
  // printf.
  holder.env_alone = true;
  holder.env = {"PATH=/usr/bin:/bin"};
  // The holder runs on a thread of its own so that the import can start while the lock is held.
  // The file named held appears only once flock has the lock, so the loop below cannot let the
  // import go first.
  std::thread holding([&] { run_program(holder); });
  while (!fs::exists(setup.path("held"))) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const outcome imported = setup.import({"--from", "2026-12-14", "guide.xml"});
  // Joined before anything is checked: a std::thread destroyed while still joinable ends the whole
  // process.
  holding.join();
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The import went after the other writer: it kept the line that one wrote.
  EXPECT_EQ(read_bytes(setup.path("kiro.chn")), "9 other\r\n1 GTV #kiro-import\r\n;END\r\n");
  // The backup holds the other writer's line, which shows that the import read kiro.chn after its
  // turn came and not before it began to wait.
  EXPECT_EQ(read_bytes(setup.path("kiro.chn~")), "9 other\r\n;END\r\n");
}

TEST(ImportHostile, BackupsAreThePairReplacedAndLeftoversGo) {
  import_setup setup;
  setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
  // A kiro.chn alone, the ~ pair of an older run, and what a killed import left.
  setup.kiro.put("kiro.chn", "5 only\r\n;END\r\n");
  setup.kiro.put("kiro.chn~", "1 older\r\n;END\r\n");
  setup.kiro.put("kiro.prg~", "older 1 ooooooo 10:00:00-11:00:00\r\n;END\r\n");
  // The two leftovers end in a dot and six characters, like mkstemp names; .kiro.prg.keep ends in
  // four and must be left where it is.
  setup.kiro.put(".kiro.prg.Ab12Cd", std::string(1 << 20, 'x'));
  setup.kiro.put(".kiro.chn~.zZ9yY8", "x");
  setup.kiro.put(".kiro.prg.keep", "not ours");
  const outcome imported = setup.import({"--from", "2026-12-14", "guide.xml"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The ~ files must be the pair just replaced. Here that pair was a kiro.chn with no kiro.prg, so
  // the older kiro.prg~ has to go as well: kept, it would stand beside a kiro.chn~ from another
  // time. That is why the list below has no kiro.prg~.
  EXPECT_EQ(read_bytes(setup.path("kiro.chn~")), "5 only\r\n;END\r\n");
  EXPECT_EQ(setup.files(), (std::vector<std::string>{".kiro.prg.keep", "guide.xml", "kiro",
                                                     "kiro-import", "kiro.chn", "kiro.chn~",
                                                     "kiro.prg"}));
}

// A guide whose channel and titles all carry `mark`, a programme every
// quarter hour of the week, so that an import takes long enough to be killed
// at any point of it.
std::string marked_guide(const std::string& mark) {
  // Seven days of 19 hours with four starts each make 532 programmes.
  std::string programmes;
  for (int day = 14; day <= 20; ++day)
    for (int hour = 5; hour < 24; ++hour)
      for (const char* minute : {"00", "15", "30", "45"}) {
        // The hour is padded here because the time format needs two digits: day 14, hour 5, minute
        // 15 gives 20261214051500 +0900. In the title it is left unpadded, as 515.
        const std::string at = "202612" + std::to_string(day) + (hour < 10 ? "0" : "") +
                               std::to_string(hour) + minute + "00 +0900";
        programmes += "<programme start=\"" + at + "\" channel=\"c\"><title>" + mark + " " +
                      std::to_string(hour) + minute + "</title></programme>\n";
      }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n<channel id=\"c\"><display-name>" +
         mark + "</display-name></channel>\n" + programmes + "</tv>\n";
}

// Which guide's mark a file holds ("" for none, "?" for more than one).
std::string mark_in(const std::string& bytes, const std::string& marks) {
  // Collects each mark that occurs at all. A file mixed from two guides gives two letters and so
  // "?", which no single mark can equal.
  std::string found;
  for (const char mark : marks)
    if (bytes.find(std::string("MARK") + mark) != std::string::npos) found += mark;
  return found.size() > 1 ? "?" : found;
}

// Imports killed outright at random moments: once the next import has run,
// the ~ pair is one pair, from the import killed or the one before it, and
// nothing of theirs is left. (A kill between two renames of the swap itself
// is rare here; ImportFiles.ASwapKilledAtAnyStepIsCompletedByTheNext stops
// one at each.)
TEST(ImportHostile, ImportsKilledAtRandomMomentsLeaveOnePair) {
  import_setup setup;
  const std::string marks = "ABCD";
  for (const char mark : marks)
    setup.kiro.put(std::string("guide") + mark + ".xml", marked_guide(std::string("MARK") + mark));
  // With --replace the whole pair is rewritten, so the files of a finished import carry the mark
  // of its guide alone.
  const auto import_args = [&](char mark) {
    return std::vector<std::string>{"--replace", "--from", "2026-12-14",
                                    std::string("guide") + mark + ".xml"};
  };
  // Two whole imports first, so that both a current pair and a ~ pair exist before the timed run.
  ASSERT_EQ(setup.import(import_args('A')).status, 0);
  ASSERT_EQ(setup.import(import_args('B')).status, 0);
  // kiro-import started as it is, without the frozen clock, output to nowhere.
  const auto start = [&](char mark) {
    // Started by hand rather than through run_program, because the test needs the child's pid to
    // kill it while it is running.
    const launch how = setup.how(import_args(mark));
    std::vector<std::string> args = {how.program};
    for (const auto& arg : how.args) args.push_back(arg);
    std::vector<char*> argv;
    // The pointers are taken only after args is complete, since a later push_back could move the
    // strings. The list must end in a null pointer for execv.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // Until execv the child is a copy of the test program. It leaves through _exit on any error,
    // so that it neither runs the test's exit handlers nor goes on with the test.
    if (child == 0) {
      if (::chdir(how.cwd.c_str()) != 0) ::_exit(127);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::setenv("TZ", "Asia/Tokyo", 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return child;
  };
  // How long a whole import takes here, to spread the kills over it.
  const auto started = std::chrono::steady_clock::now();
  // This run leaves A as the current pair, which is what before starts from.
  const pid_t first = start('A');
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // In microseconds. The sleep before each kill lies between half of this and all of it: for a run
  // of 20,000, from 10,000 to 20,000. The + 1 there keeps the divisor above zero.
  const auto whole = static_cast<unsigned>(std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::steady_clock::now() - started)
                                               .count());
  // A fixed seed gives the same series of random numbers each time, though the exact moment of a
  // kill still varies with the machine.
  std::mt19937 random(30);
  char before = 'A';
  for (int round = 0; round < 40; ++round) {
    // Round 0 starts with A current, kills C, then imports B: the ~ pair is C if the killed run
    // got as far as its swap, otherwise A. Round 1 starts with B, kills D, then imports A, which
    // leaves D or B. The killed mark always differs from the one before it, so the two outcomes
    // can be told apart.
    const char killed = round % 2 == 0 ? 'C' : 'D';
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = start(killed);
    // The swap comes at the end of a run: most kills fall near it.
    std::this_thread::sleep_for(std::chrono::microseconds(whole / 2 + random() % (whole / 2 + 1)));
    ::kill(child, SIGKILL);
    // Until this call collects it, an ended child keeps its pid, so the kill above cannot hit
    // another process. A child that ended before the signal came is reported as exited, not as
    // killed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool finished = WIFEXITED(status);
    if (finished) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // The next import, whole.
    const char whole_mark = round % 2 == 0 ? 'B' : 'A';
    ASSERT_EQ(setup.import(import_args(whole_mark)).status, 0);
    const std::string chn = mark_in(read_bytes(setup.path("kiro.chn~")), marks);
    const std::string prg = mark_in(read_bytes(setup.path("kiro.prg~")), marks);
    EXPECT_EQ(chn, prg) << "kiro.chn~ from " << chn << ", kiro.prg~ from " << prg;
    EXPECT_TRUE(chn == std::string(1, killed) || chn == std::string(1, before)) << chn;
    if (finished) {
      // A run that reached its end had put its own pair in place, so that pair, and not the
      // earlier one, must be what the next import backed up.
      EXPECT_EQ(chn, std::string(1, killed));
    }
    before = whole_mark;
    for (const auto& name : setup.files()) EXPECT_FALSE(name.starts_with(".")) << name;
  }
}

// A swap whose last rename fails and whose undoing then fails too (the disk
// giving out): the message names the file that still holds the older ~ file,
// and that file holds it.
TEST(ImportHostile, AFailedUndoNamesTheFileThatHoldsTheOlderBackup) {
  import_setup setup;
  setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
  setup.kiro.put_example();
  // Their texts differ from the example pair, so the checks below can tell the older backups from
  // a backup of the current files.
  setup.kiro.put("kiro.prg~", "older kiro.prg\r\n;END\r\n");
  setup.kiro.put("kiro.chn~", "older kiro.chn\r\n;END\r\n");
  launch how = setup.how({"--from", "2026-12-14", "guide.xml"});
  // The renames: kiro.chn~, kiro.prg~, kiro.chn, kiro.prg (the fourth fails), then
  // back kiro.chn, kiro.prg~ (the sixth fails), kiro.chn~.
  how.env = {"LC_ALL=C.UTF-8", "TZ=Asia/Tokyo", "PATH=/usr/bin:/bin", "KIRO_FAIL_RENAMES=4,6",
             "LD_PRELOAD=" KIRO_FAKETIME_LIB ":" KIRO_FAILING_RENAME_SHIM, "FAKETIME=2026-12-16 12:00:00"};
  // env_alone leaves out what the test process has, so the sanitizer options must be given again.
  for (const std::string& option : sanitizer_env()) how.env.push_back(option);
  how.env_alone = true;
  const outcome result = run_program(how);
  EXPECT_EQ(result.status, 1);
  std::string left;
  // The end of the temporary name is random, so the file is found by its start. The assertion
  // after the loop stops the test if there is none, as the later checks need the name.
  for (const auto& name : setup.files())
    if (name.starts_with(".kiro.prg~.")) left = name;
  ASSERT_NE(left, "") << result.err;
  EXPECT_EQ(read_bytes(setup.path(left)), "older kiro.prg\r\n;END\r\n");
  EXPECT_NE(result.err.find("元にも戻せませんでした"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(setup.kiro.folder() + "/" + left +
                            " に、元の kiro.prg~（ひとつ前の組の控え）が残っています。"
                            "次の kiro-import の前に、この名前を kiro.prg~ に戻してください。\n"),
            std::string::npos)
      << result.err;
  // The sixth rename failed but the seventh still ran: undoing goes on past a failure and puts
  // back whatever it can.
  EXPECT_EQ(read_bytes(setup.path("kiro.chn~")), "older kiro.chn\r\n;END\r\n");
}

TEST(ImportHostile, ASwapThatFailsIsUndone) {
  if (::geteuid() != 0) GTEST_SKIP() << "chattr +i needs root";
  import_setup setup;
  setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
  setup.kiro.put_example();
  const std::string chn = read_bytes(setup.path("kiro.chn"));
  const std::string prg = read_bytes(setup.path("kiro.prg"));
  // An immutable kiro.prg cannot be replaced: the last rename fails.
  const std::string prg_path = setup.path("kiro.prg");
  // This call both sets the flag and finds out whether the file system has it.
  if (run_program({"/usr/bin/chattr", {"+i", prg_path}, setup.kiro.folder()}).status != 0)
    GTEST_SKIP() << "the file system takes no immutable flag";
  const outcome imported = setup.import({"--from", "2026-12-14", "guide.xml"});
  // The flag comes off before any check, so that no failed expectation can leave behind a file
  // that the clean-up of the folder cannot delete.
  run_program({"/usr/bin/chattr", {"-i", prg_path}, setup.kiro.folder()});
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("書けません（許可がありません）。何も変えていません。"), std::string::npos)
      << imported.err;
  EXPECT_EQ(read_bytes(setup.path("kiro.chn")), chn);
  EXPECT_EQ(read_bytes(setup.path("kiro.prg")), prg);
  // Neither a ~ file nor a hidden temporary file may remain. The backups made earlier in the swap
  // have to be taken back too, since there were none before it.
  EXPECT_EQ(setup.files(), (std::vector<std::string>{"guide.xml", "kiro", "kiro-import", "kiro.chn",
                                                     "kiro.prg"}));
}

TEST(ImportHostile, NoNumberLeftIsRefusedNeverWrittenAsZero) {
  // The user's channel lines hold 1-16384, the user's programmes 16385-32767
  // and 0; with `free` left out of them, that one number is left.
  for (const int free : {0, 32767}) {
    SCOPED_TRACE(free);
    import_setup setup;
    std::string chn, prg;
    for (int n = 1; n <= 16384; ++n) chn += std::to_string(n) + " c" + std::to_string(n) + "\r\n";
    // Runs one past 32767 so that the remainder turns 32768 into 0. With free at 0 that last line
    // is the one left out; with free at 32767 it is the line before.
    for (int n = 16385; n <= 32768; ++n)
      if (n % 32768 != free) prg += "p " + std::to_string(n % 32768) + " ooooooo 10:00:00-11:00:00\r\n";
    setup.kiro.put("kiro.chn", chn + ";END\r\n");
    setup.kiro.put("kiro.prg", prg + ";END\r\n");
    setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
    const outcome imported = setup.import({"--from", "2026-12-14", "guide.xml"});
    // Only 0 is unused here. It is no number for a channel, so the import must refuse rather than
    // hand it out.
    if (free == 0) {
      EXPECT_EQ(imported.status, 1);
      EXPECT_EQ(imported.err,
                "guide.xml: 番組表のチャンネル 1 に付ける番号が残っていません（1 から 32767 はどれも、"
                "残す行が使っています）。使っていないチャンネルの行や番組の行を消すか、--channel で"
                "しぼるか、--replace で全部を書きなおしてください。何も変えていません。\n");
      EXPECT_EQ(read_bytes(setup.path("kiro.chn")), chn + ";END\r\n");
      EXPECT_EQ(read_bytes(setup.path("kiro.prg")), prg + ";END\r\n");
    } else {
      EXPECT_EQ(imported.status, 0) << imported.err;
      // The one gap, 32767, is found although channel lines and programme lines each use up only
      // part of the range: numbers in both files count as taken.
      EXPECT_EQ(read_bytes(setup.path("kiro.chn")), chn + "32767 GTV #kiro-import\r\n;END\r\n");
      EXPECT_NE(read_bytes(setup.path("kiro.prg")).find("news 32767 ----o-- 19:00:00-20:00:00"),
                std::string::npos);
    }
  }
}

TEST(ImportHostile, TheUsersBytesStayOrNothingIsWritten) {
  // News縺ｱ in Shift_JIS is valid UTF-8 with a three-byte character: beside
  // lines that are valid UTF-8 too, kiro would read the file as UTF-8.
  const std::string guide = guide_of(friday_evening("News縺ｱ"));
  // The bytes after ;END are not valid UTF-8. The cases below still expect the file to be taken
  // for UTF-8, so only what comes before the marker may decide the encoding, and the tail must
  // come out unchanged.
  const std::string tail = ";END\r\n\x81\xff\x80\xfe memo\r\n";
  {
    SCOPED_TRACE("the user's ﾃｽ, c3 bd in Shift_JIS");
    import_setup setup;
    // The bytes c3 bd are ﾃｽ in Shift_JIS and also ý in UTF-8. With the title's e3 81 b1 beside
    // them the whole would pass as UTF-8, and turning the file into real UTF-8 would change the
    // user's bytes. Neither way is open, so the import refuses.
    const std::string prg = sjis("ﾃｽ 9 ooooooo 05:00:00-06:00:00\r\n") + tail;
    setup.kiro.put("kiro.prg", prg);
    setup.kiro.put("guide.xml", guide);
    const outcome imported = setup.import({"--from", "2026-12-14", "guide.xml"});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err,
              setup.kiro.folder() + "/kiro.prg: 印のない行が Shift_JIS ですが、取りこむ行"
              "「News縺ｱ 1 ----o-- 19:00:00-20:00:00」を Shift_JIS で書き足すと、kiro はファイル全体を "
              "UTF-8 と読みちがえます。UTF-8 で書きなおすと印のない行のバイトが変わるので書きません。"
              "先に kiro.prg を UTF-8 にする（そのフォルダで iconv -f CP932 -t UTF-8 kiro.prg > "
              "kiro.prg.utf8 として、元の名前に戻す）か、--channel や --title でこの行を外すか、"
              "--replace で全部を書きなおしてください。何も変えていません。\n");
    EXPECT_EQ(read_bytes(setup.path("kiro.prg")), prg);
    // kiro.chn alone could have been written without trouble, but the pair is changed together or
    // not at all.
    EXPECT_FALSE(fs::exists(setup.path("kiro.chn")));
  }
  {
    SCOPED_TRACE("the user's lines in ASCII: UTF-8 with its mark, the tail as it was");
    import_setup setup;
    // ASCII has the same bytes in Shift_JIS and UTF-8, so here the import can go over to UTF-8
    // without touching a byte of the user's line. The byte-order mark in front then settles the
    // encoding for kiro.
    const std::string own = "Tsu 9 ooooooo 05:00:00-06:00:00\r\n";
    setup.kiro.put("kiro.prg", own + tail);
    setup.kiro.put("guide.xml", guide);
    const outcome imported = setup.import({"--from", "2026-12-14", "guide.xml"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(read_bytes(setup.path("kiro.prg")),
              "\xef\xbb\xbf" + own + "News縺ｱ 1 ----o-- 19:00:00-20:00:00 #kiro-import\r\n" + tail);
    EXPECT_NE(setup.list().out.find(sjis("News縺ｱ")), std::string::npos);
  }
}

TEST(ImportHostile, WhatFollowsTheEndMarkerIsCopiedNeverHeld) {
  // 17 bytes, the marker, then 300 MiB that kiro never reads.
  import_setup setup;
  const std::string own = "9 mine\r\n10 ours\r\n";
  const std::size_t tail_size = std::size_t{300} << 20;
  setup.kiro.put("kiro.chn", own + ";END\r\n");
  {
    std::fstream file(setup.path("kiro.chn"), std::ios::in | std::ios::out | std::ios::binary);
    // The 6 is the length of ;END with its line end. Seeking past the end and writing the last 5
    // bytes leaves a hole that reads as zeros, so the tail is exactly 300 MiB long without being
    // written out.
    file.seekp(static_cast<std::streamoff>(own.size() + 6 + tail_size - 5));
    file << "TAIL\n";
  }
  setup.kiro.put("guide.xml", guide_of(friday_evening("news")));
  launch how = setup.how({"--from", "2026-12-14", "guide.xml"});
  // kiro's loader, which reads the written file back, takes 256 MiB of
  // address space for a file this size; the tail held in memory would need 300 more.
  if (!sanitized_build) how.memory_limit = std::size_t{512} << 20;
  how.timeout_seconds = 120;
  const outcome imported = run_program(how);
  ASSERT_EQ(imported.status, 0) << imported.err;
  const std::string line = "1 GTV #kiro-import\r\n";
  // Only the import's line is added: 17 + 20 + 6 bytes and then the tail, where the old file had
  // 17 + 6 and the same tail.
  EXPECT_EQ(fs::file_size(setup.path("kiro.chn")), own.size() + line.size() + 6 + tail_size);
  std::ifstream written(setup.path("kiro.chn"), std::ios::binary);
  // Just the first 43 bytes are read, not the 300 MiB behind them; cmp compares the rest, skipping
  // 17 bytes of kiro.chn~ and 37 of kiro.chn so that both begin at the marker.
  std::string head(own.size() + line.size() + 6, '\0');
  written.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, own + line + ";END\r\n");
  // From the marker on, the new file is the old one, now kiro.chn~, byte for byte.
  const outcome compared = run_program({"/usr/bin/cmp", {"-i", std::to_string(own.size()) + ":" +
      std::to_string(own.size() + line.size()), setup.path("kiro.chn~"), setup.path("kiro.chn")},
      setup.kiro.folder()});
  EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
  EXPECT_NE(setup.list().out.find("GTV"), std::string::npos);
}

TEST(ImportHostile, ArgumentsMessagesAndTheSummary) {
  // A gzip stream whose check sum does not match its data.
  std::string corrupt_gzip = gzip_member(guide_of(friday_evening("news")));
  // A gzip member ends in four bytes of check sum and four of length, so the eighth byte from the
  // end is the first of the check sum. With one bit flipped there the data still unpacks, and the
  // error shows only at the very end.
  corrupt_gzip[corrupt_gzip.size() - 8] ^= 1;
  // The first title has two ASCII spaces where --title gives one ideographic space, and the two
  // must still match. The second title is ﾃｽﾄ, while the EUC-JP argument spells only ﾃｽ: part of a
  // title is enough, and the argument is read in the encoding of the locale.
  const std::string guide = guide_of(friday_evening("ニュース  ７") +
                                     programme("20261218210000 +0900", "20261218220000 +0900", "ﾃｽﾄ"));
  const struct {
    const char* what;
    std::string guide;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    // A part of what must appear on standard error, in the encoding of the case's locale.
    std::string message;
  } cases[] = {
      {"--title with an ideographic space", guide, {"--title", "ニュース　７"}, {}, 0,
       "残した番組 1、書いた行 1"},
      {"--title in an EUC-JP locale", guide, {"--title", "\x8e\xc3\x8e\xbd"}, {"LC_ALL=ja_JP.eucJP"}, 0,
       "\xbb\xc4\xa4\xb7\xa4\xbf\xc8\xd6\xc1\xc8 1"},  // 残した番組 1
      {"a guide that is not there", "", {"missing.xml"}, {}, 1,
       "missing.xml: 番組表を開けません（ありません）。何も書いていません。\n"},
      {"a corrupt gzip guide", corrupt_gzip, {}, {}, 1,
       "guide.xml: 番組表を読みきれません（gzip のデータが壊れています）。何も書いていません。\n"},
      {"no usable time", guide_of(programme("tomorrow", "", "x")), {}, {}, 1,
       "guide.xml: 番組表の開始時刻がどれも使えません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    import_setup setup;
    setup.kiro.put("guide.xml", c.guide);
    std::vector<std::string> args = {"--from", "2026-12-14"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Cases with no arguments or with --title read guide.xml. The remaining one names its own
    // guide, which does not exist.
    if (c.args.empty() || c.args.front() == "--title") args.push_back("guide.xml");
    const outcome result = setup.import(args, c.env);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  {
    SCOPED_TRACE("a summary that cannot be written");
    import_setup setup;
    setup.kiro.put("guide.xml", guide);
    launch how = setup.how({"--from", "2026-12-14", "guide.xml"});
    how.err_to = launch::stream::full;
    EXPECT_EQ(run_program(how).status, 1);
    // Status 1 here does not mean that nothing changed: the summary comes after the swap, so the
    // new pair is already in place when writing it fails.
    EXPECT_EQ(read_bytes(setup.path("kiro.chn")), "1 GTV #kiro-import\r\n;END\r\n");
  }
}

}  // namespace
