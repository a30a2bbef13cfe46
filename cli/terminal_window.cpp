#include "cli/terminal_window.h"

#include <unistd.h>

#include <array>
#include <string>

#include "cli/finding_lines.h"
#include "cli/interrupt_signals.h"
#include "cli/json_line.h"
#include "core/failures/exception_text.h"

namespace htmltitles::cli {

TerminalWindow::TerminalWindow(TerminalOptions options)
    : options_(options), output_(STDOUT_FILENO) {
  if (options_.check) {
    check_.emplace(*options_.check);
    archive_check_.emplace(*options_.check);
  }
}

void TerminalWindow::ReadDirectory(std::string_view directory, bool joined) {
  EndSite();
  site_of_files_ = false;
  directory_ = directory;
  joined_ = joined;
  below_.clear();
}

std::string TerminalWindow::CurrentDirectory() const {
  if (below_.empty()) {
    return directory_;
  }
  // below_ ends in "/", which the name of a directory leaves out.
  std::string path = joined_ ? directory_ : std::string();
  if (joined_ && (path.empty() || path.back() != '/')) {
    path += '/';
  }
  // With joined_ set, "docs" and "a/b/" give "docs/a/b", and "/" and "a/b/" give "/a/b".
  path.append(below_, 0, below_.size() - 1);
  return path;
}

void TerminalWindow::ReportLoop(std::string_view below) {
  EnterDirectory(below);
  WriteErrorLine("htmltitles-cli: '" + CurrentDirectory() +
                 "': a symbolic link back to a directory above it, not walked");
}

void TerminalWindow::ShowFileOperand(std::string_view path, const std::optional<Text>& title,
                                     const TitlePlace& place) {
  if (!site_of_files_) {
    EndSite();
    site_of_files_ = true;
  }
  const std::size_t slash = path.rfind('/');
  Show(slash == std::string_view::npos ? path : path.substr(slash + 1), path, title, place);
}

void TerminalWindow::ShowListedFile(std::string_view name, std::string_view path,
                                    const std::optional<Text>& title, const TitlePlace& place) {
  // The run's path is the directory's prefix, the path below it and the name; without a
  // directory given, the record names the file by the path below the current directory.
  Show(name, joined_ ? path : path.substr(path.size() - below_.size() - name.size()), title, place);
}

std::string_view TerminalWindow::LineEnd() const {
  return options_.format.null_terminated ? std::string_view("\0", 1) : "\n";
}

void TerminalWindow::Show(std::string_view name, std::string_view path,
                          const std::optional<Text>& title, const TitlePlace& place) {
  if (check_) {
    check_->AddPage(path, title, place);
    return;
  }
  if (title.has_value() == options_.files_without_title) {
    return;
  }
  const OutputFormat& format = options_.format;
  const std::string_view end = LineEnd();
  if (format.json) {
    output_.Add(
        {JsonTitleLine(name, path, title ? std::optional<std::string_view>(*title) : std::nullopt),
         end});
  } else if (!title) {
    output_.Add({path, end});
  } else if (!format.with_file_name) {
    output_.Add({*title, end});
  } else {
    output_.Add({path, "\t", *title, end});
  }
}

void TerminalWindow::ReadArchive(std::string_view archive, bool given) {
  // An archive given ends the site of the path before it, as a directory does; one met in a
  // walk leaves the tree's site to go on after it.
  if (given) {
    EndSite();
    site_of_files_ = false;
  }
  EndArchiveSite();
  archive_ = archive;
}

void TerminalWindow::ArchiveRead() {
  EndArchiveSite();
}

void TerminalWindow::EndArchiveSite() {
  if (archive_check_ && archive_check_->SiteHasPages()) {
    archive_check_->EndSite([this](const Finding& finding) { ShowFinding(finding); });
  }
}

CheckTotals TerminalWindow::Totals() const {
  CheckTotals totals = check_->Totals();
  totals += archive_check_->Totals();
  return totals;
}

void TerminalWindow::ShowArchiveRecord(const ArchiveRecord& record) {
  if (archive_check_) {
    archive_check_->AddPage(record.uri, record.title, record.place);
    return;
  }
  if (record.title.has_value() == options_.files_without_title) {
    return;
  }
  if (options_.format.json) {
    output_.Add({JsonArchiveLine(archive_, record), LineEnd()});
  } else if (!record.title) {
    output_.Add({record.uri, LineEnd()});
  } else if (!options_.format.with_file_name) {
    output_.Add({*record.title, LineEnd()});
  } else {
    output_.Add({record.uri, "\t", *record.title, LineEnd()});
  }
}

void TerminalWindow::EndSite() {
  EndArchiveSite();
  if (check_ && check_->SiteHasPages()) {
    check_->EndSite([this](const Finding& finding) { ShowFinding(finding); });
  }
}

void TerminalWindow::ShowFinding(const Finding& finding) {
  output_.Add({options_.format.json ? FindingJson(finding) : FindingLine(finding), LineEnd()});
}

void TerminalWindow::ShowErrorBox(std::string_view message, std::string_view reason) {
  // Nothing resets this, so a failure in an early operand still counts after later ones succeed.
  listing_failed_ = true;
  WriteErrorLine(message);
  std::string line = "htmltitles-cli: cannot list '" + CurrentDirectory() + "'";
  if (!reason.empty()) {
    line += ": ";
    line += reason;
  }
  WriteErrorLine(line);
}

void TerminalWindow::ReportFileFailure(std::string_view message) {
  file_failed_ = true;
  WriteErrorLine(MessageForDisplay(message));
}

void TerminalWindow::SetTimeCaption(std::string_view caption) {
  if (!options_.quiet) {
    WriteErrorLine(caption);
  }
}

bool TerminalWindow::RunAbandoned() {
  return InterruptingSignal() != 0;
}

void TerminalWindow::WriteErrorLine(std::string_view line) {
  Flush();
  // A line that cannot be written is not told of: standard error is where it would be.
  std::array<iovec, 2> pieces = {
      {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>("\n"), 1}}};
  std::size_t written = 0;
  WriteToTheEnd(STDERR_FILENO, pieces, written);
}

void TerminalWindow::RecordsOver(bool complete) {
  if (complete) {
    EndSite();
  }
  Flush();
  if (complete && check_ && !options_.quiet) {
    WriteErrorLine(CheckSummaryLine(Totals()));
  }
  if (complete) {
    // Once the titles are out: a signal before this abandons the run, one after it changes
    // nothing, so the time line is never followed by a signal's status.
    SettleRunComplete();
  }
}

void TerminalWindow::Flush() {
  output_.Flush();
}

}  // namespace htmltitles::cli
