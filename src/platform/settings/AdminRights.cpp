/*
 * Decides administrator rights in a fixed order: first an environment override that must be
 * exactly "1" or "0", then effective user id 0, then membership of the groups sudo, wheel or admin
 * among the supplementary groups plus the effective group.
 */
#include "platform/settings/AdminRights.h"

#include <QByteArray>
#include <QtGlobal>

#include <grp.h>
#include <unistd.h>
#include <vector>

namespace kv {

namespace {
bool isAdminGroup(gid_t gid)
{
    const group *entry = getgrgid(gid);
    // A gid with no group entry, or with no name, does not count as an administrator group.
    if (!entry || !entry->gr_name)
        return false;
    const QByteArray name(entry->gr_name);
    return name == "sudo" || name == "wheel" || name == "admin";
}
} // namespace

bool IsAdministrator()
{
    const QByteArray forced = qgetenv("KELVADORN_ASSUME_ADMIN").trimmed();
    if (forced == "1")
        return true;
    if (forced == "0")
        return false;
    if (geteuid() == 0)
        return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    // If the second call fails, the supplementary list is dropped, but the effective group is
    // still checked.
    if (count > 0 && getgroups(count, groups.data()) < 0)
        groups.clear();
    groups.push_back(getegid());
    for (gid_t gid : groups)
        if (isAdminGroup(gid))
            return true;
    return false;
}

} // namespace kv
