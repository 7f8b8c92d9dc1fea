#!/usr/bin/env bash
# Release archives, built from this tree:
#   scripts/package.sh [linux|windows|all]   (default: all)
# dist/Orvane-<version>-linux-x86_64.tar.gz   VST3, LV2, factory presets, orvane-render
# dist/Orvane-<version>-windows-x64.zip       VST3, factory presets, orvane-render.exe
# Each carries an install note, the licences (Orvane's, and those of everything linked into the
# binaries) and the two OFL interface fonts with their licences.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
which=${1:-all}
case "$which" in linux|windows|all) ;; *) echo "package: unknown target '$which' (linux, windows or all)" >&2; exit 2 ;; esac

version=$(sed -n 's/^project (Orvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
dist="$root/dist"
work="$root/build-package"
mkdir -p "$dist" "$work"

# The fonts from the same npm packages scripts/setup.sh installs them from, with their licences.
fonts="$work/fonts"
if [ ! -f "$fonts/.done" ]; then
    echo "package: fetching the IBM Plex Mono and Archivo fonts"
    rm -rf "$fonts"; mkdir -p "$fonts"
    tmp=$(mktemp -d)
    (cd "$tmp" && npm pack --silent @expo-google-fonts/ibm-plex-mono @expo-google-fonts/archivo >/dev/null)
    for t in "$tmp"/*.tgz; do
        d="$tmp/$(basename "$t" .tgz)"; mkdir -p "$d"; tar -xzf "$t" -C "$d"
    done
    for f in $(find "$tmp" -name 'IBMPlexMono_*.ttf' -o -name 'Archivo_*.ttf' | grep -v -i italic); do
        base=$(basename "$f" .ttf); family=${base%%_*}
        style=${base#*_}; style=${style#[0-9][0-9][0-9]}
        cp "$f" "$fonts/$family-$style.ttf"
    done
    cp "$tmp"/*ibm-plex-mono*/package/LICENSE_FONT "$fonts/OFL-IBMPlexMono.txt"
    cp "$tmp"/*archivo*/package/LICENSE_FONT "$fonts/OFL-Archivo.txt"
    rm -rf "$tmp"
    touch "$fonts/.done"
fi

copy_fonts() { # DEST
    mkdir -p "$1/Fonts"
    cp "$fonts"/*.ttf "$fonts"/OFL-*.txt "$1/Fonts/"
}

licence() { # DEST NAME FILE
    [ -f "$3" ] || { echo "package: missing licence file $3" >&2; exit 1; }
    cp "$3" "$1/Licences/$2"
}

framework_licences() { # DEST: what every build links statically: the framework and the VST3 SDK
    mkdir -p "$1/Licences"
    cp "$root/LICENSE" "$1/LICENSE.txt"
    licence "$1" JUCE.txt /usr/share/doc/juce-modules-source/copyright
    licence "$1" VST3-SDK.txt /usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK/LICENSE.txt
}

presets_folder="VST3 Presets/ZAV Audio Engineering/Orvane"

package_linux() {
    "$root/scripts/setup.sh" release Orvane_VST3 Orvane_LV2 Orvane_VST3_Presets orvane-render >&2
    local art="$root/build-release/Orvane_artefacts/Release"
    local name="Orvane-$version-linux-x86_64" stage="$work/linux"
    rm -rf "$stage"; mkdir -p "$stage/$name/Presets"
    local d="$stage/$name"
    cp -R "$art/VST3/Orvane.vst3" "$art/LV2/Orvane.lv2" "$d/"
    cp "$art/$presets_folder"/*.vstpreset "$d/Presets/"
    cp "$root/build-release/orvane-render" "$d/"
    strip --strip-unneeded "$d/Orvane.vst3/Contents/x86_64-linux/Orvane.so" "$d/Orvane.lv2"/*.so "$d/orvane-render"
    copy_fonts "$d"
    framework_licences "$d"
    licence "$d" LV2.txt /usr/share/doc/lv2-dev/copyright
    # The render tool's command-line parser is compiled into it.
    licence "$d" CLI11.txt /usr/share/doc/libcli11-dev/copyright
    cat > "$d/INSTALL.txt" <<EOF
Orvane $version for Linux x86-64 (VST3 and LV2)

1. The plug-in
   VST3: copy Orvane.vst3 to ~/.vst3/ (this user) or /usr/lib/vst3/ (everyone).
   LV2:  copy Orvane.lv2 to ~/.lv2/ (this user) or /usr/lib/lv2/ (everyone).
   Rescan plug-ins in the host.

2. The factory presets (VST3; the LV2 bundle carries its own)
   Copy Presets/*.vstpreset to ~/.vst3/presets/ZAV Audio Engineering/Orvane/

3. The interface fonts (IBM Plex Mono and Archivo, SIL Open Font License 1.1)
   The console asks the system for these two families by name and carries no font data.
   Copy Fonts/*.ttf to ~/.local/share/fonts/ and run "fc-cache -f". Without them the console
   falls back to the system's sans-serif face.

4. The render tool (optional)
   ./orvane-render IN.wav OUT.wav --plugin "\$PWD/Orvane.vst3"   (--help lists the options)
   It needs the FLAC and EBU R128 libraries: on Debian or Ubuntu,
   "sudo apt install libflac12 libebur128-1" (names differ between releases).

Orvane is free software under the GNU General Public License 3.0 or later (LICENSE.txt). The
licences of the framework and SDKs built into it are in Licences/, the fonts' in Fonts/.
EOF
    tar -C "$stage" -czf "$dist/$name.tar.gz" "$name"
    echo "package: $dist/$name.tar.gz ($(du -b "$dist/$name.tar.gz" | cut -f1) bytes)"
}

package_windows() {
    "$root/scripts/windows.sh" build >&2
    local build="$root/build-windows" art="$root/build-windows/Orvane_artefacts/Release"
    local deps="$build/deps/src"
    local name="Orvane-$version-windows-x64" stage="$work/windows"
    rm -rf "$stage"; mkdir -p "$stage/$name/Presets"
    local d="$stage/$name"
    cp -R "$art/VST3/Orvane.vst3" "$d/"
    cp "$art/$presets_folder"/*.vstpreset "$d/Presets/"
    cp "$build/orvane-render.exe" "$d/"
    x86_64-w64-mingw32-strip --strip-unneeded "$d/Orvane.vst3/Contents/x86_64-win/Orvane.vst3" "$d/orvane-render.exe"
    copy_fonts "$d"
    framework_licences "$d"
    # Linked statically into the Windows binaries.
    sed -n "1,/\*\//p" /usr/x86_64-w64-mingw32/include/zlib.h > "$d/Licences/zlib.txt"
    licence "$d" libpng.txt "$(ls "$deps"/libpng1.6-*/LICENSE)"
    licence "$d" libjpeg-turbo.md "$(ls "$deps"/libjpeg-turbo-*/LICENSE.md)"
    licence "$d" libFLAC.txt "$(ls "$deps"/flac-*/COPYING.Xiph)"
    licence "$d" libebur128.txt "$(ls "$deps"/libebur128-*/COPYING)"
    licence "$d" CLI11.txt "$(ls "$deps"/cli11-*/LICENSE)"
    licence "$d" MinGW-w64-runtime.txt /usr/share/doc/mingw-w64-common/copyright
    licence "$d" GCC-runtime.txt /usr/share/doc/gcc-mingw-w64-base/copyright
    # Windows users open text files in Notepad: CRLF line ends.
    sed 's/$/\r/' > "$d/INSTALL.txt" <<EOF
Orvane $version for Windows x64 (VST3)

1. The plug-in
   Copy the folder Orvane.vst3 (the whole folder) to
       C:\\Program Files\\Common Files\\VST3\\
   and rescan plug-ins in the host.

2. The factory presets
   Copy Presets\\*.vstpreset to
       %USERPROFILE%\\Documents\\VST3 Presets\\ZAV Audio Engineering\\Orvane\\
   (create the folders if they are missing).

3. The interface fonts (IBM Plex Mono and Archivo, SIL Open Font License 1.1)
   The console asks Windows for these two families by name and carries no font data.
   Select every .ttf file in Fonts, right-click and choose "Install for all users" (or
   "Install"). Restart the host afterwards. Without them the console falls back to a
   system face and its columns no longer line up.

4. The render tool (optional)
   From a command prompt in this folder:
       orvane-render.exe IN.wav OUT.wav --plugin "%CD%\\Orvane.vst3\\Contents\\x86_64-win\\Orvane.vst3"
   orvane-render.exe --help lists the options.

Orvane is free software under the GNU General Public License 3.0 or later (LICENSE.txt).
The licences of the libraries built into it are in Licences, the fonts' in Fonts.
Built with MinGW-w64; it needs no runtime installer.
EOF
    rm -f "$dist/$name.zip"
    (cd "$stage" && zip -qr -9 -X "$dist/$name.zip" "$name")
    echo "package: $dist/$name.zip ($(du -b "$dist/$name.zip" | cut -f1) bytes)"
}

case "$which" in
    linux) package_linux ;;
    windows) package_windows ;;
    all) package_linux; package_windows ;;
esac
