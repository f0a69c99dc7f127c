# Installs what the build needs on a fresh Debian machine; sourced by scripts/run and scripts/test.
orva_packages="build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev libpng-dev fonts-dejavu-core fonts-liberation fonts-wqy-microhei fonts-wine
  xvfb xauth libxtst6 clang clang-format libclang-rt-dev lld binutils-mingw-w64-x86-64 ladspa-sdk cmt"

orva_install() {
  local missing=()
  for p in $orva_packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

orva_build() {
  local dir=$1; shift
  cmake -S "$orva_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$dir" -j "$(nproc)"
}
