#pragma once

// How a program carries its version information: one block of NUL-terminated texts in
// the executable, found by its start mark and checked up to its end mark:
//
//   KELVADORN-VERSIONINFO \0 StringFileInfo\040904E4 \0 Key \0 Value \0 ... \0 KELVADORN-VERSIONEND \0
//
// The key list ends with an empty key. A file may hold the start mark elsewhere (for
// example in a string table); only a block that is well formed up to its end mark counts.
// The marks are written backwards here so that the code looking for them never contains
// a mark itself.
namespace kv::VersionBlock {
constexpr const char StartMarkReversed[] = "OFNINOISREV-NRODAVLEK";
constexpr const char EndMarkReversed[] = "DNENOISREV-NRODAVLEK";
constexpr const char LanguagePrefix[] = "StringFileInfo\\";
constexpr const char Language[] = "040904E4";
} // namespace kv::VersionBlock
