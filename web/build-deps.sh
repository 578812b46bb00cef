#!/usr/bin/env bash
# The libraries the web build links, built from Debian's source packages with emscripten (its own
# ports download, so none is used): zlib, libpng, libwebp (decoder), JsonCpp, pugixml. Each goes
# into .deps/web-libs (headers, static libraries, a stamp) once; a warm run does nothing.
#   web/build-deps.sh [REPO] [mt|st]
# mt (the default) builds them for shared memory (-pthread), as the build with workers links them;
# st for the build that runs on one thread. Each variant has its own folder.
set -euo pipefail
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
variant=${2:-mt}
deps=$top/.deps
prefix=$deps/web-libs-$variant
threads=""
[ "$variant" = st ] || threads=-pthread
src=$deps/web-src
jobs=${CAROM_WEB_JOBS:-$(nproc)}
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# name, apt source (pinned to what the release archive keeps), the orig tarball's glob, its folder.
packages=(
  "zlib|zlib=1:1.2.13.dfsg-1|zlib_1.2.13.dfsg.orig.tar.*|zlib-1.2.13.dfsg"
  "libpng|libpng1.6=1.6.39-2+deb12u5|libpng1.6_1.6.39.orig.tar.*|libpng-1.6.39"
  "libwebp|libwebp=1.2.4-0.2+deb12u1|libwebp_1.2.4.orig.tar.gz|libwebp-1.2.4"
  "jsoncpp|libjsoncpp=1.9.5-4|libjsoncpp_1.9.5.orig.tar.*|jsoncpp-1.9.5"
  "pugixml|pugixml=1.13-0.2|pugixml_1.13.orig.tar.*|pugixml-1.13"
)

fetch() {  # apt source, tarball glob, folder
  local apt=$1 glob=$2 dir=$3
  [ -d "$src/$dir" ] && return 0
  mkdir -p "$deps/src" "$src"
  # shellcheck disable=SC2086
  if ! ls "$deps"/src/$glob >/dev/null 2>&1; then
    # The pinned revision first; archives drop superseded revisions, and an index may name one its
    # mirror does not hold yet, so then every revision the index lists, newest first. Only the
    # upstream tarball is used, which every revision of one upstream version shares.
    local name=${apt%%=*} version tried=""
    for version in "${apt#*=}" $(apt-cache showsrc "$name" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -rV); do
      case " $tried " in *" $version "*) continue ;; esac
      tried="$tried $version"
      (cd "$deps/src" && apt-get source --download-only "$name=$version" >/dev/null 2>&1) && break
    done
    # shellcheck disable=SC2086
    ls "$deps"/src/$glob >/dev/null 2>&1 || { echo "web-deps: no source of $name could be fetched (tried:$tried)" >&2; return 1; }
  fi
  local tarball part=$src/.$dir.part
  # shellcheck disable=SC2086
  tarball=$(ls "$deps"/src/$glob | grep -v '\.asc$' | head -n1)
  rm -rf "$part" && mkdir -p "$part"
  tar -xf "$tarball" -C "$part"
  test -d "$part/$dir"
  mv "$part/$dir" "$src/$dir" && rm -rf "$part"
}

cmake_build() {  # folder, cmake arguments...
  local dir=$1
  shift
  local work=$src/$dir/build-web-$variant
  emcmake cmake -S "$src/$dir" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" -DBUILD_SHARED_LIBS=OFF \
    "-DCMAKE_C_FLAGS=-O2 $threads" "-DCMAKE_CXX_FLAGS=-O2 -fexceptions $threads" "$@" >"$work.log" 2>&1 \
    || { tail -30 "$work.log"; return 1; }
  cmake --build "$work" -j "$jobs" >>"$work.log" 2>&1 || { tail -30 "$work.log"; return 1; }
  cmake --install "$work" >>"$work.log" 2>&1 || { tail -30 "$work.log"; return 1; }
}

mkdir -p "$prefix"
# One build at a time: the two web tests start together and share the sources.
exec 9>"$deps/.web-deps.lock"
flock 9
for entry in "${packages[@]}"; do
  IFS='|' read -r name apt glob dir <<<"$entry"
  stamp=$prefix/.$name.stamp
  # shellcheck disable=SC2034
  [ -f "$stamp" ] && continue
  t0=$(date +%s)
  fetch "$apt" "$glob" "$dir"
  case $name in
    zlib)
      # Its own configure: the CMake file of this tarball names a Windows resource it lacks.
      rm -rf "$src/$dir-$variant" && cp -a "$src/$dir" "$src/$dir-$variant"
      (cd "$src/$dir-$variant" && CFLAGS="-O2 $threads" emconfigure ./configure --static "--prefix=$prefix" \
         && emmake make -j "$jobs" libz.a && emmake make install) >"$src/$dir-$variant.log" 2>&1 \
        || { tail -30 "$src/$dir-$variant.log"; exit 1; } ;;
    libpng)
      cmake_build "$dir" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
        "-DZLIB_LIBRARY=$prefix/lib/libz.a" "-DZLIB_INCLUDE_DIR=$prefix/include" -DM_LIBRARY= ;;
    libwebp)
      cmake_build "$dir" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
        -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
        -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_WEBP_JS=OFF -DWEBP_ENABLE_SIMD=OFF \
        -DWEBP_USE_THREAD=OFF ;;
    jsoncpp)
      cmake_build "$dir" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
        -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=OFF -DBUILD_STATIC_LIBS=ON \
        -DBUILD_OBJECT_LIBS=OFF ;;
    pugixml)
      cmake_build "$dir" -DPUGIXML_BUILD_TESTS=OFF ;;
  esac
  touch "$stamp"
  echo "web-deps: $name built in $(($(date +%s) - t0)) s"
done
