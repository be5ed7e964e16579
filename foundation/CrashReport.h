#pragma once
// Crash-report set-up: on a crash the report archive "memory.dmp<N>.zip" (the
// first free N) is written with the crash details, and the log is added to it
// as "log.txt".
#include "foundation/String.h"
#include "platform/crashreport/CrashReporter.h"

// The folder given to the set-up.
ph::string& CrashFolder();
// The report folder + "memory.dmp". The report folder is the given one, or the
// per-user folder when the given one cannot take files (a read-only install).
ph::string& CrashDumpPath();
// CrashDumpPath() + N + ".zip".
ph::string& CrashReportPath();

// Runs once (a later call only changes CrashFolder): chooses the report path
// and installs the crash handlers, with OnCrashReport as the pre-error handler.
void InitCrashReporting(const ph::string& folder, const ph::string& applicationName);

// Writes the report, adds the log, logs "crash snapshot saved <path>" (or, when
// no archive could be written, says so).
void OnCrashReport(INT_PTR param);

// Adds the log file to the archive as "log.txt", creating the archive when it
// does not exist yet, so that the log is kept even without a report.
bool AddLogToCrashReport(const ph::string& archivePath);
