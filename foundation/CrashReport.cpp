/*
 * Chooses a free archive name when crash reporting is set up and, on a crash, saves the snapshot
 * under that name and then adds the log file to it. InitCrashReporting fills the shared path
 * strings before it installs the handlers, and OnCrashReport reads the report path when the
 * reporter calls it. With an empty report path the handler returns without writing.
 */
#include "foundation/CrashReport.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/StringHelpers.h"

#include <zip.h>

#include <cstring>
#include <ctime>
#include <exception>

namespace
{

bool& CrashReportingSetUp()
{
    static bool done = false;
    return done;
}

void LocalZipTime(tm_zip& date)
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local)
        return;
    date.tm_sec = static_cast<uInt>(local->tm_sec);
    date.tm_min = static_cast<uInt>(local->tm_min);
    date.tm_hour = static_cast<uInt>(local->tm_hour);
    date.tm_mday = static_cast<uInt>(local->tm_mday);
    date.tm_mon = static_cast<uInt>(local->tm_mon); // 0 to 11, as minizip counts
    // tm counts years from 1900 while minizip takes the full year: 100 becomes 2000.
    date.tm_year = static_cast<uInt>(local->tm_year + 1900);
}

// The log as it stands on disk; never from a mounted archive.
void WriteLog(zipFile archive)
{
    ph::FileSystem* files = ph::FileSystem::Instance();
    if (!files->Exists(ph::LogFilePath(), true))
        return;
    // The qualified name skips virtual dispatch, so the disk version runs even while an archive is
    // mounted.
    ph::IInputStream* log = files->FileSystem::OpenInput(ph::LogFilePath(), true);
    if (!log)
        return;
    const int size = log->GetSize();
    const void* content = size > 0 ? log->GetData() : nullptr;
    if (content)
        zipWriteInFileInZip(archive, content, static_cast<unsigned>(size));
    log->Release();
}

} // namespace

ph::string& CrashFolder()
{
    static ph::string* folder = new ph::string();
    return *folder;
}

ph::string& CrashDumpPath()
{
    static ph::string* path = new ph::string();
    return *path;
}

ph::string& CrashReportPath()
{
    // Allocated and not deleted, so the path outlives static destruction and a late crash can
    // still read it.
    static ph::string* path = new ph::string();
    return *path;
}

void InitCrashReporting(const ph::string& folder, const ph::string& applicationName)
{
    CrashFolder() = folder;
    if (CrashReportingSetUp())
        return;
    CrashReportingSetUp() = true;

    CrashDumpPath() = ph::string(ChooseCrashReportFolder(folder.c_str())) + "memory.dmp";
    // Earlier reports are never overwritten: the first free number is taken.
    for (int n = 0;; ++n)
    {
        // With memory.dmp0.zip and memory.dmp1.zip present, the loop ends at n = 2.
        CrashReportPath() = CrashDumpPath() + ph::IntToString(n) + ".zip";
        if (!ph::FileSystem::Instance()->Exists(CrashReportPath(), true))
            break;
    }

    BT_SetAppName(applicationName.c_str());
    BT_SetPreErrHandler(OnCrashReport, 0);
    BT_SetActivityType(BTA_SAVEREPORT);
    BT_SetFlags(BTF_DETAILEDMODE | BTF_SCREENCAPTURE);
    BT_InstallSehFilter();
    std::set_terminate(BT_CallCppFilter);
}

bool AddLogToCrashReport(const ph::string& archivePath)
{
    // Adding is tried first because creating would discard a report already saved there.
    zipFile archive = zipOpen64(archivePath.c_str(), APPEND_STATUS_ADDINZIP);
    if (!archive)
        archive = zipOpen64(archivePath.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    LocalZipTime(info.tmz_date);
    bool added = zipOpenNewFileInZip(archive, "log.txt", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION) == ZIP_OK;
    if (added)
    {
        WriteLog(archive);
        added = zipCloseFileInZip(archive) == ZIP_OK;
    }
    // zipClose stands on the left of && so that it runs even when adding the entry failed.
    return zipClose(archive, nullptr) == ZIP_OK && added;
}

void OnCrashReport(INT_PTR)
{
    const ph::string& path = CrashReportPath();
    if (path.empty())
        return;
    BT_SaveSnapshot(path.c_str());
    // The outcome is logged after the archive is closed, so the archived copy of the log lacks
    // that line.
    if (AddLogToCrashReport(path))
        LOG(2) << "crash snapshot saved " << path;
    else
        LOG(0) << "crash report could not be written to " << path;
}
