#pragma once

namespace kv {

class TPageStore;

// The window that shows a report's pages while they are generated (the print preview
// window). It releases the store when it closes; the report waits for that.
class TPreviewHost {
public:
    virtual ~TPreviewHost() = default;
    virtual void ShowPreview(TPageStore &store) = 0;

    // The program's preview window; none without windows.
    static TPreviewHost *Instance();
    static void SetInstance(TPreviewHost *host);
};

} // namespace kv
