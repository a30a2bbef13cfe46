// The report of a start that failed once the application object exists, most of all when
// the main window cannot be made: a box captioned "Anwendungsfehler" that names the class
// and the message of the exception, the same as a line on standard error, exit status 1.
#pragma once

#include <QString>
#include <exception>

namespace htmltitles {

inline constexpr int kStartupFailedStatus = 1;

// The report's text: "Exception <class> in module <module>." and the message on the next
// line, the class name and the message as DescribeException gives them.
QString StartupFailureText(std::exception_ptr error, const QString& module);

// Writes the report on standard error, shows it in the box until the user closes it, and
// returns kStartupFailedStatus.
int ReportStartupFailure(std::exception_ptr error);

}  // namespace htmltitles
