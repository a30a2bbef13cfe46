// The window of a run over paths on a terminal: the paths come from the command line or a
// list of them, titles go to standard output in the chosen format, the listing error and the
// time to standard error. Standard output is written in whole records (record_output.h), and
// what it holds is written before anything goes to standard error. SIGINT, SIGTERM or SIGHUP
// ends the driver wherever the run is (interrupt_signals.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/record_output.h"
#include "core/check/site_check.h"
#include "core/run/paths_run.h"
#include "core/timing/parse_timing.h"

namespace htmltitles::cli {

struct TerminalOptions {
  OutputFormat format;
  // No time line.
  bool quiet = false;
  // The paths of the files without a title line instead of the titles.
  bool files_without_title = false;
  // The findings of the checks of each site instead of the titles, and their summary before
  // the time line.
  std::optional<CheckLimits> check;
};

class TerminalWindow final : public PathsWindow, public TimeCaption {
 public:
  explicit TerminalWindow(TerminalOptions options);

  // With joined, a record names a listed file by the path the run gives it: the directory
  // joined with "/", the path below it and the name; without, as when no path was given, by
  // the path below the directory alone.
  void ReadDirectory(std::string_view directory, bool joined) override;
  void ShowFileOperand(std::string_view path, const std::optional<Text>& title,
                       const TitlePlace& place) override;
  // An archive's records name their pages by URI: -H puts it before the title, and
  // --files-without-title prints it.
  void ReadArchive(std::string_view archive, bool given) override;
  void ShowArchiveRecord(const ArchiveRecord& record) override;
  void ArchiveRead() override;
  // What is held goes out; once the run is complete, a signal no longer abandons it.
  void RecordsOver(bool complete) override;

  Text DirectoryText() override { return directory_; }
  void EnterDirectory(std::string_view below) override { below_ = below; }
  void ReportLoop(std::string_view below) override;
  void ClearTitles() override {}
  // Every listed file comes with its path, as ShowListedFile.
  void AppendTitle(std::string_view, std::string_view) override {}
  void ShowListedFile(std::string_view name, std::string_view path,
                      const std::optional<Text>& title, const TitlePlace& place) override;
  // The message, then a line that names the directory and the system's reason.
  void ShowErrorBox(std::string_view message, std::string_view reason) override;
  void ReportFileFailure(std::string_view message) override;
  void SetTimeCaption(std::string_view caption) override;
  // Whether SIGINT, SIGTERM or SIGHUP has come.
  bool RunAbandoned() override;

  // With a check, the findings of the site read so far go out, judged among its pages so
  // far, and the next page begins a site of its own.
  void EndSite();
  // With a check, whether any site had a finding.
  bool Found() const { return check_ && Totals().Findings() != 0; }

  // Whether a file could not be read or a directory not be listed, so far.
  bool FileFailed() const { return file_failed_; }
  bool ListingFailed() const { return listing_failed_; }

  // Writes a line to standard error after what standard output holds so far.
  void WriteErrorLine(std::string_view line);
  // Throws OutputError when what is held cannot be written.
  void Flush();

 private:
  // One file's record, unless it is one that the options leave out: its title, or no title,
  // under its name and path.
  void Show(std::string_view name, std::string_view path, const std::optional<Text>& title,
            const TitlePlace& place);
  void ShowFinding(const Finding& finding);
  // With a check, the findings of the archive read last go out.
  void EndArchiveSite();
  CheckTotals Totals() const;
  std::string_view LineEnd() const;

  TerminalOptions options_;
  // The path below directory_ of the directory being read, in a tree's run.
  std::string CurrentDirectory() const;

  std::string directory_ = ".";
  std::string archive_;
  bool joined_ = false;
  std::string below_;
  bool file_failed_ = false;
  bool listing_failed_ = false;
  std::optional<SiteCheck> check_;
  // An archive is a site of its own, also inside a tree, whose site goes on after it.
  std::optional<SiteCheck> archive_check_;
  // The site being checked is that of the files given by their paths in a row.
  bool site_of_files_ = false;
  RecordOutput output_;
};

}  // namespace htmltitles::cli
