/*
 * Installed on the application object, the filter also sees events for other objects, so it checks
 * receiver and type before refreshing the shared settings in place.
 */
#include "app/program/locale_change_filter.h"

#include <QCoreApplication>
#include <QEvent>

namespace htmltitles {

LocaleChangeFilter::LocaleChangeFilter(LocaleFormatSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

bool LocaleChangeFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange) {
    RefreshLocaleFormatSettings(settings_);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace htmltitles
