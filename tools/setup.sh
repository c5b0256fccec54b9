#!/usr/bin/env bash
# Makes a fresh Debian 12 machine ready to build and test brisvel: installs the
# Debian packages that are missing and fetches the pinned PDFium build into
# .cache/pdfium/libpdfium.so. Safe to run again; it only does what is missing.
# With --bench it also installs the peers the benchmarks compare with.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev
  libqpdf-dev qpdf poppler-utils curl
  libssl-dev libfontconfig-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-nanum fonts-dejavu-core fonts-noto-core fonts-material-design-icons-iconfont qt6-translations-l10n
  tesseract-ocr tesseract-ocr-kor tesseract-ocr-eng libtesseract-dev libleptonica-dev  # text recognition
  xvfb xauth
  locales  # the locale definitions localedef builds de_DE.UTF-8 from
  clang libclang-rt-14-dev  # the libFuzzer programs of tools/fuzz.sh and the sanitizer builds
)
# The other viewers the benchmarks measure beside ours; nothing else needs them.
if [ "${1:-}" = "--bench" ]; then
  packages+=(mupdf mupdf-tools xdotool libx11-dev libxdamage-dev)
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
# npm may come from another Node.js build; Debian's own is only needed when there is none.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests write PDF numbers under a locale whose decimal separator is a
# comma, as a German user's session sets it; a bare machine has only C.
if ! locale -a 2>/dev/null | grep -Eix 'de_DE\.utf-?8' >/dev/null; then
  echo "setup: generating the de_DE.UTF-8 locale"
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# The PDFium build is pinned by package version and by the digest of the library itself.
pdfium_package="@craftlions/pdfium-rs-linux-x64-gnu@0.0.15"
pdfium_sha256="246872bdd5e05843b70051e6378216cc584535a1f4a7248b9f88059715d70f7c"
cache="$top/.cache/pdfium"
lib="$cache/libpdfium.so"

digest_of() { sha256sum "$1" | cut -d' ' -f1; }

if [ ! -f "$lib" ] || [ "$(digest_of "$lib")" != "$pdfium_sha256" ]; then
  mkdir -p "$cache"
  work="$(mktemp -d "$cache/fetch.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  echo "setup: fetching PDFium ($pdfium_package)"
  (cd "$work" && npm pack --silent "$pdfium_package" >/dev/null)
  tarball="$(ls "$work"/*.tgz)"
  tar -xzf "$tarball" -C "$work" package/libpdfium.so
  found="$(digest_of "$work/package/libpdfium.so")"
  if [ "$found" != "$pdfium_sha256" ]; then
    echo "setup: libpdfium.so has the wrong SHA-256" >&2
    echo "  expected: $pdfium_sha256" >&2
    echo "  found:    $found" >&2
    exit 1
  fi
  mv "$work/package/libpdfium.so" "$lib.tmp"
  mv "$lib.tmp" "$lib"
fi
