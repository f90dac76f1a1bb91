#!/usr/bin/env bash
# The browser build: WebAssembly with WebGL 2, from Debian's emscripten and the Debian source
# packages of the libraries, which are built once into a cache outside the clone and reused.
#
#   tools/web.sh          install what is missing, build the libraries (once) and the game
#   tools/web.sh serve    serve the built page on 127.0.0.1 and print its address
#   tools/web.sh deps     only the libraries
#   tools/web.sh test     the browser test on the built page (screenshots in build/web/test)
#
# NB_WEB_CACHE (default ~/.cache/nightbite-web) holds the sources and the built libraries;
# the game is built in build/web of the clone. NB_WEB_PORT picks the port (default 8615).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${NB_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nightbite-web}"
prefix="$cache/prefix"
build="$root/build/web"
jobs="${NB_WEB_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}"
# A change here rebuilds the libraries.
deps_version=3

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
        echo "web.sh: run as root: $*" >&2
        exit 1
    fi
}

install_tools() {
    local need=(emscripten node-acorn chromium fonttools fonts-noto-cjk dpkg-dev tcl)
    local missing=()
    for p in "${need[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        as_root apt-get install -y --no-install-recommends "${missing[@]}" ||
            { as_root apt-get update && as_root apt-get install -y --no-install-recommends "${missing[@]}"; }
    fi
}

# emscripten's JavaScript optimiser needs acorn, which Debian installs where Node does not look.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"

# The source packages come from the archive the machine installs from, through an apt list of our
# own: the machine's sources are left as they are.
fetch_sources() {
    local apt="$cache/apt"
    mkdir -p "$apt/lists/partial" "$cache/src"
    if [ ! -s "$apt/sources.list" ]; then
        local uris suites
        : >"$apt/sources.list"
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            # deb822 stanzas: one deb-src line per (URI, suite) of the Debian archive.
            awk '/^URIs:/{u=$2} /^Suites:/{s=""; for(i=2;i<=NF;i++) s=s" "$i}
                 /^Components:/{c=""; for(i=2;i<=NF;i++) c=c" "$i}
                 /^$/{if(u~/debian/) {n=split(s,a," "); for(i=1;i<=n;i++) print "deb-src " u " " a[i] c}; u=""}
                 END{if(u~/debian/) {n=split(s,a," "); for(i=1;i<=n;i++) print "deb-src " u " " a[i] c}}' "$f" >>"$apt/sources.list"
        done
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$apt/sources.list"
        fi
        [ -s "$apt/sources.list" ] || { echo "web.sh: no Debian archive found in /etc/apt" >&2; exit 1; }
    fi
    local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
        -o "Dir::State::Lists=$apt/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
    [ -n "$(ls "$apt/lists" | grep -v partial)" ] || apt-get "${opts[@]}" update -q
    (cd "$cache/src" && for p in libsdl2 libsdl2-ttf freetype libsdl2-mixer bullet recastnavigation sqlite3 zlib; do
        ls -d "$p"-[0-9]*/ >/dev/null 2>&1 || apt-get "${opts[@]}" source -q "$p"
    done)
}

srcdir() { ls -d "$cache/src/$1"-[0-9]*/ | head -1; }

cmake_dep() { # name source-dir cmake-options...
    local name="$1" src="$2"
    shift 2
    [ -f "$cache/build/$name.done" ] && return
    echo "== $name"
    emcmake cmake -S "$src" -B "$cache/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@" >"$cache/build/$name.log" 2>&1 ||
        { tail -30 "$cache/build/$name.log"; exit 1; }
    cmake --build "$cache/build/$name" -j "$jobs" >>"$cache/build/$name.log" 2>&1 &&
        cmake --install "$cache/build/$name" >>"$cache/build/$name.log" 2>&1 ||
        { tail -30 "$cache/build/$name.log"; exit 1; }
    touch "$cache/build/$name.done"
}

build_deps() {
    [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$deps_version" ] && return
    # Another recipe: everything is built again. A library added to the list is built on its own.
    [ "$(cat "$cache/deps_version" 2>/dev/null)" = "$deps_version" ] || rm -rf "$prefix" "$cache/build"
    fetch_sources
    mkdir -p "$prefix" "$cache/build"
    local start=$SECONDS
    [ -f "$cache/build/zlib.done" ] || build_zlib
    cmake_dep SDL2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
    # FreeType's gzip support takes our zlib (its own copy would clash with it at link time).
    cmake_dep freetype "$(srcdir freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
        -DFT_DISABLE_BROTLI=ON
    cmake_dep SDL2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
    # The game's clips are WAV files: nothing else is decoded.
    cmake_dep SDL2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
    cmake_dep bullet "$(srcdir bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
        -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
    cmake_dep recast "$(srcdir recastnavigation)" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
        -DRECASTNAVIGATION_EXAMPLES=OFF
    [ -f "$cache/build/sqlite.done" ] || build_sqlite
    echo "$deps_version" >"$cache/deps_version"
    echo "$deps_version" >"$prefix/.built"
    echo "web.sh: libraries built in $((SECONDS - start)) s into $prefix"
}

# zlib's sources compile as they are (its CMake list does not configure from Debian's tree).
build_zlib() {
    echo "== zlib"
    local src b="$cache/build/zlib"
    src="$(srcdir zlib)"
    mkdir -p "$b" "$prefix/include" "$prefix/lib"
    cp "$src/zconf.h.in" "$b/zconf.h"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
        uncompr zutil; do
        emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$b" -c "$src/$f.c" -o "$b/$f.o" || exit 1
    done
    emar rcs "$prefix/lib/libz.a" "$b"/*.o
    cp "$src/zlib.h" "$b/zconf.h" "$prefix/include/"
    touch "$b.done"
}

# SQLite's source tree makes its one-file amalgamation with host tools (a C compiler and tclsh);
# that file is then compiled with emscripten, without threads.
build_sqlite() {
    echo "== sqlite"
    local src b="$cache/build/sqlite"
    src="$(srcdir sqlite3)"
    mkdir -p "$b"
    (cd "$b" && "$src/configure" --disable-tcl >"$b.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$b.log" 2>&1) ||
        { tail -30 "$b.log"; exit 1; }
    emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DEFAULT_MEMSTATUS=0 >>"$b.log" 2>&1
    emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
    mkdir -p "$prefix/include"
    cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
    touch "$b.done"
}

# The sound clips are made at build time by our synthesizer, built for this machine.
build_synth() {
    local synth="$build/host/nb_sound_synth" sources=("$root"/content/sounds/*.cpp)
    if [ -x "$synth" ] && [ -z "$(find "${sources[@]}" "$root"/content/sounds/*.h -newer "$synth")" ]; then return; fi
    mkdir -p "$build/host"
    c++ -std=c++20 -O2 -I"$root" "${sources[@]}" -o "$synth"
}

build_game() {
    local start=$SECONDS
    build_synth
    emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
        -DCMAKE_C_FLAGS_RELEASE=-O2 -DNB_WARNINGS_AS_ERRORS=OFF -DNB_WEB_PREFIX="$prefix" \
        -DNB_HOST_SOUND_SYNTH="$build/host/nb_sound_synth" -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node >/dev/null
    cmake --build "$build" -j "$jobs" --target nightbite
    echo "web.sh: the page is in $build/page ($((SECONDS - start)) s)"
}

case "${1:-build}" in
deps)
    install_tools
    build_deps
    ;;
build)
    install_tools
    bash "$root/tools/install-deps.sh" # the header-only libraries and the font come from the host
    build_deps
    build_game
    ;;
test)
    install_tools
    [ -f "$build/page/nightbite.wasm" ] || { echo "web.sh: no page built yet: run tools/web.sh first" >&2; exit 1; }
    # puppeteer-core drives Debian's chromium; it downloads no browser of its own.
    if [ ! -f "$cache/npm/node_modules/puppeteer-core/package.json" ]; then
        mkdir -p "$cache/npm"
        PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --prefix "$cache/npm" puppeteer-core@24.43.1
    fi
    NB_WEB_NODE_MODULES="$cache/npm" node "$root/web/test/browser-test.mjs" "$build/page" "$build/test"
    ;;
serve)
    [ -f "$build/page/nightbite.wasm" ] || { echo "web.sh: no page built yet: run tools/web.sh first" >&2; exit 1; }
    port="${NB_WEB_PORT:-8615}"
    echo "Nightbite: http://127.0.0.1:$port/ (a scenario: http://127.0.0.1:$port/?script=win_level_0&seed=7)"
    exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/page"
    ;;
*)
    echo "usage: tools/web.sh [build|serve|test|deps]" >&2
    exit 2
    ;;
esac
