// The settings refresh: when the application is told that the regional settings changed
// (QEvent::LocaleChange sent to the application object), the number settings are read again
// before anything else handles the event, so the next time shown uses them.
#pragma once

#include <QObject>

#include "core/timing/locale_format_settings.h"

namespace htmltitles {

class LocaleChangeFilter final : public QObject {
  Q_OBJECT

 public:
  // Install it on the application object; it refreshes settings, which must outlive it.
  explicit LocaleChangeFilter(LocaleFormatSettings& settings, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LocaleFormatSettings& settings_;
};

}  // namespace htmltitles
