/*
 * Builds one text from a caught exception and gives it out twice, first on standard error, then in
 * a box.
 */
#include "app/program/startup_failure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "app/window/locale_text_codec.h"
#include "app/window/message_box.h"
#include "core/failures/exception_text.h"

namespace htmltitles {

QString StartupFailureText(std::exception_ptr error, const QString& module) {
  const ExceptionText failure = DescribeException(error);
  // One arg call fills all three places in a single pass, so a %1 inside the message stays as it
  // is.
  return QStringLiteral("Exception %1 in module %2.\n%3")
      .arg(QString::fromLatin1(failure.class_name), module,
           LocaleTextCodec().Decode(MessageForDisplay(failure.message)));
}

int ReportStartupFailure(std::exception_ptr error) {
  const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString text = StartupFailureText(error, module);
  // Only a copy loses its line breaks, to keep this report on one line; the box shows them.
  std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toLocal8Bit().constData(),
               QString(text).replace(u'\n', u' ').toLocal8Bit().constData());
  ShowCriticalBox(nullptr, QStringLiteral("Anwendungsfehler"), text);
  return kStartupFailedStatus;
}

}  // namespace htmltitles
