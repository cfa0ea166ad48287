#!/usr/bin/env bash
# Installs the Debian packages needed to build and test tav and tavinst.
set -euo pipefail
packages=(g++ clang libclang-rt-14-dev cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev tmux strace groff-base man-db procps
  libcairo2-dev libcups2-dev libpaper-dev fonts-dejavu-core cups cups-client poppler-utils time python3 fpc-source-3.2.2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${missing[@]}"
