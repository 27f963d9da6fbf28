// kiro-week - reading the timetable with kiro's own loaders and writing the week's page.
#include "week/week.h"

#include <optional>
#include <string>
#include <string_view>

#include "companion/entry.h"
#include "listing/airing.h"
#include "listing/day_list.h"
#include "platform/encoding.h"
#include "platform/program_path.h"
#include "platform/text_file.h"
#include "platform/local_time.h"
#include "report/output_file.h"
#include "report/problem_report.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"
#include "week/messages.h"
#include "week/page.h"

// The lambda does the work in order: arguments, folder, loading, page, delivery. The whole page
// exists in memory before any of it is delivered.
int run_week(int argc, const char* const* argv, const local_clock& clock, output_sink& out,
             output_sink& err) {
  // argc can be 0, and then there is no name to start from, so a null pointer is passed.
  return run_companion(argc, argv, out, err, week_texts(), timetable_of(argc > 0 ? argv[0] : nullptr),
                       [&clock](companion_run& run) {
    std::optional<std::string> file;
    std::optional<std::int64_t> from_day;
    const std::vector<const char*> dir = run.arguments(
        {{"--from", true}, {"-o", true}}, 1, [&](std::string_view name, const char* value) {
          if (name == "--from") {
            // Two names are declared above, so the other branch is -o.
            from_day = run.from_date(value);
          } else {
            file = file_argument(value);
          }
        });
    const std::string folder = run.folder(dir.empty() ? nullptr : dir[0]);
    const companion_run::timetable pair = run.load(folder);

    // Read once, so that the first day and the line of now can't disagree if midnight passes
    // meanwhile.
    const std::tm now = clock();
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    const local_moment written{days_from_civil(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday),
                               seconds_of_day(now.tm_hour, now.tm_min, now.tm_sec)};
    const std::string page = week_page(pair.channels.table, pair.programmes.table,
                                       from_day ? *from_day : written.day, written);

    return run.deliver_document(file, page, folder);
  });
}
