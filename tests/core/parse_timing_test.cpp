// The timing of a run: a scripted counter answers the frequency and count queries and a
// recorded caption shows what the user would see. The expected captions are written out as
// the user reads them, so they pin the division and the number format as well as which
// ticks, which frequency and which separator reach them, and when the counter is read.
#include "core/timing/parse_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/run/parse_command.h"
#include "core/timing/extended_float.h"
#include "tests/support/fake_file_system.h"

namespace htmltitles {
namespace {

using test::FakeFileSystem;
using Log = std::vector<std::string>;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Answers from a script: the frequency query with frequency_result and frequency, each
// count query with the next of counts (nullopt: that query fails).
class ScriptedCounter final : public PerformanceCounter {
 public:
  explicit ScriptedCounter(Log& log) : log_(log) {}

  bool QueryFrequency(std::int64_t& value) override {
    ++frequency_queries;
    log_.push_back("frequency");
    if (frequency_result) {
      value = frequency;
    }
    return frequency_result;
  }
  bool QueryCounter(std::int64_t& value) override {
    ++counter_queries;
    log_.push_back("counter");
    if (counts.empty()) {
      ADD_FAILURE() << "count query beyond the script";
      return false;
    }
    const std::optional<std::int64_t> next = counts.front();
    counts.pop_front();
    if (next) {
      value = *next;
    }
    return next.has_value();
  }

  bool frequency_result = true;
  std::int64_t frequency = 1000;
  std::deque<std::optional<std::int64_t>> counts;
  int frequency_queries = 0;
  int counter_queries = 0;

 private:
  Log& log_;
};

class RecordingCaption final : public TimeCaption {
 public:
  explicit RecordingCaption(Log& log) : log_(log) {}
  void SetTimeCaption(std::string_view caption) override {
    log_.push_back("caption");
    captions.emplace_back(caption);
  }

  // Every caption set, in order; the last is what the caption shows.
  std::vector<std::string> captions;

 private:
  Log& log_;
};

TEST(ParseTimeCaption, IsTheNumberBetweenTheFixedWords) {
  struct Case {
    const char* name;
    std::int64_t ticks;
    std::int64_t frequency;
    char separator;
    const char* caption;
  };
  const Case cases[] = {
      {"fraction", 3, 2, '.', "Parsing time: 1.5 seconds."},
      {"the separator given", 3, 2, ',', "Parsing time: 1,5 seconds."},
      {"negative", -1, 2, '.', "Parsing time: -0.5 seconds."},
      {"zero has no separator", 0, 2, ',', "Parsing time: 0 seconds."},
      {"small time in fixed notation", 123, 100'000, '.', "Parsing time: 0.00123 seconds."},
      {"short run with a three-digit exponent", 4'871, 100'000'000, '.',
       "Parsing time: 4.871E-005 seconds."},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseTimeCaption(DivideExtended(row.ticks, row.frequency), row.separator),
              row.caption);
  }
}

class ParseTimingTest : public ::testing::Test {
 protected:
  // One run that reaches its end: both timing points.
  void Run() {
    timing_.StartParseTiming();
    timing_.ShowParseTime();
  }

  Log log_;
  ScriptedCounter counter_{log_};
  RecordingCaption caption_{log_};
  LocaleFormatSettings settings_;
  ParseTiming timing_{counter_, caption_, settings_};
};

TEST_F(ParseTimingTest, StartTakesTheFrequencyAndThenTheStartCount) {
  counter_.frequency = 2'500'000;
  counter_.counts = {123'456};
  timing_.StartParseTiming();
  EXPECT_EQ(log_, (Log{"frequency", "counter"}));
  EXPECT_TRUE(timing_.PerfCounterAvailable);
  EXPECT_EQ(timing_.PerfFrequency, 2'500'000);
  EXPECT_EQ(timing_.PerfStartCount, 123'456);
  EXPECT_TRUE(caption_.captions.empty());
}

TEST_F(ParseTimingTest, StartWithoutAFrequencyTakesNoStartCount) {
  timing_.PerfFrequency = 77;
  timing_.PerfStartCount = 5;
  timing_.PerfCounterAvailable = true;
  counter_.frequency_result = false;
  timing_.StartParseTiming();
  EXPECT_EQ(log_, (Log{"frequency"}));
  EXPECT_FALSE(timing_.PerfCounterAvailable);
  EXPECT_EQ(timing_.PerfFrequency, 77);
  EXPECT_EQ(timing_.PerfStartCount, 5);
}

TEST_F(ParseTimingTest, CaptionShowsTheCountDifferenceOverTheFrequency) {
  struct Case {
    const char* name;
    std::int64_t start;
    std::int64_t stop;
    std::int64_t frequency;
    const char* caption;  // of the 64-bit difference stop - start
  };
  const Case cases[] = {
      {"equal counts", 987'654'321, 987'654'321, 1'000'000'000, "Parsing time: 0 seconds."},
      {"one and a half seconds", 1'000, 4'000, 2'000, "Parsing time: 1.5 seconds."},
      {"small fraction", 10, 11, 1'000'000'000, "Parsing time: 1E-009 seconds."},
      {"stop before start", 4'000, 1'000, 2'000, "Parsing time: -1.5 seconds."},
      {"negative counts", -50, -20, 1'000, "Parsing time: 0.03 seconds."},
      {"the subtraction wraps upwards", kMax, kMin + 9, 1'000, "Parsing time: 0.01 seconds."},
      {"the subtraction wraps downwards", kMin, kMax, 3,
       "Parsing time: -0.333333333333333 seconds."},
      {"largest difference", 0, kMax, 1'000'000'000, "Parsing time: 9223372036.85478 seconds."},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Log log;
    ScriptedCounter counter(log);
    RecordingCaption caption(log);
    ParseTiming timing(counter, caption, settings_);
    counter.frequency = row.frequency;
    counter.counts = {row.start, row.stop};

    timing.StartParseTiming();
    timing.ShowParseTime();
    EXPECT_EQ(log, (Log{"frequency", "counter", "counter", "caption"}));
    EXPECT_EQ(timing.PerfStopCount, row.stop);
    EXPECT_EQ(caption.captions, (std::vector<std::string>{row.caption}));
  }
}

TEST_F(ParseTimingTest, NoFrequencyLeavesTheCaptionAndReadsNoCount) {
  // Before any run: the caption was never set.
  counter_.frequency_result = false;
  Run();
  EXPECT_EQ(log_, (Log{"frequency"}));
  EXPECT_TRUE(caption_.captions.empty());
  EXPECT_EQ(timing_.PerfStopCount, 0);

  // After a run that showed its time, the caption keeps it.
  counter_.frequency_result = true;
  counter_.frequency = 1'000;
  counter_.counts = {100, 400};
  Run();
  const std::string shown = "Parsing time: 0.3 seconds.";
  ASSERT_EQ(caption_.captions, (std::vector<std::string>{shown}));

  log_.clear();
  counter_.frequency_result = false;
  counter_.frequency = 5;
  Run();
  EXPECT_EQ(log_, (Log{"frequency"}));
  EXPECT_EQ(caption_.captions, (std::vector<std::string>{shown}));
  EXPECT_FALSE(timing_.PerfCounterAvailable);
  EXPECT_EQ(timing_.PerfFrequency, 1'000);
  EXPECT_EQ(timing_.PerfStartCount, 100);
  EXPECT_EQ(timing_.PerfStopCount, 400);
}

TEST_F(ParseTimingTest, StateCarriesOverToTheNextRun) {
  counter_.counts = {10, 30};
  Run();
  EXPECT_EQ(caption_.captions.back(), "Parsing time: 0.02 seconds.");

  // A run that an exception ends takes its start count but never its stop count.
  counter_.counts = {500};
  timing_.StartParseTiming();
  EXPECT_EQ(timing_.PerfStartCount, 500);
  EXPECT_EQ(timing_.PerfStopCount, 30);
  EXPECT_EQ(caption_.captions.size(), 1u);

  // The next run's start count replaces it.
  counter_.counts = {1'000, 1'250};
  Run();
  EXPECT_EQ(timing_.PerfStartCount, 1'000);
  EXPECT_EQ(timing_.PerfStopCount, 1'250);
  EXPECT_EQ(caption_.captions, (std::vector<std::string>{"Parsing time: 0.02 seconds.",
                                                         "Parsing time: 0.25 seconds."}));
}

TEST_F(ParseTimingTest, CountThatCannotBeReadKeepsTheEarlierOne) {
  counter_.counts = {10, 40};
  Run();

  // The start count stays 10: the time runs from the earlier start.
  counter_.counts = {std::nullopt, 100};
  Run();
  EXPECT_EQ(timing_.PerfStartCount, 10);
  EXPECT_EQ(timing_.PerfStopCount, 100);

  // The stop count stays 100, before this run's start.
  counter_.counts = {200, std::nullopt};
  Run();
  EXPECT_EQ(timing_.PerfStartCount, 200);
  EXPECT_EQ(timing_.PerfStopCount, 100);

  // Fresh state: a start count that cannot be read is the initial 0.
  Log log;
  ScriptedCounter counter(log);
  RecordingCaption caption(log);
  ParseTiming fresh(counter, caption, settings_);
  counter.counts = {std::nullopt, 7};
  fresh.StartParseTiming();
  fresh.ShowParseTime();

  EXPECT_EQ(caption_.captions,
            (std::vector<std::string>{"Parsing time: 0.03 seconds.", "Parsing time: 0.09 seconds.",
                                      "Parsing time: -0.1 seconds."}));
  EXPECT_EQ(caption.captions, (std::vector<std::string>{"Parsing time: 0.007 seconds."}));
}

TEST_F(ParseTimingTest, SeparatorIsTheOneSetWhenTheTimeIsShown) {
  // 3 ticks at 2 per second: 1.5 seconds, a number with a fraction.
  counter_.frequency = 2;
  settings_.LocaleDecimalSeparator = '.';
  counter_.counts = {0, 3};
  timing_.StartParseTiming();
  settings_.LocaleDecimalSeparator = ',';
  timing_.ShowParseTime();

  counter_.counts = {0, 3};
  timing_.StartParseTiming();
  settings_.LocaleDecimalSeparator = '.';
  timing_.ShowParseTime();

  settings_.LocaleDecimalSeparator = '\xB7';
  counter_.counts = {0, 3};
  Run();

  // Latin-1's middle dot; the literal is split so that the 5 is not read as a hex digit.
  const std::string middle_dot =
      "Parsing time: 1\xB7"
      "5 seconds.";
  EXPECT_EQ(caption_.captions,
            (std::vector<std::string>{"Parsing time: 1,5 seconds.", "Parsing time: 1.5 seconds.",
                                      middle_dot}));
}

// A window that logs the error box once the user has dismissed it.
class LoggingWindow final : public ParseWindow {
 public:
  explicit LoggingWindow(Log& log) : log_(log) {}
  Text DirectoryText() override { return directory; }
  void ClearTitles() override {}
  void AppendTitle(std::string_view, std::string_view title) override {
    log_.push_back("title:" + std::string(title));
  }
  void ShowErrorBox(std::string_view message, std::string_view) override {
    log_.push_back("error box closed:" + std::string(message));
  }

  Text directory = "/site";

 private:
  Log& log_;
};

class TimedRunTest : public ParseTimingTest {
 protected:
  TimedRunTest() {
    files_.directories["/site/"] = {{"."}, {"a.htm"}};
    files_.files["/site/a.htm"].bytes = "<title>A</title>\n";
  }

  void RunCommand() { RunParseCommand(window_, files_, timing_); }

  FakeFileSystem files_;
  LoggingWindow window_{log_};
};

TEST_F(TimedRunTest, RunThatAnOpenErrorEndsKeepsTheCaption) {
  counter_.counts = {100, 150};
  RunCommand();
  ASSERT_EQ(log_, (Log{"frequency", "counter", "title:a", "counter", "caption"}));

  log_.clear();
  files_.directories["/site/"] = {{"."}, {"a.htm"}, {"gone.htm"}};
  counter_.counts = {1'000};
  EXPECT_THROW(RunCommand(), EFOpenError);
  EXPECT_EQ(log_, (Log{"frequency", "counter", "title:a"}));
  EXPECT_EQ(caption_.captions, (std::vector<std::string>{"Parsing time: 0.05 seconds."}));
  EXPECT_EQ(timing_.PerfStartCount, 1'000);
  EXPECT_EQ(timing_.PerfStopCount, 150);
}

TEST_F(TimedRunTest, FailedListingShowsTheTimeTakenUntilTheErrorBoxClosed) {
  window_.directory = "/missing";
  counter_.counts = {100, 350};
  RunCommand();
  EXPECT_EQ(log_,
            (Log{"frequency", "counter", "error box closed:An error occurred (BuildFileList).",
                 "counter", "caption"}));
  EXPECT_EQ(caption_.captions, (std::vector<std::string>{"Parsing time: 0.25 seconds."}));
}

}  // namespace
}  // namespace htmltitles
