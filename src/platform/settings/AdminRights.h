#pragma once

namespace kv {

// Whether the current user may change machine-wide settings: root, or a member of one
// of the administrator groups "sudo", "wheel" or "admin". The environment variable
// KELVADORN_ASSUME_ADMIN=1 or =0 forces the answer (tests, demo set-ups).
bool IsAdministrator();

} // namespace kv
