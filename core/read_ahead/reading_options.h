// How a run reads its files: how many threads read, and which title each file gives.
#pragma once

#include "core/read_ahead/thread_counts.h"
#include "core/title/title_rule.h"

namespace htmltitles {

struct ReadingOptions {
  ReadThreads threads = FixedReadThreads(1);
  TitleRule rule = TitleRule::kFirstTitleLine;
};

}  // namespace htmltitles
