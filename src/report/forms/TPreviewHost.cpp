/*
 * Holds the registered preview window in one file-level pointer; it stays null until SetInstance.
 */
#include "report/forms/TPreviewHost.h"

namespace kv {

namespace {
TPreviewHost *installed = nullptr;
}

TPreviewHost *TPreviewHost::Instance()
{
    return installed;
}

void TPreviewHost::SetInstance(TPreviewHost *host)
{
    installed = host;
}

} // namespace kv
