#!/usr/bin/env bash
# Lays out the update site of one release, as the program reaches it under
# its web server's base address, one architecture per call (the x64 and the
# x86 calls of a release fill the same folder):
#
#   Fetchora.htm                               banner page; reports the version as the cookie VER
#   static/Fetchora/update/update.ini          the x64 manifest: [files] name=address, library first
#                                              (the one every earlier x64 release reads)
#   static/Fetchora/update/<version>/...       the signed x64 files it names
#   static/Fetchora/update/x86/update.ini      the x86 manifest, read only by x86 builds
#   static/Fetchora/update/<version>/x86/...   the signed x86 files it names
#   product/Fetchora.html                      product page (opened when an update fails)
#   product/Fetchora_Updated.html              page opened when an update restarts the program
#   download/                                  the installers and the portable zips
#
#   scripts/release-site.sh OUT VERSION BASE_ADDRESS ARCH PROGRAM LIBRARY MSI ZIP
set -euo pipefail
[ $# -eq 8 ] || { sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
out=$1 version=$2 base=${3%/} arch=$4 program=$5 library=$6 msi=$7 zip=$8

case $arch in
  x64) files=static/Fetchora/update/$version manifest=static/Fetchora/update/update.ini ;;
  x86) files=static/Fetchora/update/$version/x86 manifest=static/Fetchora/update/x86/update.ini ;;
  *) echo "release-site: ARCH must be x64 or x86, not '$arch'" >&2; exit 2 ;;
esac
mkdir -p "$out/$files" "$(dirname "$out/$manifest")" "$out/product" "$out/download"
cp "$program" "$out/$files/Fetchora.exe"
cp "$library" "$out/$files/daZurazo.dll"
cp "$msi" "$zip" "$out/download/"

# The program file comes last: replacing it restarts the program.
printf '; Fetchora %s %s\r\n[files]\r\ndaZurazo.dll=%s\r\nFetchora.exe=%s\r\n' "$version" "$arch" \
  "$base/$files/daZurazo.dll" "$base/$files/Fetchora.exe" >"$out/$manifest"

# The banner reads the page's cookies: the page sets VER itself, so any
# static web server can serve it (a server may also send it as a header).
# The program reads the banner in the GBK code page.
iconv -f UTF-8 -t GBK >"$out/Fetchora.htm" <<HTML
<!DOCTYPE html>
<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<meta http-equiv="Set-Cookie" content="VER=$version; path=/">
<script>document.cookie = "VER=$version; path=/";</script>
<title>Fetchora</title>
<style>body { margin: 0; font: 12px sans-serif; color: #009900; background: #fff; overflow: hidden; }</style>
</head>
<body><div id="WebMain">Fetchora $version | <a href="$base/product/Fetchora.html" target="_blank">Fetchora QQ文件自动接收</a></div></body>
</html>
HTML

# The downloads of every architecture made so far, installers first.
downloads() {
  local f name kind bits
  for f in "$out"/download/Fetchora-"$version"-*.msi "$out"/download/Fetchora-"$version"-*.zip; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    case $name in *.msi) kind="安装包，无需管理员权限" ;; *) kind="绿色版，解压即用" ;; esac
    case $name in *-x86.*) bits="32 位" ;; *) bits="64 位" ;; esac
    echo "<li><a href=\"$base/download/$name\">$name</a>（$bits，$kind）</li>"
  done
}
product_page() {  # product_page TITLE TEXT
  cat <<HTML
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>$1</title></head>
<body>
<h1>$1</h1>
<p>$2</p>
<ul>
$(downloads)
</ul>
<p>64 位版本用于 64 位 Windows；32 位版本用于 32 位 Windows（也能在 64 位 Windows 上运行）。</p>
</body></html>
HTML
}
product_page "Fetchora $version" "QQ文件自动接收。最新版本 $version。" >"$out/product/Fetchora.html"
product_page "Fetchora 已升级到 $version" "升级完成，软件已自动重新打开。" >"$out/product/Fetchora_Updated.html"
