// Form1, the program-wide reference to the main window: set before the window's own
// construction runs, cleared when it fails and when the window goes.
#include "app/form_reference.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Unit1.h"
#include "core/locale_format_settings.h"

namespace htmltitles {
namespace {

struct Probe;
Probe* probe_reference = nullptr;

// A form whose construction looks at the reference halfway through and may then fail.
struct Probe {
  struct Member {
    Member(const Probe* owner, bool fail) {
      seen = probe_reference == owner;
      if (fail) {
        throw std::runtime_error("construction failed");
      }
    }
    bool seen = false;
  };
  explicit Probe(bool fail) : member(this, fail) {}

  FormReference<Probe> reference{probe_reference, this};
  Member member;
};

TEST(FormReference, SetBeforeTheRestOfTheConstructionRuns) {
  const Probe probe(false);
  EXPECT_TRUE(probe.member.seen);
  EXPECT_EQ(probe_reference, &probe);
}

TEST(FormReference, ClearedWhenTheConstructionFails) {
  EXPECT_THROW(Probe probe(true), std::runtime_error);
  EXPECT_EQ(probe_reference, nullptr);
}

TEST(FormReference, ClearedWhenTheFormGoes) {
  { const Probe probe(false); }
  EXPECT_EQ(probe_reference, nullptr);
}

TEST(Form1, RefersToTheMainWindowWhileItExists) {
  EXPECT_EQ(Form1, nullptr);
  {
    const LocaleFormatSettings settings;
    const TForm1 form(settings);
    EXPECT_EQ(Form1, &form);
  }
  EXPECT_EQ(Form1, nullptr);
}

}  // namespace
}  // namespace htmltitles
