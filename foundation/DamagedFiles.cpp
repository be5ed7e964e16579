#include "foundation/DamagedFiles.h"

#include "foundation/Log.h"

namespace ph
{
namespace
{

bool reported = false;
bool told = false;

} // namespace

void ReportDamagedFile(const ph::string& what, const ph::string& name, const ph::string& why)
{
    LOG(0) << what << " " << name << " cannot be read: " << why;
    reported = true;
}

bool TakeDamagedFileNotice()
{
    if (!reported || told)
        return false;
    told = true;
    return true;
}

void ForgetDamagedFiles()
{
    reported = false;
    told = false;
}

} // namespace ph
