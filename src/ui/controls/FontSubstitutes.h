#pragma once

namespace kv {

// The windows name the fonts growers' screens have always shown (Arial, MS Sans Serif);
// this maps those names to the metric-compatible fonts of a Linux desktop (Liberation,
// then DejaVu), so a window can keep writing QFont("Arial").
class FontSubstitutes {
public:
    // Installs the mapping for the whole program; call once before windows are built.
    static void install();
};

} // namespace kv
