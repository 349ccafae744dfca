#pragma once

#include <QImage>

namespace kv {

// The product logo: a red tulip on a light field, 80 x 80 pixels.
QImage ProductLogo();

} // namespace kv
