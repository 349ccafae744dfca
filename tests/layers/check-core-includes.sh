#!/usr/bin/env bash
# Fails when a core layer (platform, engine, domain) includes a header of the window or
# report layers or of a Qt module other than QtCore. The shared include folder would let
# such an include compile, and the core would quietly depend on the windows.
# Usage: check-core-includes.sh SOURCE_DIR 'QTCORE_INCLUDE_DIRS;...'
set -euo pipefail
src=$1/src
IFS=';' read -r -a coreDirs <<<"$2"
status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"${rest#*:}")
  bad=
  case $header in
    ui/* | report/*) bad="the ${header%%/*} layer" ;;
    QtGui/* | QtWidgets/* | QtPrintSupport/*) bad="${header%%/*}" ;;
    Q*/*) ;;
    Q*)
      # A Qt class header: it must be one of QtCore's.
      found=
      for dir in "${coreDirs[@]}"; do
        [[ -e $dir/$header ]] && found=1 && break
      done
      [[ -z $found ]] && bad="a Qt module other than QtCore"
      ;;
  esac
  if [[ -n $bad ]]; then
    echo "$file:$line: includes $header from $bad"
    status=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$src/platform" "$src/engine" "$src/domain")
exit $status
