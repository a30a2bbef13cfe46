// The settings refresh: a locale change that reaches the application reads the number
// settings again; the same event sent elsewhere does not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "app/program/locale_change_filter.h"

namespace htmltitles {
namespace {

TEST(SettingsRefresh, LocaleChangeReachingTheApplicationReadsTheSettingsAgain) {
  LocaleFormatSettings environment;
  ReadLocaleFormatSettings(environment);

  LocaleFormatSettings settings{.LocaleDecimalSeparator = '#'};
  LocaleChangeFilter filter(settings);
  QCoreApplication::instance()->installEventFilter(&filter);

  QObject elsewhere;
  QEvent to_elsewhere(QEvent::LocaleChange);
  QCoreApplication::sendEvent(&elsewhere, &to_elsewhere);
  EXPECT_EQ(settings.LocaleDecimalSeparator, '#');

  QEvent to_application(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &to_application);
  EXPECT_EQ(settings.LocaleDecimalSeparator, environment.LocaleDecimalSeparator);

  QCoreApplication::instance()->removeEventFilter(&filter);
}

}  // namespace
}  // namespace htmltitles
